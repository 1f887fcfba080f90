#include "recording/EpisodeRecovery.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "link/ByteOrder.h"
#include "link/LiveData.h"
#include "platform/SafeFile.h"
#include "platform/Windows1252.h"
#include "recording/EpisodeNames.h"
#include "recording/RecordFiles.h"
#include "recording/RecoveryReading.h"

namespace {

using namespace recovery;

std::string HeaderText(const QreFileHeader& header, std::size_t offset, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(header.data() + offset);
    return Windows1252ToUtf8(std::string_view(begin, strnlen(begin, size)));
}

constexpr uint8_t kVitalsOnly = uint8_t(QreRecordingKind::VitalsOnly);
// A clock put back (daylight saving, a corrected clock) must not make a
// vital-signs episode's own events look impossible.
constexpr double kClockSlackDays = 1.0;
// Frames come no faster than this; a header's own rate may only widen it.
constexpr uint64_t kFastestSampleRate = 500;

uint64_t ReadLe64(const uint8_t* p)
{
    return uint64_t(ReadLe32(p)) | uint64_t(ReadLe32(p + 4)) << 32;
}

bool Finished(const QreFileHeader& header, uint64_t size)
{
    const uint64_t samples = ReadLe32(header.data() + kQreSampleCountOffset);
    const uint64_t events = ReadLe32(header.data() + kQreEventCountOffset);
    return samples + events > 0 &&
           size == kQreHeaderSize + samples * kQreSampleRecordSize + events * kQreEventRecordSize;
}

class CRecovery {
public:
    // An empty `journalPath` finishes a file whose journal is gone.
    CRecovery(std::string path, std::string journalPath, const COleDate& now,
              const std::function<void(const std::string&)>& log)
        : m_path(std::move(path)), m_journalPath(std::move(journalPath)), m_now(now), m_log(log)
    {
    }

    std::optional<RecoveredEpisode> Run()
    {
        std::string why;
        CDescriptor journal(m_journalPath.empty() ? -1 : OpenPlainFile(m_journalPath, O_RDWR, why));
        if (!m_journalPath.empty()) {
            if (!journal.Valid())
                return Leave(m_journalPath, why);
            // A recorder still writing holds it; that episode is not ours.
            if (::flock(journal.Get(), LOCK_EX | LOCK_NB) != 0)
                return std::nullopt;
        } else if (!UnfinishedWithoutJournal()) {
            return std::nullopt;
        }
        CDescriptor file(OpenPlainFile(m_path, O_RDWR, why));
        if (!file.Valid())
            return Leave(m_path, why);
        if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
            return std::nullopt;
        QreFileHeader header{};
        const uint64_t size = SizeOf(file.Get());
        if (size < kQreHeaderSize || !ReadAllAt(file.Get(), 0, header.data(), header.size()) ||
            std::memcmp(header.data(), "QRE", 3) != 0)
            return Leave(m_path, "it has no header");

        // Without a journal, the events a vital-signs close wrote are the
        // only record of them.
        std::vector<QreEventRecord> records;
        if (journal.Valid()) {
            records = ReadRecords(journal.Get(), 0, SizeOf(journal.Get()));
        } else if (header[kQreRecordingKindOffset] == kVitalsOnly && (size - kQreHeaderSize) % kQreEventRecordSize == 0) {
            records = ReadRecords(file.Get(), kQreHeaderSize, size);
            if (!std::all_of(records.begin(), records.end(), LooksLikeEvent))
                records.clear();
        }
        switch (Finish(file.Get(), journal.Get(), header, size, records)) {
        case Outcome::kFailed:
            return std::nullopt;
        case Outcome::kEmpty:
            // As the close deletes an episode that holds nothing; but a
            // journal that could not be read whole proves nothing.
            if (m_unusedRecords != 0) {
                KeepJournalAside();
                return Leave(m_path, "its journal held nothing that could be used");
            }
            if (!journal.Valid())
                return std::nullopt;
            RemoveJournal();
            if (::unlink(m_path.c_str()) == 0 && m_log)
                m_log("Interrupted recording " + m_path + " held nothing and was removed");
            return std::nullopt;
        case Outcome::kFinished:
            break;
        }
        if (journal.Valid()) {
            if (m_unusedRecords != 0)
                KeepJournalAside();
            else
                RemoveJournal();
        }

        RecoveredEpisode episode;
        episode.path = m_path;
        episode.start = COleDate(std::bit_cast<double>(ReadLe64(header.data() + kQreStartTimeOffset)));
        episode.samples = ReadLe32(header.data() + kQreSampleCountOffset);
        episode.events = ReadLe32(header.data() + kQreEventCountOffset);
        episode.text = EpisodeText(episode.start, episode.samples != 0,
                                   HeaderText(header, kQrePatientNameOffset, kQrePatientFieldSize),
                                   HeaderText(header, kQreClientNameOffset, kQrePatientFieldSize));
        if (m_log)
            m_log("Recovered interrupted recording " + m_path + (journal.Valid() ? "" : " without its journal") +
                  ": " + std::to_string(episode.samples) + " samples, " + std::to_string(episode.events) +
                  " events");
        return episode;
    }

private:
    // Read only, and quietly: every finished recording of the folder comes
    // by here at each start, and one that is not ours to finish is left.
    bool UnfinishedWithoutJournal() const
    {
        std::string why;
        CDescriptor file(OpenPlainFile(m_path, O_RDONLY, why));
        QreFileHeader header{};
        return file.Valid() && SizeOf(file.Get()) >= kQreHeaderSize &&
               ReadAllAt(file.Get(), 0, header.data(), header.size()) &&
               std::memcmp(header.data(), "QRE", 3) == 0 && !Finished(header, SizeOf(file.Get()));
    }

    void RemoveJournal()
    {
        if (::unlink(m_journalPath.c_str()) != 0 && m_log)
            m_log("The journal " + m_journalPath + " could not be removed: " + ErrorText(errno));
    }

    // What could not be used stays beside the file for a technician, under
    // a name the next start does not take for a journal.
    void KeepJournalAside()
    {
        if (m_journalPath.empty())
            return;
        const std::string base = m_journalPath + ".damaged";
        std::string kept = base;
        int error = 0;
        for (int n = 2; !RenameNoReplace(m_journalPath, kept, error) && error == EEXIST && n < 1000; ++n)
            kept = NumberedPath(base, n);
        if (!m_log)
            return;
        const std::string what = "The journal of " + m_path + " held " + std::to_string(m_unusedRecords) +
                                 (m_unusedRecords == 1 ? " record" : " records") + " that could not be used";
        m_log(error == 0 ? what + "; it was kept as " + kept
                         : what + "; it could not be kept aside: " + ErrorText(error));
    }

    std::optional<RecoveredEpisode> Leave(const std::string& path, const std::string& why)
    {
        if (m_log)
            m_log("Interrupted recording " + path + " left as it is: " + why);
        return std::nullopt;
    }

    // The sample periods a vital-signs episode can have lasted by now.
    uint64_t TicksTimeAllows(const QreFileHeader& header) const
    {
        const COleDate start(std::bit_cast<double>(ReadLe64(header.data() + kQreStartTimeOffset)));
        const std::optional<double> days = COleDate::SpanDays(start, m_now);
        const double seconds = (kClockSlackDays + (days ? std::max(0.0, *days) : 0.0)) * 86400.0;
        const uint64_t rate = std::max<uint64_t>(ReadLe16(header.data() + kQreSampleRateOffset), kFastestSampleRate);
        const double ticks = seconds * double(rate);
        return ticks >= double(UINT32_MAX) ? UINT32_MAX : uint64_t(ticks);
    }

    enum class Outcome { kFinished, kEmpty, kFailed };

    // The samples that reached the disk whole, the journal's events after
    // them, and the counts in the header. The end mark goes to the journal
    // first, so that a recovery cut short reads the file the same way. A
    // header is believed only where the bytes on the disk agree with it.
    Outcome Finish(int file, int journalFd, QreFileHeader& header, uint64_t size,
                   const std::vector<QreEventRecord>& records)
    {
        const uint64_t body = size - kQreHeaderSize;
        const uint8_t stated = header[kQreRecordingKindOffset];
        const bool statedWaveforms = stated == uint8_t(QreRecordingKind::Waveform) ||
                                     stated == uint8_t(QreRecordingKind::WaveformWithCo2);
        // Events with no sample on the disk are a vital-signs episode's.
        const bool waveforms = statedWaveforms ? body > 0 || records.empty() : !BodyIsEvents(file, body, records);
        const uint64_t onDisk = std::min<uint64_t>(body / kQreSampleRecordSize, UINT32_MAX);
        const uint64_t limit = waveforms ? onDisk : TicksTimeAllows(header);
        const uint64_t counted = std::min<uint64_t>(
            ReadLe32(header.data() + (waveforms ? kQreSampleCountOffset : kQreSampleTicksOffset)), limit);
        const Journal journal = ReadJournal(records, limit, counted);
        m_unusedRecords = journal.unused;
        // Without a journal the file's own events are all there is.
        if (journalFd < 0 && journal.unused != 0) {
            (void)Leave(m_path, "its events lie beyond what its start time allows");
            return Outcome::kFailed;
        }

        // A finished file beside a journal that was given up while the
        // episode went on: the file holds every event it has.
        if (Finished(header, size) && !journal.endTicks && FileHoldsEvents(file, header, journal.events)) {
            m_unusedRecords = 0;
            return Outcome::kFinished;
        }
        uint64_t ticks = waveforms ? onDisk : 0;
        if (journal.endTicks)
            ticks = *journal.endTicks;
        for (const QreEventRecord& event : journal.events)
            ticks = std::max<uint64_t>(ticks, uint64_t(Position(event)) + 1);
        const uint32_t samples = waveforms ? uint32_t(std::min(ticks, onDisk)) : 0;
        if (samples == 0 && journal.events.empty())
            return Outcome::kEmpty;

        uint8_t kind = kVitalsOnly;
        if (waveforms)
            kind = statedWaveforms                        ? stated
                   : header[kQreCo2SavedOffset] == 1 ? uint8_t(QreRecordingKind::WaveformWithCo2)
                                                          : uint8_t(QreRecordingKind::Waveform);
        header[kQreRecordingKindOffset] = kind;
        header[kQreCo2SavedOffset] = kind == uint8_t(QreRecordingKind::WaveformWithCo2) ? 1 : 0;
        std::vector<uint8_t> events;
        uint16_t kinds = 0;
        for (const QreEventRecord& event : journal.events) {
            events.insert(events.end(), event.begin(), event.end());
            kinds = uint16_t(kinds | ReadLe16(event.data() + 8));
        }
        WriteLe32(header.data() + kQreSampleTicksOffset, uint32_t(ticks));
        WriteLe32(header.data() + kQreSampleCountOffset, samples);
        WriteLe16(header.data() + kQreEventKindsOffset, kinds);
        WriteLe32(header.data() + kQreEventCountOffset, uint32_t(journal.events.size()));

        const uint64_t eventsAt = kQreHeaderSize + uint64_t(samples) * kQreSampleRecordSize;
        const uint64_t end = eventsAt + events.size();
        // Finished already, by a close or a recovery cut short after its
        // last write: nothing to do.
        if (size == end && BytesAt(file, 0, header.data(), header.size()) &&
            BytesAt(file, eventsAt, events.data(), events.size()))
            return Outcome::kFinished;

        int error = 0;
        if (!journal.endTicks && journalFd >= 0 && !MarkJournal(journalFd, uint32_t(ticks), error))
            return Failed("its journal cannot be marked", error);
        // Events first, the cut after: what was on the disk stays there
        // until its copy is.
        if (!events.empty() && !BytesAt(file, eventsAt, events.data(), events.size()) &&
            !WriteAllAt(file, eventsAt, events.data(), events.size(), error))
            return Failed("its events cannot be written", error);
        if (::ftruncate(file, static_cast<off_t>(end)) != 0)
            return Failed("it cannot be cut to its samples", errno);
        if (!WriteAllAt(file, 0, header.data(), header.size(), error))
            return Failed("its header cannot be written", error);
        if (::fdatasync(file) != 0)
            return Failed("it cannot be saved", errno);
        return Outcome::kFinished;
    }

    // After every byte found, on a record's boundary: a journal that is
    // kept aside is kept as it was found. The rest of a record cut short is
    // filled with bytes no event has, so that it never reads as one.
    static bool MarkJournal(int journalFd, uint32_t ticks, int& error)
    {
        const uint64_t size = SizeOf(journalFd);
        const uint64_t end = (size + kQreEventRecordSize - 1) / kQreEventRecordSize * kQreEventRecordSize;
        std::vector<uint8_t> bytes(std::size_t(end - size), 0xFF);
        const QreEventRecord mark = JournalEndMark(ticks);
        bytes.insert(bytes.end(), mark.begin(), mark.end());
        if (!WriteAllAt(journalFd, size, bytes.data(), bytes.size(), error))
            return false;
        error = ::fdatasync(journalFd) == 0 ? 0 : errno;
        return error == 0;
    }

    // Every event of the journal is among the file's own.
    static bool FileHoldsEvents(int file, const QreFileHeader& header, const std::vector<QreEventRecord>& events)
    {
        const uint64_t from =
            kQreHeaderSize + uint64_t(ReadLe32(header.data() + kQreSampleCountOffset)) * kQreSampleRecordSize;
        const std::vector<QreEventRecord> own = ReadRecords(
            file, from, from + uint64_t(ReadLe32(header.data() + kQreEventCountOffset)) * kQreEventRecordSize);
        return std::all_of(events.begin(), events.end(), [&](const QreEventRecord& event) {
            return std::find(own.begin(), own.end(), event) != own.end();
        });
    }

    Outcome Failed(const std::string& what, int error)
    {
        (void)Leave(m_path, what + ": " + ErrorText(error));
        return Outcome::kFailed;
    }

    std::string m_path;
    std::string m_journalPath;
    COleDate m_now;
    std::size_t m_unusedRecords = 0;
    const std::function<void(const std::string&)>& m_log;
};

}  // namespace

QreEventRecord JournalEndMark(uint32_t sampleTicks)
{
    QreEventRecord mark{};
    WriteLe32(mark.data() + 4, sampleTicks);
    return mark;
}

std::vector<RecoveredEpisode> RecoverInterruptedEpisodes(const std::string& folder,
                                                         const std::function<void(const std::string&)>& log)
{
    return RecoverInterruptedEpisodes(folder, log, COleDate::FromLocalTime(std::chrono::system_clock::now()));
}

std::vector<RecoveredEpisode> RecoverInterruptedEpisodes(const std::string& folder,
                                                         const std::function<void(const std::string&)>& log,
                                                         const COleDate& now)
{
    const std::string ending = JournalPathOf(".qre");
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    const auto endsWith = [](std::string_view name, std::string_view end) {
        return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
    };
    std::vector<RecoveredEpisode> recovered;
    for (const std::string& name : names) {
        std::optional<RecoveredEpisode> episode;
        if (endsWith(name, ending)) {
            const std::string path = folder + "/" + name.substr(0, name.size() - ending.size() + 4);
            episode = CRecovery(path, folder + "/" + name, now, log).Run();
        } else if (endsWith(name, ".qre") && !std::binary_search(names.begin(), names.end(), JournalPathOf(name))) {
            episode = CRecovery(folder + "/" + name, {}, now, log).Run();
        }
        if (episode)
            recovered.push_back(std::move(*episode));
    }
    std::sort(recovered.begin(), recovered.end(),
              [](const RecoveredEpisode& a, const RecoveredEpisode& b) { return a.start.Value() < b.start.Value(); });
    return recovered;
}
