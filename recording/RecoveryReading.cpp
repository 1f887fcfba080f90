/*
 * Reads what an interrupted recording left on the disk and sorts out what of it can be trusted.
 * ReadAllAt underlies the other readers, and ReadRecords gives the whole records that ReadJournal
 * splits into usable events, an end mark and a count of records that did not count. BytesAt and
 * BodyIsEvents compare the bytes on the disk with records already in memory instead of parsing
 * them.
 */
#include "recording/RecoveryReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "link/ByteOrder.h"
#include "link/LiveData.h"
#include "recording/EpisodeRecovery.h"

namespace recovery {

std::string ErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

CDescriptor::~CDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReadAllAt(int fd, uint64_t offset, uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // A short read goes on from the new offset, and EINTR retries. End of file before `size`
        // is reached returns false.
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

uint64_t SizeOf(int fd)
{
    struct stat info {};
    // A failed fstat reads as size 0, so callers see a file too small to hold a header.
    return ::fstat(fd, &info) == 0 ? uint64_t(info.st_size) : 0;
}

uint32_t Position(const QreEventRecord& record)
{
    return ReadLe32(record.data() + 4);
}

int OpenPlainFile(const std::string& path, int flags, std::string& why)
{
    // O_NOFOLLOW makes a link fail with ELOOP, reported below. O_NONBLOCK keeps a FIFO from
    // blocking the open, and the S_ISREG check then refuses it.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a link" : "it cannot be opened: " + ErrorText(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        why = "not a regular file";
    else if (info.st_nlink != 1)
        why = "it has another name elsewhere";
    if (!why.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<QreEventRecord> ReadRecords(int fd, uint64_t from, uint64_t to)
{
    std::vector<QreEventRecord> records;
    QreEventRecord record;
    // A tail shorter than a record is never read. A failed read ends the list there, and the
    // records before it are kept.
    for (uint64_t at = from; at + kQreEventRecordSize <= to; at += kQreEventRecordSize) {
        if (!ReadAllAt(fd, at, record.data(), record.size()))
            break;
        records.push_back(record);
    }
    return records;
}

bool LooksLikeEvent(const QreEventRecord& record)
{
    const auto zero = [&](std::size_t from, std::size_t to) {
        return std::all_of(record.begin() + std::ptrdiff_t(from), record.begin() + std::ptrdiff_t(to),
                           [](uint8_t b) { return b == 0; });
    };
    return CEcgEvent::IsKnownCode(record[0]) && zero(1, 4) && zero(58, 66) && record[83] == 0;
}

Journal ReadJournal(std::vector<QreEventRecord> records, uint64_t limit, uint64_t counted)
{
    std::optional<uint32_t> mark;
    if (!records.empty()) {
        const uint32_t ticks = Position(records.back());
        // A last record that is not exactly a mark, or whose ticks are 0 or over `limit`, stays in
        // `records` and is judged as an event.
        if (records.back() == JournalEndMark(ticks) && ticks >= 1 && ticks <= limit) {
            mark = ticks;
            records.pop_back();
        }
    }
    Journal journal;
    uint64_t after = 0;  // one past the last event's position
    for (const QreEventRecord& event : records) {
        if (LooksLikeEvent(event) && Position(event) < limit) {
            journal.events.push_back(event);
            after = std::max<uint64_t>(after, uint64_t(Position(event)) + 1);
        } else {
            ++journal.unused;
        }
    }
    // Events at positions 10 and 41 give `after` = 42. A mark of 40 is then dropped and counted as
    // unused.
    if (mark && *mark >= after && *mark >= counted)
        journal.endTicks = mark;
    else if (mark)
        ++journal.unused;
    return journal;
}

bool BytesAt(int fd, uint64_t offset, const uint8_t* expected, std::size_t size)
{
    std::vector<uint8_t> found(size);
    return ReadAllAt(fd, offset, found.data(), size) && std::equal(found.begin(), found.end(), expected);
}

bool BodyIsEvents(int file, uint64_t body, const std::vector<QreEventRecord>& records)
{
    // The last slot compares only the bytes left, so a body of two records plus 10 bytes checks
    // only the first 10 bytes of the third record. A body of 0 bytes is true.
    for (std::size_t i = 0; body > 0; ++i) {
        if (i == records.size())
            return false;
        const std::size_t size = std::size_t(std::min<uint64_t>(body, kQreEventRecordSize));
        if (!BytesAt(file, kQreHeaderSize + i * kQreEventRecordSize, records[i].data(), size))
            return false;
        body -= size;
    }
    return true;
}

}  // namespace recovery
