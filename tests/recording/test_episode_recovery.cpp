// Episodes cut short are finished at the next start: a recording killed
// with SIGKILL in a child process, and the states a file and its journal
// can be left in, read back by the field reader.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AppTestSupport.h"
#include "recording/EpisodeRecovery.h"
#include "recording/LiveRecording.h"
#include "recording/QreImage.h"
#include "recording/QreReader.h"
#include "recording/RecordingTestFiles.h"

namespace {

// Fixed start time that the child's clock reports; it shows up in the file name suffix
// 20240131_140509 and in each recovered text as 01/31/2024 14:05:09.
const COleDate kStart = COleDate::FromDate(2024, 1, 31, 14, 5, 9);

// Runs one recovery pass over the folder and collects every log line in the order it was emitted.
// The recovered episodes are moved out only when the caller asks for them; passing nullptr drops
// them.
std::vector<std::string> Recover(const std::string& folder, std::vector<RecoveredEpisode>* recovered = nullptr)
{
    std::vector<std::string> lines;
    auto episodes = RecoverInterruptedEpisodes(folder, [&](const std::string& line) { lines.push_back(line); });
    if (recovered != nullptr)
        *recovered = std::move(episodes);
    return lines;
}

// A failed stat counts as size 0, so a file the recorder has not created yet reads as empty rather
// than as an error, and the polling loop below just keeps waiting.
uint64_t FileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

// Opens for binary output, which truncates, so any earlier content at the path is replaced by
// exactly these bytes.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The child: records frame i with ECG i, a marker at each of `markers`,
// tells the parent once all of it is on the disk, then waits to be killed.
[[noreturn]] void RecordUntilKilled(const std::string& folder, int toParent, uint32_t frames,
                                    const std::vector<uint32_t>& markers, int32_t recordMode = 1)
{
    // The child builds its own in-memory app and points the record folder at the test folder, so
    // the recorder writes its .qre and journal there.
    AppOnMemoryStore env;
    env.StartUp();
    env.app.SetRecordFolder(folder);
    // With recordMode 0 the file is expected to stay at its header alone; the size check below
    // adds sample records only for a nonzero mode.
    env.app.m_config.recordMode = recordMode;
    // The live store is global; it is reset before setting the device kind, feature bits and rate,
    // which later appear in the file (for example the note "Tarvik Captured" and sampleRate 400).
    ResetLiveStore();
    g_liveData.deviceKind = kDeviceTarvik;
    g_liveData.featureBits = kFeatureEcg;
    g_liveData.sampleRate = 400;
    CNorqFileRecorder recorder(nullptr, PosixRecordFileSystem(), 20);
    CScriptedPrompter prompter;
    LiveRecordingServices s;
    s.app = &env.app;
    s.recorder = &recorder;
    s.prompter = &prompter;
    s.statusMessage = [](const std::string&) {};
    s.queueCommand = [](const std::string&) {};
    // A constant tick and clock make the file name and the header's start time the same on every
    // run.
    s.tickMs = [] { return uint64_t(1000); };
    s.now = [] { return kStart; };
    s.log = [](const char*, const std::string&) {};
    CLiveRecording recording(std::move(s));
    PatientData patient;
    patient.info.name = "Rex";
    patient.info.clientFirstName = "Ann";
    patient.info.clientLastName = "Kay";
    recording.StartRecording(patient, false);
    for (uint32_t i = 0; i < frames; ++i) {
        SampleFrame frame;
        frame.ecg = int16_t(i);
        frame.flags = SampleFrame::kFlagEcgValid;
        // Only frames whose index is in the marker list carry a marker event; every frame carries
        // a valid ECG value equal to its index.
        if (std::find(markers.begin(), markers.end(), i) != markers.end())
            frame.event.Init(CEcgEvent::kMarker, g_liveData, 1, 0, 0);
        recording.HandFrame(frame);
    }
    // The child polls the real file sizes until everything it handed over is on the disk. With
    // 2000 frames and mode 1, that means the file is kQreHeaderSize + 2000 * kQreSampleRecordSize
    // bytes and the journal holds one event record per marker.
    const std::string path = recorder.GetFilePath();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (FileSize(path) != kQreHeaderSize + (recordMode != 0 ? uint64_t(frames) * kQreSampleRecordSize : 0) ||
           FileSize(JournalPathOf(path)) != markers.size() * kQreEventRecordSize) {
        // After 120 s the child gives up. It sends no ready byte and exits on its own instead of
        // by a signal, so KillMidRecording returns false.
        if (std::chrono::steady_clock::now() > deadline)
            ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The single byte 'R' is the whole protocol: it tells the parent the data is on the disk.
    const char ready = 'R';
    (void)::write(toParent, &ready, 1);
    // The child waits here until SIGKILL arrives, so the recording is never closed. Its header
    // counts are never written, which is the interrupted state under test.
    for (;;)
        ::pause();
}

// A child records and is killed with SIGKILL once its frames are on the
// disk; false when it never got that far.
bool KillMidRecording(const std::string& folder, uint32_t frames, const std::vector<uint32_t>& markers,
                      int32_t recordMode = 1)
{
    // The child writes the ready byte on pipeFds[1] and the parent reads it on pipeFds[0].
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    // The child keeps only the write end; RecordUntilKilled never returns, so the child never
    // falls through into the parent's code.
    if (child == 0) {
        ::close(pipeFds[0]);
        RecordUntilKilled(folder, pipeFds[1], frames, markers, recordMode);
    }
    ::close(pipeFds[1]);
    // If the child exits without writing, its write end closes. poll then wakes and read returns
    // 0, so flushed is false instead of the parent hanging.
    pollfd ready{pipeFds[0], POLLIN, 0};
    char said = 0;
    // Only a guard against a hang: the child says when it is ready.
    const bool flushed = ::poll(&ready, 1, 120000) == 1 && ::read(pipeFds[0], &said, 1) == 1 && said == 'R';
    ::kill(child, SIGKILL);
    // waitpid reaps the killed child and fills status, which tells a SIGKILL death apart from the
    // child's own _exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    // True only when the ready byte arrived and the child died by a signal; a child that hit its
    // deadline and exited gives false.
    return flushed && WIFSIGNALED(status);
}

// A journal record: code, position and feature bits where the file keeps
// them.
// The header an interrupted recording starts with: the mark, the version
// and the kind of recording.
QreImage EarlyImage(uint8_t kind)
{
    // Writes only the mark "QRE" in bytes 0 to 3, version 3 at offset 4 and the kind byte at 5035;
    // the counts are not set here.
    QreImage image;
    image.Text(0, 4, "QRE");
    image.U32(4, 3);
    image.U8(5035, kind);
    return image;
}

// Builds an 84-byte record: the code in byte 0, the position little-endian in bytes 4 to 7, the
// feature bits little-endian in bytes 8 and 9, and every other byte zero. For example, position
// 399 becomes 8F 01 00 00 and features 0x21 become 21 00.
std::array<uint8_t, 84> JournalRecord(uint8_t code, uint32_t position, uint16_t features = 0)
{
    std::array<uint8_t, 84> record{};
    record[0] = code;
    for (int i = 0; i < 4; ++i)
        record[4 + i] = uint8_t(position >> (8 * i));
    record[8] = uint8_t(features);
    record[9] = uint8_t(features >> 8);
    return record;
}

}  // namespace

// A real recording is SIGKILLed and then recovered. The test checks the restored header, samples
// and events, that a finished file beside it is untouched, and that a second pass changes nothing.
TEST(EpisodeRecovery, ARecordingKilledMidEpisodeIsFinishedAtTheNextStart)
{
    TempFolder folder;
    constexpr uint32_t kFrames = 2000;  // five seconds at 400 a second
    const std::vector<uint32_t> markers = {100, 900, 1500};
    // A finished episode beside it stays as it is, byte for byte.
    const std::string finished = folder / "Max_Kay_20240130_090000.qre";
    // This file has a nonzero count at 5052 and one sample, so recovery must treat it as finished
    // and write no line for it.
    QreImage done;
    done.Text(0, 4, "QRE");
    done.U32(5052, 1);
    done.AppendSample(7, 1);
    WriteBytes(finished, done.bytes);

    // Stops the test if the child never reported its frames as flushed.
    ASSERT_TRUE(KillMidRecording(folder.Path(), kFrames, markers));

    // The recorder names the file from the patient name, the client's last name and kStart.
    const std::string path = folder / "Rex_Kay_20240131_140509.qre";
    EXPECT_EQ(ReadQre(ReadWholeFile(path)).sampleCount, 0u) << "killed, its counts were never written";
    std::vector<RecoveredEpisode> recovered;
    const auto lines = Recover(folder.Path(), &recovered);
    // Exactly one line comes back: the finished file beside it yields none.
    EXPECT_EQ(lines, std::vector<std::string>{"Recovered interrupted recording " + path + ": 2000 samples, 3 events"});
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].path, path);
    // "*ECG" appears because the episode holds waveform samples, followed by the patient and
    // client names.
    EXPECT_EQ(recovered[0].text, "01/31/2024 14:05:09  *ECG  Rex / Ann Kay");

    const QreContents qre = ReadQre(ReadWholeFile(path));
    EXPECT_EQ(qre.magic, "QRE");
    EXPECT_EQ(qre.version, 3);
    EXPECT_EQ(qre.startTime, kStart.Value());
    EXPECT_EQ(qre.patientName, "Rex");
    EXPECT_EQ(qre.note, "Tarvik Captured: 01/31/2024 14:05:09\r\n");
    EXPECT_EQ(qre.sampleRate, 400);
    EXPECT_EQ(qre.recordingKind, 1);
    EXPECT_TRUE(qre.sizesAgree);
    EXPECT_EQ(qre.sampleTicks, kFrames);
    ASSERT_EQ(qre.samples.size(), kFrames);
    // Each sample's ECG equals its frame index, so a sample lost, duplicated or reordered shows up
    // at its index.
    for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(qre.samples[i].first, int16_t(i)) << i;
    ASSERT_EQ(qre.events.size(), markers.size());
    for (std::size_t k = 0; k < markers.size(); ++k) {
        EXPECT_EQ(qre.events[k][0], CEcgEvent::kMarker);
        // Bytes 4 and 5 are the low 16 bits of the position, which is enough because every marker
        // is below 65536. For example, 1500 is DC 05.
        EXPECT_EQ(qre.events[k][4] | qre.events[k][5] << 8, int(markers[k]));
    }
    // eventKinds collects the feature bits of the events; every marker here carries kFeatureEcg.
    EXPECT_EQ(qre.eventKinds, kFeatureEcg);
    // The journal is removed once its events are in the file.
    EXPECT_FALSE(std::filesystem::exists(JournalPathOf(path)));
    EXPECT_EQ(ReadWholeFile(finished), done.bytes);

    // Once finished, the next start finds nothing to do.
    const std::vector<uint8_t> after = ReadWholeFile(path);
    // A second pass must neither list the file nor rewrite a single byte of it.
    EXPECT_TRUE(Recover(folder.Path()).empty());
    EXPECT_EQ(ReadWholeFile(path), after);
}

// Hand-built leftovers cover each state a .qre and its journal can be in, with one table row per
// state.
TEST(EpisodeRecovery, EachStateAFileAndItsJournalCanBeLeftIn)
{
    // The rows cover the following. Torn sample bytes and a torn journal tail are dropped: ten
    // whole samples give ten ticks. A vitals-only event at 399 gives 400 ticks, one past its
    // position. An end mark is not counted as an event. An empty file is deleted but still logged.
    // A finished file is listed but left as it was. A locked journal is skipped with no line.
    const struct {
        const char* what;
        uint8_t kind;                // recordingKind of the early header
        uint32_t countsInHeader;     // a finished file's sample count
        std::size_t samples;         // whole sample records on the disk
        std::size_t tornBytes;       // a record cut short after them
        std::size_t eventsInFile;    // event records a close wrote before it was cut
        std::vector<std::array<uint8_t, 84>> journal;
        bool held;                   // a running recorder holds the journal
        bool listed;
        bool fileStays;
        uint32_t expectedSamples, expectedTicks, expectedEvents;
    } cases[] = {
        {"waveforms, a sample and a journal record torn", 1, 0, 10, 2,
         0, {JournalRecord('"', 3, 1), JournalRecord('#', 8, 0x21)}, false, true, true, 10, 10, 2},
        {"vitals only", 0, 0, 0, 0, 0, {JournalRecord('#', 399, 8)}, false, true, true, 0, 400, 1},
        {"cut short in the close", 1, 0, 10, 0, 1, {JournalRecord('"', 3, 1), JournalEndMark(10)},
         false, true, true, 10, 10, 1},
        {"holding nothing", 1, 0, 0, 0, 0, {}, false, false, false, 0, 0, 0},
        {"finished, a journal given up while it went on", 1, 10, 10, 0, 1, {JournalRecord('"', 3, 1)}, false, true,
         true, 10, 0, 0},
        {"still being recorded", 1, 0, 10, 0, 0, {JournalRecord('"', 3, 1)}, true, false, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "Rex_20240131_140509.qre";
        QreImage image = EarlyImage(c.kind);
        image.F64(8, kStart.Value());
        image.Text(656, 40, "Rex");
        image.Text(696, 40, "Ann Kay");
        // Offset 5052 takes the sample count and 5060 the event count, and both are nonzero only
        // in the finished row.
        image.U32(5052, c.countsInHeader);
        image.U32(5060, c.countsInHeader != 0 ? uint32_t(c.eventsInFile) : 0);
        for (std::size_t i = 0; i < c.samples; ++i)
            image.AppendSample(uint16_t(i), 1);
        // Copies the first eventsInFile journal records after the samples, as a close that was cut
        // short would have written them.
        for (std::size_t i = 0; i < c.eventsInFile; ++i)
            image.AppendEvent(c.journal[i]);
        // Torn bytes are filled with 0xEE after the last whole sample.
        image.bytes.insert(image.bytes.end(), c.tornBytes, 0xEE);
        WriteBytes(path, image.bytes);
        std::vector<uint8_t> journal;
        for (const auto& record : c.journal)
            journal.insert(journal.end(), record.begin(), record.end());
        // Every journal ends in 40 stray bytes, less than one 84-byte record, which recovery must
        // ignore.
        journal.insert(journal.end(), 40, 0x55);  // a record cut short
        WriteBytes(JournalPathOf(path), journal);
        // The descriptor is opened in every row, but locked only where a running recorder is being
        // imitated.
        const int holder = ::open(JournalPathOf(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (c.held) {
            // LOCK_NB makes the test fail at once if the lock cannot be taken, instead of
            // blocking.
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }

        std::vector<RecoveredEpisode> recovered;
        const auto lines = Recover(folder.Path(), &recovered);
        ::close(holder);
        EXPECT_EQ(recovered.size(), c.listed ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(path), c.fileStays);
        EXPECT_EQ(std::filesystem::exists(JournalPathOf(path)), c.held);
        // Every row but the held one must produce exactly one log line, including the row whose
        // file is deleted.
        EXPECT_EQ(lines.size(), c.held ? 0u : 1u) << "one line for each file but one still being recorded";
        if (!c.listed)
            continue;
        // Without samples, four spaces stand where "*ECG" would be, so the names stay in the same
        // column.
        EXPECT_EQ(recovered[0].text, std::string("01/31/2024 14:05:09  ") + (c.expectedSamples ? "*ECG" : "    ") +
                                         "  Rex / Ann Kay");
        const QreContents qre = ReadQre(ReadWholeFile(path));
        EXPECT_TRUE(qre.sizesAgree);
        // A finished file keeps its exact bytes, so its counts and events are not checked again.
        if (c.countsInHeader != 0) {
            EXPECT_EQ(ReadWholeFile(path), image.bytes) << "a finished file is left as it was";
            continue;
        }
        EXPECT_EQ(qre.sampleCount, c.expectedSamples);
        EXPECT_EQ(qre.sampleTicks, c.expectedTicks);
        EXPECT_EQ(qre.eventCount, c.expectedEvents);
        // The kinds are the OR of bytes 8 and 9 of each kept record; in the first row that is 1 |
        // 0x21 = 0x21.
        uint16_t kinds = 0;
        for (std::size_t i = 0; i < c.expectedEvents; ++i) {
            EXPECT_EQ(qre.events[i], c.journal[i]) << i;
            kinds = uint16_t(kinds | c.journal[i][8] | c.journal[i][9] << 8);
        }
        EXPECT_EQ(qre.eventKinds, kinds);
    }
}

// Whatever state the journal is in, every sample already on the disk survives, and a damaged
// journal is kept aside under a new name.
TEST(EpisodeRecovery, ADamagedJournalNeverCostsASampleOnTheDisk)
{
    using Record = std::array<uint8_t, 84>;
    constexpr uint32_t kSamples = 40;
    // Code 0x7F is not one the recorder writes.
    Record unknownCode = JournalRecord(0x7F, 3, 1);
    Record timed = JournalRecord('"', 5, 1);
    // This record differs from an ordinary '"' record only at byte 60.
    timed[60] = 1;
    std::vector<uint8_t> noise(1000);
    // A fixed seed of 36 makes the random journal the same on every run.
    std::mt19937 generator(36);
    for (uint8_t& byte : noise)
        byte = uint8_t(generator());
    // The events field lists which records the file must end with. For "a mark not last", only
    // record 1 survives. For "events the recorder never writes", only index 3 (code 0x81 at
    // position 6) survives, and the record at position kSamples, equal to the sample count, is
    // dropped. In the one undamaged row, record 0 is already in the file and the end mark is not
    // an event.
    const struct {
        const char* what;
        uint8_t kind;
        std::size_t eventsInFile;  // a close cut short wrote these after the samples
        std::vector<Record> records;
        std::vector<uint8_t> tail;
        std::vector<std::size_t> events;  // the records the file must end with
        bool damaged;
    } cases[] = {
        {"zeros", 1, 0, {Record{}, Record{}}, {}, {}, true},
        {"a mark followed by zeros", 1, 0, {JournalRecord('"', 3, 1), JournalEndMark(10), Record{}}, {}, {0}, true},
        {"a mark beyond the samples", 1, 0, {JournalRecord('#', 3, 8), JournalEndMark(99999999)}, {}, {0}, true},
        {"random bytes", 1, 0, {}, noise, {}, true},
        {"a mark not last", 1, 0, {JournalEndMark(10), JournalRecord('"', 3, 1)}, {}, {1}, true},
        {"events the recorder never writes", 1, 0,
         {unknownCode, JournalRecord('"', kSamples, 1), timed, JournalRecord(0x80 | 1, 6, 2)}, {}, {3}, true},
        {"zeros, vital signs only", 0, 0, {Record{}, Record{}}, {}, {}, true},
        {"whole and valid", 1, 1, {JournalRecord('"', 3, 1), JournalRecord(0x40, 8, 1), JournalEndMark(kSamples)},
         {}, {0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "Rex_20240131_140509.qre";
        QreImage image = EarlyImage(c.kind);
        // Vitals-only images get no sample records at all.
        const uint32_t samples = c.kind != 0 ? kSamples : 0;
        for (uint32_t i = 0; i < samples; ++i)
            image.AppendSample(uint16_t(i), 1);
        for (std::size_t i = 0; i < c.eventsInFile; ++i)
            image.AppendEvent(c.records[i]);
        WriteBytes(path, image.bytes);
        std::vector<uint8_t> journal;
        for (const Record& record : c.records)
            journal.insert(journal.end(), record.begin(), record.end());
        // The noise tail replaces whole records in the random-bytes row.
        journal.insert(journal.end(), c.tail.begin(), c.tail.end());
        WriteBytes(JournalPathOf(path), journal);

        const auto lines = Recover(folder.Path());
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(JournalPathOf(path)));
        // A damaged journal must be renamed to this path, not deleted.
        const std::string kept = JournalPathOf(path) + ".damaged";
        ASSERT_EQ(std::filesystem::exists(kept), c.damaged);
        if (c.damaged) {
            const std::vector<uint8_t> keptBytes = ReadWholeFile(kept);
            // The kept copy must begin with the journal exactly as written; a longer size is
            // allowed.
            EXPECT_TRUE(keptBytes.size() >= journal.size() &&
                        std::equal(journal.begin(), journal.end(), keptBytes.begin()))
                << "kept as it was found";
            // Some log line must name the kept path.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(kept) != std::string::npos; }));
        }

        const std::vector<uint8_t> after = ReadWholeFile(path);
        const QreContents qre = ReadQre(after);
        EXPECT_TRUE(qre.sizesAgree);
        // With no samples and no events to write, the file must come back byte for byte.
        if (samples == 0 && c.events.empty()) {
            EXPECT_EQ(after, image.bytes) << "nothing to finish, nothing changed";
            continue;
        }
        // Each waveform sample is kept and counts as one tick, however broken the journal is.
        ASSERT_EQ(qre.sampleCount, samples);
        EXPECT_EQ(qre.sampleTicks, samples);
        for (uint32_t i = 0; i < samples; ++i)
            ASSERT_EQ(qre.samples[i].first, int16_t(i)) << i;
        ASSERT_EQ(qre.events.size(), c.events.size());
        for (std::size_t k = 0; k < c.events.size(); ++k)
            EXPECT_EQ(qre.events[k], c.records[c.events[k]]) << k;
        // After recovery, the .damaged journal is not treated as a journal of this file.
        EXPECT_TRUE(Recover(folder.Path()).empty()) << "the kept journal is not taken up again";
        EXPECT_EQ(ReadWholeFile(path), after);
    }
}

namespace {

// Bytes of a killed recording, read once and copied into each case so every case damages its own
// copy.
struct Leftover {
    std::vector<uint8_t> file, journal;
};

// What a kill leaves of a recording: its file and its journal.
std::optional<Leftover> KilledRecording(int32_t recordMode, uint32_t frames, const std::vector<uint32_t>& markers)
{
    TempFolder folder;
    if (!KillMidRecording(folder.Path(), frames, markers, recordMode))
        return std::nullopt;
    const std::string path = folder / "Rex_Kay_20240131_140509.qre";
    return Leftover{ReadWholeFile(path), ReadWholeFile(JournalPathOf(path))};
}

// Reads four bytes little-endian; for example, 6C 07 00 00 gives 1900.
uint32_t Le32At(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Writes value little-endian into the four bytes at the given offset, the inverse of Le32At.
void SetLe32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = uint8_t(value >> (8 * i));
}

void Append(std::vector<uint8_t>& bytes, const std::array<uint8_t, 84>& record)
{
    bytes.insert(bytes.end(), record.begin(), record.end());
}

}  // namespace

// Recordings killed mid-episode, then damaged as a careless or hostile hand
// or a bad disk leaves them: no damage costs a whole sample or an event
// that was on the disk, each is logged, and nothing behind a link is ever
// written.
TEST(EpisodeRecovery, DamageToAKilledRecordingNeverCostsAWholeSample)
{
    // Two children are killed: one recording waveforms and one recording vital signs only. Both
    // have markers at 100, 900 and 1500.
    const std::vector<uint32_t> markers = {100, 900, 1500};
    const auto waveforms = KilledRecording(1, 2000, markers);
    const auto vitals = KilledRecording(0, 2000, markers);
    ASSERT_TRUE(waveforms && vitals) << "a child never saw its frames on the disk";
    // Three markers give three records and no end mark, because the kill came before any close.
    ASSERT_EQ(waveforms->journal.size(), 3 * kQreEventRecordSize);
    // Passing now bounds the positions recovery accepts: one hour at 400 a second is 1,440,000
    // ticks.
    const COleDate now = COleDate::FromDate(2024, 1, 31, 15, 5, 9);  // an hour after the start
    const std::string kept = "; it was kept as ";

    const struct {
        const char* what;
        bool vitalsOnly;
        std::function<void(std::vector<uint8_t>& file, std::vector<uint8_t>& journal)> damage;
        uint32_t samples, events;  // whole on the disk after the recovery
        std::string line;          // a line the log must hold
        uint8_t kind;
    } cases[] = {
        {"an end mark below the journal's events", false,
         [](auto&, auto& journal) { Append(journal, JournalEndMark(1000)); }, 2000, 3, kept, 1},
        {"an end mark below what the header counted", false,
         [](auto& file, auto& journal) {
             SetLe32(file, kQreSampleCountOffset, 1900);
             Append(journal, JournalEndMark(1600));
         },
         2000, 3, kept, 1},
        {"the kind flipped to vital signs only", false, [](auto& file, auto&) { file[kQreRecordingKindOffset] = 0; },
         2000, 3, ": 2000 samples, 3 events", 1},
        {"a kind no writer knows", false, [](auto& file, auto&) { file[kQreRecordingKindOffset] = 0x7F; }, 2000, 3,
         ": 2000 samples, 3 events", 1},
        {"counts that look finished, the journal marked", false,
         [](auto& file, auto& journal) {
             SetLe32(file, kQreSampleCountOffset, 2000);
             Append(journal, JournalEndMark(2000));
         },
         2000, 3, ": 2000 samples, 3 events", 1},
        {"counts that look finished, the journal's events not in the file", false,
         [](auto& file, auto&) { SetLe32(file, kQreSampleCountOffset, 2000); }, 2000, 3,
         ": 2000 samples, 3 events", 1},
        {"no journal", false, [](auto&, auto& journal) { journal.clear(); }, 2000, 0,
         " without its journal: 2000 samples, 0 events", 1},
        {"vital signs, an event later than the time since the start allows", true,
         [](auto&, auto& journal) { Append(journal, JournalRecord('#', UINT32_MAX, 8)); }, 0, 3, kept, 0},
        {"vital signs, an end mark later than the time allows", true,
         [](auto&, auto& journal) { Append(journal, JournalEndMark(400u * 86400u * 3u)); }, 0, 3, kept, 0},
        {"vital signs, the kind flipped to waveforms", true, [](auto& file, auto&) { file[kQreRecordingKindOffset] = 1; },
         0, 3, ": 0 samples, 3 events", 0},
    };
    // Examples from the rows: an end mark of 1000 lies below the marker at 1500, so the journal is
    // kept aside while all 2000 samples and 3 events stay. UINT32_MAX, and 400 * 86400 * 3 =
    // 103,680,000 (three days), both lie past the hour since the start. A flipped or unknown kind
    // byte still comes back as the recording's own kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "Rex_Kay_20240131_140509.qre";
        Leftover left = c.vitalsOnly ? *vitals : *waveforms;
        // Whole sample records before the damage, 0 for vitals only; the count after recovery may
        // not fall below this.
        const uint32_t before = uint32_t((left.file.size() - kQreHeaderSize) / kQreSampleRecordSize);
        c.damage(left.file, left.journal);
        WriteBytes(path, left.file);
        // In the "no journal" row no journal file is written at all.
        if (!left.journal.empty())
            WriteBytes(JournalPathOf(path), left.journal);

        std::vector<std::string> lines;
        const auto recovered =
            RecoverInterruptedEpisodes(folder.Path(), [&](const std::string& line) { lines.push_back(line); }, now);
        ASSERT_EQ(recovered.size(), 1u);
        const QreContents qre = ReadQre(ReadWholeFile(path));
        EXPECT_TRUE(qre.sizesAgree);
        EXPECT_GE(qre.sampleCount, before) << "never fewer whole samples";
        EXPECT_EQ(qre.sampleCount, c.samples);
        for (uint32_t i = 0; i < qre.sampleCount; ++i)
            ASSERT_EQ(qre.samples[i].first, int16_t(i)) << i;
        EXPECT_EQ(qre.recordingKind, c.kind);
        ASSERT_EQ(qre.eventCount, c.events);
        for (uint32_t k = 0; k < c.events; ++k)
            EXPECT_EQ(Le32At(std::vector<uint8_t>(qre.events[k].begin(), qre.events[k].end()), 4), markers[k]) << k;
        // The bound is two hours: 400 * 3600 * 2 = 2,880,000 ticks.
        EXPECT_LT(qre.sampleTicks, 400u * 3600u * 2u) << "no more ticks than an hour allows";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.line) != std::string::npos; }))
            << (lines.empty() ? "no line" : lines.front());
        // Whatever the damage, a second pass finds nothing left to finish.
        EXPECT_TRUE(
            RecoverInterruptedEpisodes(folder.Path(), [](const std::string&) {}, now).empty())
            << "finished once";
    }

    // A record cut short, then two recoveries each cut short after marking
    // the journal (the disk is full for the file): the third writes only
    // the journal's own events, nothing made of the torn bytes.
    {
        SCOPED_TRACE("a recovery interrupted twice");
        TempFolder folder;
        const std::string path = folder / "Rex_Kay_20240131_140509.qre";
        Leftover left = *waveforms;
        // Only the first 9 of the 84 bytes are appended, leaving a torn record after the three
        // whole ones.
        const auto torn = JournalRecord('"', 7, 1);
        left.journal.insert(left.journal.end(), torn.begin(), torn.begin() + 9);
        WriteBytes(path, left.file);
        WriteBytes(JournalPathOf(path), left.journal);
        for (int run = 0; run < 2; ++run) {
            // Each of the first two passes runs in a child that cannot grow the file.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                // The size limit equals the file's current size, so any write that would grow the
                // file fails.
                const rlimit limit{rlim_t(left.file.size()), rlim_t(left.file.size())};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                (void)RecoverInterruptedEpisodes(folder.Path(), [](const std::string&) {}, now);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            // The journal must still be there after each cut-short pass, so the next pass takes it
            // up again.
            ASSERT_TRUE(std::filesystem::exists(JournalPathOf(path))) << "the recovery was cut short";
        }
        std::vector<std::string> lines;
        // The third pass runs in the test process with no limit and must finish the episode.
        ASSERT_EQ(RecoverInterruptedEpisodes(folder.Path(), [&](const std::string& line) { lines.push_back(line); },
                                             now)
                      .size(),
                  1u);
        const QreContents qre = ReadQre(ReadWholeFile(path));
        EXPECT_EQ(qre.sampleCount, 2000u);
        ASSERT_EQ(qre.eventCount, 3u);
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_TRUE(std::equal(qre.events[k].begin(), qre.events[k].end(), left.journal.begin() + k * 84)) << k;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(kept) != std::string::npos; }));
    }

    // Links and what is not a plain file: the file they point at keeps its
    // bytes, and the line says why.
    for (const char* linked : {".journal", ".qre", ".qre without journal", "fifo"}) {
        SCOPED_TRACE(linked);
        TempFolder folder;
        // The target lives in a separate folder, so only the links point at it.
        TempFolder elsewhere;
        const std::string path = folder / "Rex_Kay_20240131_140509.qre";
        const std::string target = elsewhere / "precious";
        const std::string what = linked;
        const bool journalLinked = what == ".journal";
        // The target holds what the linked name would have held, so any write through the link
        // would change these bytes.
        const std::vector<uint8_t> precious = journalLinked ? waveforms->journal : waveforms->file;
        WriteBytes(target, precious);
        if (what == "fifo") {
            WriteBytes(path, waveforms->file);
            ASSERT_EQ(::mkfifo(JournalPathOf(path).c_str(), 0600), 0);
        } else if (journalLinked) {
            WriteBytes(path, waveforms->file);
            ASSERT_EQ(::symlink(target.c_str(), JournalPathOf(path).c_str()), 0);
        } else {
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
            if (what == ".qre")
                WriteBytes(JournalPathOf(path), waveforms->journal);
        }
        std::vector<std::string> lines;
        // No setup yields a recovered episode.
        EXPECT_TRUE(
            RecoverInterruptedEpisodes(folder.Path(), [&](const std::string& line) { lines.push_back(line); }, now)
                .empty());
        EXPECT_EQ(ReadWholeFile(target), precious) << "not a byte written through the link";
        // A linked .qre with no journal is not treated as an interrupted recording, so it gets no
        // line.
        if (what == ".qre without journal") {
            EXPECT_TRUE(lines.empty()) << "nothing of ours to finish";
            continue;
        }
        // The line names whichever path is the link or the FIFO.
        const std::string named = journalLinked || what == "fifo" ? JournalPathOf(path) : path;
        EXPECT_EQ(lines, std::vector<std::string>{"Interrupted recording " + named + " left as it is: " +
                                                  (what == "fifo" ? "not a regular file" : "it is a link")});
        // Where the .qre is a plain file, it keeps its bytes, since its journal could not be read.
        if (what != ".qre") {
            EXPECT_EQ(ReadWholeFile(path), waveforms->file) << "the file waits for its journal";
        }
    }
}
