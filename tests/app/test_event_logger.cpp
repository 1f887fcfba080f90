/*
 * Exercises the event logger through its public calls: log file and folder naming from the start
 * time, the line layout with process, thread, time and tag, escaping of text into one line,
 * session banners, clean-up of old logs on construction, retrying a folder that cannot be made
 * yet, ordering under many threads, two loggers sharing one file, and the GetInstance/Shutdown
 * singleton. A stopped clock makes every timestamp predictable. The fixture points HOME and
 * XDG_DOCUMENTS_DIR at a fresh temporary folder and sets TZ to UTC. It rearms the singleton before
 * and after each test, so no instance leaks between tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/NorqEventLogger.h"
#include "link/DecodeState.h"
#include "platform/Thread.h"

namespace fs = std::filesystem;

namespace {

// Milliseconds each WaitForWriter call may wait.
constexpr uint32_t kWait = 20000;

// Binary mode keeps CRLF as written. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Splits only on CRLF, so a lone "\n" stays inside a line. Text after the last CRLF fails the test
// and is dropped: "a\r\nb" gives {"a"} plus a failure.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the file ends in a partial line";
    return lines;
}

// A clock stopped at a given UTC time; the tests run with TZ=UTC0.
CNorqEventLogger::Clock StoppedAt(int year, int month, int day, int hour, int minute, int second)
{
    // `timegm` reads the fields as UTC. The clock then always returns this one instant, e.g.
    // 2015-03-05 07:04:09, printed as "20150305 07:04:09".
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const auto when = std::chrono::system_clock::from_time_t(timegm(&tm));
    return [when] { return when; };
}

std::string Prefix(const std::string& timeText)
{
    // Built from the calling thread's ids. Because expected lines use this prefix, the tests show
    // that PID and TID belong to the thread calling Log, not to the writer thread.
    return "PID " + std::to_string(CurrentProcessId()) + ", TID " + std::to_string(CurrentThreadId()) + ":  "
        + timeText + ":  ";
}

void SetAgeInDays(const std::string& path, int days)
{
    // Both access and modification times are set to `days` × 86400 seconds before now, so 46 means
    // just past a 45-day limit.
    const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool HasThreadNamed(const std::string& name)
{
    // Each entry under /proc/self/task is a thread of this process, and its comm file holds the
    // thread's name.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name)
            return true;
    }
    return false;
}

class EventLogger : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TZ must be set before tzset for the change to take effect. HOME and the documents folder
        // point into the temporary folder, so GetInstance and the logs stay inside it.
        setenv("TZ", "UTC0", 1);
        tzset();
        char pattern[] = "/tmp/quorin_logger_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_docs = m_root + "/Documents";
        setenv("HOME", m_root.c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", m_docs.c_str(), 1);
        CNorqEventLogger::RearmForTests();
    }

    void TearDown() override
    {
        // Rearm before removing the folder, so no instance outlives the files it writes to.
        CNorqEventLogger::RearmForTests();
        fs::remove_all(m_root);
    }

    std::unique_ptr<CNorqEventLogger> Stopped(const std::string& base)
    {
        return std::make_unique<CNorqEventLogger>(base, StoppedAt(2015, 3, 5, 7, 4, 9));
    }

    std::string m_root;
    std::string m_docs;
};

TEST_F(EventLogger, NamesTheFolderAndFileFromTheStartTime)
{
    auto logger = Stopped(m_docs);
    EXPECT_EQ(logger->LogFolder(), m_docs + "/Norq_Logs");
    EXPECT_EQ(logger->FullPath(), m_docs + "/Norq_Logs/Quorin_20150305_070409.Log");
    auto slashed = Stopped(m_docs + "/");
    EXPECT_EQ(slashed->FullPath(), logger->FullPath()) << "a base folder ending in a slash gets no second one";
    // WaitForWriter returns true once the writer has nothing left queued.
    ASSERT_TRUE(logger->WaitForWriter(kWait)) << "nothing queued, so one pass writes it all";
    EXPECT_TRUE(HasThreadNamed("EventLogger")) << "the writer names itself before its first pass";
}

TEST_F(EventLogger, LinesCarryPidTidTimeAndTagAndEndOnce)
{
    auto logger = Stopped(m_docs);
    // Log adds CRLF unless the text already ends in "\n". A tag is followed by one space, a null
    // tag adds neither, and an empty text still gives "Tag \r\n". QueueLine writes the text with
    // no prefix, under the same line-end rule.
    logger->Log("CSerialMoval::OnEvent", "Port opened");
    logger->Log(nullptr, "no tag");
    logger->Log("CSerialMoval::OnEvent", "already ended\n");
    logger->Log("Tag", "");
    logger->QueueLine("");
    logger->QueueLine("plain");
    logger->QueueLine("plain ended\n");
    ASSERT_TRUE(logger->WaitForWriter(kWait));

    const std::string p = Prefix("20150305 07:04:09");
    EXPECT_EQ(ReadFile(logger->FullPath()),
        p + "CSerialMoval::OnEvent Port opened\r\n" + p + "no tag\r\n" + p + "CSerialMoval::OnEvent already ended\n"
            + p + "Tag \r\n" + "\r\n" + "plain\r\n" + "plain ended\n");
}

TEST_F(EventLogger, TextIsNeverAFormatAndLogFormatKeeps254Characters)
{
    auto logger = Stopped(m_docs);
    logger->Log("T", "%s%n%d");
    logger->LogFormat("T", "%s", "%n%s");
    // Text is never read as a format. LogFormat output is capped at 254 characters: "len 3 " takes
    // 6, leaving 248 x's out of 300.
    logger->LogFormat("T", "len %d %s", 3, std::string(300, 'x').c_str());
    logger->LogFormat(nullptr, "%s", std::string(254, 'y').c_str());
    ASSERT_TRUE(logger->WaitForWriter(kWait));

    const std::string p = Prefix("20150305 07:04:09");
    EXPECT_EQ(ReadFile(logger->FullPath()),
        p + "T %s%n%d\r\n" + p + "T %n%s\r\n" + p + "T len 3 " + std::string(254 - 6, 'x') + "\r\n" + p
            + std::string(254, 'y') + "\r\n");
}

TEST_F(EventLogger, EveryEntryIsOneLineWithControlsAndStrayBytesEscaped)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"two\r\nlines", "two\\r\\nlines"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\n\n\nPID 1, TID 1:  forged\r\n", "\\n\\n\\nPID 1, TID 1:  forged"},
        {"ff\xFF fe\xFE", "ff\\xFF fe\\xFE"},
        {"tab\tbell\a del\x7F", "tab\\tbell\\x07 del\\x7F"},
        {"cut \xE2\x82 sign \xC2\x85 next", "cut \\xE2\\x82 sign \\xC2\\x85 next"},
        {"kept \xC2\xB0 \xE2\x82\xAC", "kept \xC2\xB0 \xE2\x82\xAC"},
        {"lone cr\r", "lone cr\\r"},
        // A backslash of the text is no escape, and no separator or
        // direction mark hides in a line.
        {"typed \\r and \\x41", "typed \\\\r and \\\\x41"},
        {"line\u2028para\u2029end", "line\\u2028para\\u2029end"},
        {"bidi \u202Eevil\u202C \u2066\u2069\u200E\u200F\u061C", "bidi \\u202Eevil\\u202C \\u2066\\u2069\\u200E\\u200F\\u061C"},
    };
    auto logger = Stopped(m_docs);
    for (const Case& c : cases)
        logger->Log("CSerialMoval::ProcessMsgDebugOutput", c.text);
    ASSERT_TRUE(logger->WaitForWriter(kWait));

    const std::vector<std::string> lines = SplitLines(ReadFile(logger->FullPath()));
    ASSERT_EQ(lines.size(), cases.size());
    const std::string p = Prefix("20150305 07:04:09") + "CSerialMoval::ProcessMsgDebugOutput ";
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[i], p + cases[i].shown) << i;
        // Read back, each line is what was logged (its own line end aside).
        std::string logged = cases[i].text;
        // The trailing CRLF becomes the line end, not escaped text, so it is removed before the
        // round-trip comparison.
        if (logged.ends_with("\r\n"))
            logged.resize(logged.size() - 2);
        EXPECT_EQ(UnescapeLogText(std::string_view(lines[i]).substr(p.size())), logged) << i;
    }
    // UnescapeLogText rejects input it could not have come from, returning nullopt.
    EXPECT_EQ(UnescapeLogText("a\\"), std::nullopt) << "a cut escape";
    EXPECT_EQ(UnescapeLogText("\\q"), std::nullopt) << "an escape the logger never writes";
}

TEST_F(EventLogger, SessionBannersFrameTheRun)
{
    auto logger = Stopped(m_docs);
    logger->LogSessionStarted("Quorin", "v3.0.0");
    logger->LogSessionEnded("Quorin", "v3.0.0");
    ASSERT_TRUE(logger->WaitForWriter(kWait));

    // Each rule is 108 underscores. The banners also show the long date and the time with doubled
    // colons.
    const std::string rule = std::string(108, '_') + "\r\n";
    const std::string p = Prefix("20150305 07:04:09");
    EXPECT_EQ(ReadFile(logger->FullPath()),
        "\r\n\r\n" + rule + rule + p
            + "CQuorinView::CQuorinView *** Quorin v3.0.0 Session Started at Thursday, March 05, 2015:   "
              "07::04::09  ***\r\n"
            + p
            + "CQuorinView::~CQuorinView *** Quorin v3.0.0 Session ended at Thursday, March 05, 2015:   "
              "07::04::09  ***\r\n"
            + rule + rule + "\r\n\r\n");
}

TEST_F(EventLogger, StartDeletesOnlyLogFilesOlderThan45Days)
{
    const std::string folder = m_docs + "/Norq_Logs";
    fs::create_directories(folder + "/Quorin_dir.Log");
    struct Aged {
        std::string name;
        int days;
        bool deleted;
    };
    const std::vector<Aged> files = {
        {"Quorin_20150101_000000.Log", 46, true},
        {"Quorin_.Log", 46, true},
        {"Quorin_20150301_000000.Log", 44, false},
        {"Quorin_20150101_000000.log", 46, false},
        {"Other_20150101_000000.Log", 46, false},
        {"Quorin_notes.txt", 46, false},
    };
    for (const Aged& f : files) {
        WriteFile(folder + "/" + f.name, "old\r\n");
        SetAgeInDays(folder + "/" + f.name, f.days);
    }
    SetAgeInDays(folder + "/Quorin_dir.Log", 46);

    // Built without a clock, construction itself runs the clean-up. Only names with this prefix
    // and the exact-case .Log ending are removed, and only if older than 45 days: 46 goes, 44
    // stays.
    CNorqEventLogger logger(m_docs);
    for (const Aged& f : files)
        EXPECT_EQ(fs::exists(folder + "/" + f.name), !f.deleted) << f.name;
    EXPECT_TRUE(fs::is_directory(folder + "/Quorin_dir.Log")) << "folders are never deleted";
}

TEST_F(EventLogger, CleanUpReadsStampsBeyondTheClockRangeWithoutWrapping)
{
    // A wrong clock or a copy can leave stamps past 2262, where nanoseconds
    // since 1970 no longer fit 64 bits; such a file is new, not old.
    const std::string folder = m_docs + "/Norq_Logs";
    fs::create_directories(folder);
    const std::string future = folder + "/Quorin_23000101_000000.Log";
    const std::string ancient = folder + "/Quorin_19011214_000000.Log";
    WriteFile(future, "from a wrong clock\r\n");
    WriteFile(ancient, "old\r\n");
    // One stamp lies beyond the 64-bit nanosecond range and must read as new. The other is the
    // earliest 32-bit second and must read as old.
    const struct timespec year2300[2] = {{10413792000, 0}, {10413792000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, future.c_str(), year2300, 0), 0);
    const struct timespec year1901[2] = {{-2147483647, 0}, {-2147483647, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ancient.c_str(), year1901, 0), 0);

    CNorqEventLogger logger(m_docs);
    EXPECT_TRUE(fs::exists(future));
    EXPECT_FALSE(fs::exists(ancient));
}

TEST_F(EventLogger, CleanUpSkipsAFolderWhosePatternReaches258Characters)
{
    // The pattern is <base>/Norq_Logs/Quorin_*.Log: 23 characters past the base.
    for (size_t patternLength : {257u, 258u}) {
        // The base is sized so base plus 23 gives exactly 257 or 258. At 257 the old file is
        // removed; at 258 clean-up skips the folder and the file stays.
        const std::string base = m_root + "/" + std::string(patternLength - 23 - m_root.size() - 1, 'p');
        ASSERT_EQ(base.size() + 23, patternLength);
        const std::string old = base + "/Norq_Logs/Quorin_20150101_000000.Log";
        fs::create_directories(base + "/Norq_Logs");
        WriteFile(old, "old\r\n");
        SetAgeInDays(old, 46);
        CNorqEventLogger logger(base);
        EXPECT_EQ(fs::exists(old), patternLength == 258) << "pattern length " << patternLength;
        // Cleared each round so the next base starts without a folder.
        fs::remove_all(base);
    }
}

TEST_F(EventLogger, LinesWaitUntilTheFolderCanBeMade)
{
    const std::string blocker = m_root + "/blocked";
    // A regular file where a parent folder must go makes folder creation fail. The line stays
    // queued, so WaitForWriter reports false.
    WriteFile(blocker, "a file where the folder should be");
    auto logger = Stopped(blocker + "/deeper/docs");
    logger->Log("T", "while blocked");
    EXPECT_FALSE(logger->WaitForWriter(kWait)) << "the writer cannot have written anything yet";
    EXPECT_FALSE(fs::exists(logger->FullPath()));

    // With the blocker gone, the next pass makes the folders and writes the held line before the
    // new one.
    fs::remove(blocker);
    logger->Log("T", "after");
    ASSERT_TRUE(logger->WaitForWriter(kWait));
    const std::string p = Prefix("20150305 07:04:09");
    EXPECT_EQ(ReadFile(logger->FullPath()), p + "T while blocked\r\n" + p + "T after\r\n");

    // Removed under a running logger, the folder is made again.
    fs::remove_all(blocker);
    logger->Log("T", "again");
    ASSERT_TRUE(logger->WaitForWriter(kWait));
    // The old file went with the tree, so the new file holds only the last line.
    EXPECT_EQ(ReadFile(logger->FullPath()), p + "T again\r\n");
}

TEST_F(EventLogger, DestroyingWritesEveryQueuedLineAndTheEndBanner)
{
    // 4 threads × 5000 lines. Destroying the logger must write all of them, in each thread's
    // order, before the end banner.
    constexpr int kThreads = 4;
    constexpr int kLines = 5000;
    auto logger = Stopped(m_docs);
    const std::string path = logger->FullPath();
    logger->LogSessionStarted("Quorin", "v3.0.0");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                logger->LogFormat("Worker", "%d %d", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    logger->LogSessionEnded("Quorin", "v3.0.0");
    logger.reset();

    const std::string content = ReadFile(path);
    const std::string rule = std::string(108, '_') + "\r\n";
    // Each rule is 110 bytes with its CRLF, so the file must end in 2 × 110 + 4 bytes of rules and
    // blank lines.
    EXPECT_EQ(content.substr(content.size() - 2 * rule.size() - 4), rule + rule + "\r\n\r\n");
    std::vector<int> next(kThreads, 0);
    bool ended = false;
    for (const std::string& line : SplitLines(content)) {
        if (line.find("Session ended at") != std::string::npos)
            ended = true;
        const size_t at = line.find("Worker ");
        if (at == std::string::npos)
            continue;
        EXPECT_FALSE(ended) << "a worker line after the end banner";
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "Worker %d %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

TEST_F(EventLogger, TwoRunsInOneSecondAppendWholeLinesToOneFile)
{
    constexpr int kLines = 3000;
    // Both loggers share one stopped clock and so one path. The earlier content must survive, so
    // opening appends rather than truncates.
    auto first = Stopped(m_docs);
    auto second = Stopped(m_docs);
    const std::string path = first->FullPath();
    ASSERT_EQ(second->FullPath(), path);
    fs::create_directories(first->LogFolder());
    WriteFile(path, "an earlier run\r\n");

    // The latch releases both threads together, making their writes overlap.
    std::latch go(2);
    auto run = [&](CNorqEventLogger* logger, const char* tag) {
        go.arrive_and_wait();
        for (int i = 0; i < kLines; ++i)
            logger->LogFormat(tag, "line %d of a run", i);
    };
    std::thread a(run, first.get(), "First");
    std::thread b(run, second.get(), "Second");
    a.join();
    b.join();
    first.reset();
    second.reset();

    const std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "an earlier run") << "the file is never truncated";
    int firstNext = 0, secondNext = 0;
    for (size_t k = 1; k < lines.size(); ++k) {
        char tag[16] = {};
        int i = -1;
        char tail[16] = {};
        const size_t at = lines[k].find(":  20150305 07:04:09:  ");
        ASSERT_NE(at, std::string::npos) << lines[k];
        // The timestamp text searched for is 23 characters, so parsing starts at the tag. Each
        // line must hold a whole tag, number and "run", with each logger's numbers in order.
        ASSERT_EQ(std::sscanf(lines[k].c_str() + at + 23, "%15s line %d of a %15s", tag, &i, tail), 3) << lines[k];
        EXPECT_STREQ(tail, "run") << lines[k];
        int& next = std::string(tag) == "First" ? firstNext : secondNext;
        EXPECT_EQ(i, next++) << lines[k];
    }
    EXPECT_EQ(firstNext, kLines);
    EXPECT_EQ(secondNext, kLines);
}

TEST_F(EventLogger, InstanceWaitsForADocumentsFolder)
{
    const std::string blocker = m_root + "/blocker";
    WriteFile(blocker, "x");
    // A file standing in the documents path makes GetInstance fail and leave g_eventLogger null.
    // The next call tries again.
    setenv("XDG_DOCUMENTS_DIR", (blocker + "/docs").c_str(), 1);
    EXPECT_EQ(CNorqEventLogger::GetInstance(), nullptr);
    EXPECT_EQ(g_eventLogger, nullptr);

    setenv("XDG_DOCUMENTS_DIR", m_docs.c_str(), 1);
    CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
    ASSERT_NE(logger, nullptr) << "tried again on the next call";
    EXPECT_EQ(logger->LogFolder(), m_docs + "/Norq_Logs");

    // LogEvent formats and writes through the singleton.
    LogEvent("CTest::Run", "value %d", 5);
    ASSERT_TRUE(logger->WaitForWriter(kWait));
    const std::string content = ReadFile(logger->FullPath());
    EXPECT_NE(content.find(":  CTest::Run value 5\r\n"), std::string::npos) << content;
}

TEST_F(EventLogger, ManyThreadsGetOneInstance)
{
    constexpr int kThreads = 16;
    // All 16 threads are released at once and must get the same instance, which is also
    // g_eventLogger.
    std::latch go(kThreads);
    std::vector<CNorqEventLogger*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            go.arrive_and_wait();
            seen[t] = CNorqEventLogger::GetInstance();
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (CNorqEventLogger* logger : seen)
        EXPECT_EQ(logger, seen[0]);
    EXPECT_EQ(g_eventLogger, seen[0]);
}

TEST_F(EventLogger, NoInstanceAfterShutdown)
{
    CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
    ASSERT_NE(logger, nullptr);
    LogEvent("T", "before shutdown");
    const std::string path = logger->FullPath();
    // Shutdown writes what was already logged, clears g_eventLogger and blocks any later instance.
    // LogEvent then writes nothing.
    CNorqEventLogger::Shutdown();

    EXPECT_EQ(g_eventLogger, nullptr);
    EXPECT_EQ(CNorqEventLogger::GetInstance(), nullptr);
    EXPECT_EQ(CNorqEventLogger::GetInstance(), nullptr) << "never made again";
    LogEvent("T", "after shutdown");
    const std::string content = ReadFile(path);
    EXPECT_NE(content.find("T before shutdown"), std::string::npos);
    EXPECT_EQ(content.find("after shutdown"), std::string::npos);

    // Deleting the instance directly ends it for good as well.
    CNorqEventLogger::RearmForTests();
    // Deleting the instance directly also clears the global and blocks a new one.
    delete CNorqEventLogger::GetInstance();
    EXPECT_EQ(g_eventLogger, nullptr);
    EXPECT_EQ(CNorqEventLogger::GetInstance(), nullptr);
}

// The link's threads log through the function they were given while the
// program shuts the logger down: nothing may be freed under them (ASan and
// TSan runs check it), and what came before the shutdown is in the file.
TEST_F(EventLogger, LinkThreadsLogWhileTheLoggerShutsDown)
{
    CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
    ASSERT_NE(logger, nullptr);
    const std::string path = logger->FullPath();
    constexpr int kThreads = 3;
    std::latch started(kThreads);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread logs through a DecodeState whose log function is LogEventText. It counts
            // down only after its first line, so Shutdown starts with every first line logged. The
            // threads keep logging through the shutdown until `stop` is set afterwards.
            DecodeState state;
            state.log = LogEventText;
            DecodeLog(state, "Link", "first from " + std::to_string(t));
            started.count_down();
            while (!stop.load())
                DecodeLog(state, "Link", "more");
        });
    started.wait();
    CNorqEventLogger::Shutdown();
    stop = true;
    for (auto& thread : threads)
        thread.join();

    const std::string content = ReadFile(path);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_NE(content.find("Link first from " + std::to_string(t)), std::string::npos) << t;
}

} // namespace
