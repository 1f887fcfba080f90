#pragma once
// What a recovery reads of an interrupted recording, and what of it can be
// trusted: files opened only when they are plain files, whole records, and
// a journal's events and end mark checked against what the file allows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recording/QreFile.h"

namespace recovery {

std::string ErrorText(int error);

// Owns a descriptor; -1 holds none.
class CDescriptor {
public:
    explicit CDescriptor(int fd) : m_fd(fd) {}
    ~CDescriptor();
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool ReadAllAt(int fd, uint64_t offset, uint8_t* data, std::size_t size);
uint64_t SizeOf(int fd);
// The bytes at `offset` are `expected`.
bool BytesAt(int fd, uint64_t offset, const uint8_t* expected, std::size_t size);

// Opened without following a link, and only when it is a plain file with
// no other name: a recordings folder may sit on a shared or imported disk,
// and nothing outside it may ever be written. -1 with the reason in `why`
// ("it is a link", "not a regular file", ...).
int OpenPlainFile(const std::string& path, int flags, std::string& why);

// Every whole record between `from` and `to`; one cut short by the
// interruption never reached the disk whole.
std::vector<QreEventRecord> ReadRecords(int fd, uint64_t from, uint64_t to);

uint32_t Position(const QreEventRecord& record);
// A record the recorder could have written for an event.
bool LooksLikeEvent(const QreEventRecord& record);

struct Journal {
    std::vector<QreEventRecord> events;  // whole and valid, in their order
    std::optional<uint32_t> endTicks;    // of a trusted end mark
    std::size_t unused = 0;              // whole records that did not count
};

// Only records that could have come from the recorder count: zeros or
// garbage left by a power cut must never cut, empty or remove samples that
// reached the disk. An event counts below `limit`, the most sample periods
// the file can hold. The end mark counts only as the last record, within
// `limit`, after every event and not below what the header already
// counted (`counted`): a mark that lies is given no sample.
Journal ReadJournal(std::vector<QreEventRecord> records, uint64_t limit, uint64_t counted);

// The `body` bytes after the header are the events a vital-signs
// episode's close wrote (the journal's, in its order, the last perhaps cut
// short), not samples.
bool BodyIsEvents(int file, uint64_t body, const std::vector<QreEventRecord>& records);

}  // namespace recovery
