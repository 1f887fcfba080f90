// An interrupted recording and its journal made of arbitrary bytes, finished
// by the recovery at a start. Byte 0 says whether a journal lies beside the
// file and whether it must be read as a link, bytes 1-2 how much of the rest
// follows the header; bytes 3-50 are the header's last fields (model, kind,
// rate, counts), the rest the samples and the journal. Whatever the bytes,
// the finished file's counts fill it exactly, its samples are the ones that
// were on the disk, every event it holds came from the journal or the file,
// a second start changes nothing, and a file behind a link is never written.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/ByteOrder.h"
#include "recording/EpisodeRecovery.h"
#include "recording/QreFile.h"
#include "recording/RecordFiles.h"

namespace {

constexpr std::size_t kTailOffset = 5032;
constexpr std::size_t kTailSize = kQreHeaderSize - kTailOffset;

std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Contains(const std::vector<uint8_t>& haystack, const uint8_t* record)
{
    for (std::size_t at = 0; at + kQreEventRecordSize <= haystack.size(); at += kQreEventRecordSize) {
        if (std::equal(record, record + kQreEventRecordSize, haystack.begin() + std::ptrdiff_t(at)))
            return true;
    }
    return false;
}

void Check(bool ok, int line = __builtin_LINE())
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_recovery: the check at line %d failed\n", line);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 + kTailSize)
        return 0;
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz-recovery-XXXXXX";
        return std::string(::mkdtemp(name));
    }();
    static const COleDate start = COleDate::FromDate(2026, 12, 13, 8, 0, 0);
    static const COleDate now = COleDate::FromDate(2026, 12, 13, 9, 0, 0);
    const bool withJournal = (data[0] & 1) != 0;
    const bool linked = (data[0] & 2) != 0;
    const std::size_t rest = size - 3 - kTailSize;
    const std::size_t bodySize = std::min<std::size_t>(ReadLe16(data + 1), rest);

    std::vector<uint8_t> file(kQreHeaderSize, 0);
    std::memcpy(file.data(), "QRE", 3);
    WriteLe32(file.data() + kQreVersionOffset, uint32_t(kQreVersion));
    WriteLeF64(file.data() + kQreStartTimeOffset, start.Value());
    std::copy(data + 3, data + 3 + kTailSize, file.begin() + kTailOffset);
    const uint8_t* body = data + 3 + kTailSize;
    file.insert(file.end(), body, body + bodySize);
    const std::vector<uint8_t> journal(body + bodySize, body + rest);

    const std::string path = folder + "/Rex_20261213_080000.qre";
    const std::string journalPath = JournalPathOf(path);
    const std::string outside = folder + "/outside";
    for (const std::string& name : {path, journalPath, journalPath + ".damaged", outside})
        ::unlink(name.c_str());
    if (linked) {
        Write(outside, withJournal ? journal : file);
        Check(::symlink(outside.c_str(), (withJournal ? journalPath : path).c_str()) == 0);
        if (withJournal)
            Write(path, file);
    } else {
        Write(path, file);
        if (withJournal)
            Write(journalPath, journal);
    }

    const auto quiet = [](const std::string&) {};
    const std::vector<RecoveredEpisode> recovered = RecoverInterruptedEpisodes(folder, quiet, now);
    if (linked) {
        Check(Read(outside) == (withJournal ? journal : file));
        Check(recovered.empty());
        return 0;
    }
    const std::vector<uint8_t> after = Read(path);
    if (recovered.empty())
        return 0;
    Check(RecoverInterruptedEpisodes(folder, quiet, now).empty());
    Check(Read(path) == after);
    // A file that looked finished is left as it was found.
    if (after == file)
        return 0;
    Check(after.size() >= kQreHeaderSize);
    const uint32_t samples = ReadLe32(after.data() + kQreSampleCountOffset);
    const uint32_t events = ReadLe32(after.data() + kQreEventCountOffset);
    Check(after.size() == kQreHeaderSize + uint64_t(samples) * kQreSampleRecordSize +
                              uint64_t(events) * kQreEventRecordSize);
    Check(samples <= ReadLe32(after.data() + kQreSampleTicksOffset));
    const std::size_t sampleBytes = std::size_t(samples) * kQreSampleRecordSize;
    Check(sampleBytes <= bodySize && std::equal(after.begin() + kQreHeaderSize,
                                                after.begin() + std::ptrdiff_t(kQreHeaderSize + sampleBytes),
                                                file.begin() + kQreHeaderSize));
    const std::vector<uint8_t> source(file.begin() + kQreHeaderSize, file.end());
    for (uint32_t i = 0; i < events; ++i) {
        const uint8_t* record = after.data() + kQreHeaderSize + sampleBytes + std::size_t(i) * kQreEventRecordSize;
        Check(record[0] != 0 && (Contains(journal, record) || (!withJournal && Contains(source, record))));
    }
    Check(std::equal(after.begin(), after.begin() + kQreStartTimeOffset + 8, file.begin()));
    return 0;
}
