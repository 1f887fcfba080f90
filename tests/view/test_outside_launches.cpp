// The Help commands' launches on a scripted host: what is opened, which box
// and which log line a failure gives, and which support address is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "app/NorqEventLogger.h"
#include "view/OutsideLaunches.h"

namespace {

// One recorded ShowBox call, so tests can check its text, caption and whether it waits to be
// closed.
struct Box {
    std::string text;
    std::string caption;
    bool wait;
};

// Open records each target and returns the next scripted result. When the script runs out it
// returns 42, which the launch threads treat as started (no box is shown).
class ScriptedHost : public ILaunchHost {
public:
    int Open(const std::string& target) override
    {
        opened.push_back(target);
        if (results.empty())
            return 42;
        const int result = results.front();
        results.pop_front();
        return result;
    }
    void ShowBox(const std::string& text, const std::string& caption, bool wait) override
    {
        boxes.push_back({text, caption, wait});
    }
    std::deque<int> results;
    std::vector<std::string> opened;
    std::vector<Box> boxes;
};

class OutsideLaunches : public ::testing::Test {
protected:
    // mkdtemp fills the XXXXXX in place, giving each test its own folder. XDG_DOCUMENTS_DIR points
    // there so the threads look for their files in it, and the logger is rearmed before and after
    // each test.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-launch-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        setenv("XDG_DOCUMENTS_DIR", m_folder.c_str(), 1);
        CNorqEventLogger::RearmForTests();
    }
    void TearDown() override
    {
        CNorqEventLogger::RearmForTests();
        std::filesystem::remove_all(m_folder);
    }
    // What was logged since the last call.
    std::string NewLog()
    {
        // Returns only the text added since the last call, by remembering how much of the log file
        // it has already read. std::min keeps substr in range if the file is shorter than that. It
        // returns empty when there is no logger or the writer does not finish within the wait.
        CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
        if (logger == nullptr || !logger->WaitForWriter(5000))
            return {};
        std::ifstream file(logger->FullPath());
        std::stringstream text;
        text << file.rdbuf();
        const std::string all = text.str();
        const std::string fresh = all.substr(std::min(m_logSeen, all.size()));
        m_logSeen = all.size();
        return fresh;
    }
    // Writes the Support_URL.txt file that IeNorqThread reads for an alternate support address.
    void WriteSupportUrl(const std::string& text) { std::ofstream(m_folder + "/Support_URL.txt") << text; }

    std::string m_folder;
    size_t m_logSeen = 0;
};

}  // namespace

TEST_F(OutsideLaunches, EachFailedLaunchShowsItsTextCaptionAndLogLine)
{
    using Thread = int (*)(const std::string&, ILaunchHost&);
    const struct {
        Thread thread;
        int result;
        const char* file;
        const char* text;
        const char* caption;
        const char* log;
    } cases[] = {
        {LaunchThreads::IeManThread, 2, "/Quorin Manual.htm", "The Quorin Manual page was not found.\n",
         "Open Quorin Manual Error", "Error launching the Quorin Manual page: "},
        {LaunchThreads::IeManThread, 11, "/Quorin Manual.htm",
         "An unkown error occurred when trying to open the Quorin Manual page.\n", "Open Quorin Manual Error",
         "Error launching the Quorin Manual page: "},
        {LaunchThreads::IeGuidelinesThread, 3, "/MonitoringGuidelines.htm",
         "The specified path for Monitoring Guidelines was not found.\n", "Open Monitoring Guidelines Error",
         "Error launching the Monitoring Guidelines file: "},
        {LaunchThreads::IeGuidelinesThread, 26, "/MonitoringGuidelines.htm",
         "A sharing violation occurred when trying to open the Monitoring Guidelines file.\n",
         "Open Monitoring Guidelines Error", "Error launching the Monitoring Guidelines file: "},
        {LaunchThreads::IeNorqThread, 5, "https://", "The operating system denied access to the Norq Support website.\n",
         "Open Norq Support Website Error", "Error launching the Norq Support website: "},
        {LaunchThreads::IeNorqThread, 0, "https://", "The operating system is out of memory or resources.\n",
         "Open Norq Support Website Error", "Error launching the Norq Support website: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedHost host;
        host.results = {c.result};
        // Every thread returns 1 even when the launch fails.
        EXPECT_EQ(c.thread(m_folder, host), 1);
        ASSERT_EQ(host.opened.size(), 1u);
        if (c.file[0] == '/')
            EXPECT_EQ(host.opened[0], m_folder + c.file);
        else
            EXPECT_EQ(host.opened[0], std::string(kNorqWebHost) + kSupportPath);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.text);
        EXPECT_EQ(host.boxes[0].caption, c.caption);
        EXPECT_NE(NewLog().find(std::string(c.log) + c.text), std::string::npos);
    }
    // With no script the host returns 42, and the manual thread then shows no box.
    ScriptedHost started;
    LaunchThreads::IeManThread(m_folder, started);
    EXPECT_TRUE(started.boxes.empty());
}

TEST_F(OutsideLaunches, TheRemoteSupportProgramFallsBackToTheDownloadPage)
{
    const std::string download = std::string(kNorqWebHost) + kQuickSupportPath;
    // 42 first means the program started: no box. 0 fails without a fallback. 2 and 11 fall back
    // to the download page, where 42 adds no box and 31 adds a second one.
    const struct {
        std::deque<int> results;
        std::vector<std::string> texts;
    } cases[] = {
        {{42}, {}},
        {{0}, {"The operating system is out of memory or resources.\n"}},
        {{2, 42}, {"The TeamViewer QuickSupport file was not found.\n\nNext, trying the Norq website..."}},
        {{11, 31},
         {"The TeamViewer QuickSupport file is invalid (non-Microsoft Win32 .exe or error in .exe image).\n\nNext, "
          "trying the Norq website...",
          "An unkown error occurred when trying to start the TeamViewer QuickSupport program.\n"}},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        host.results = c.results;
        LaunchThreads::QuickSupportThread(m_folder, host);
        // Open is called once per scripted result, so two results prove the fallback was tried.
        ASSERT_EQ(host.opened.size(), c.results.size());
        EXPECT_EQ(host.opened[0], m_folder + "/TeamViewerQS.exe");
        if (host.opened.size() > 1) {
            EXPECT_EQ(host.opened[1], download);
        }
        ASSERT_EQ(host.boxes.size(), c.texts.size());
        const std::string log = NewLog();
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(host.boxes[i].text, c.texts[i]);
            EXPECT_EQ(host.boxes[i].caption, "Launch TeamViewer Error");
            // One line in the log: the breaks within show as "\n", a final one ends the line.
            std::string logged = c.texts[i];
            // Each inner newline becomes the two characters backslash and n; a final newline is
            // left alone. at += 2 steps past the inserted pair. For example, "found.\n\nNext"
            // becomes "found.\\n\\nNext".
            for (size_t at = 0; (at = logged.find('\n', at)) != std::string::npos && at + 1 < logged.size(); at += 2)
                logged.replace(at, 1, "\\n");
            EXPECT_NE(log.find("Error launching TeamViewer: " + logged), std::string::npos);
        }
        // The download page waits until the first box is closed.
        if (c.results.size() == 2) {
            // The first box must be modal here, so the download page opens only after it is
            // dismissed.
            EXPECT_TRUE(host.boxes[0].wait);
        }
    }
}

TEST_F(OutsideLaunches, OnlyAWebAddressFromTheSupportFileIsOpened)
{
    const std::string builtIn = std::string(kNorqWebHost) + kSupportPath;
    // 18 characters of prefix plus 250 letters make 268, so only the first 199 are expected to be
    // opened.
    const std::string longWord = "https://x.example/" + std::string(250, 'a');
    // Only an http or https address in any letter case is taken: the first word after leading
    // blanks, cut to 199 characters. A file: URL, a program path or an empty file falls back to
    // the built-in address.
    const struct {
        const char* name;
        std::optional<std::string> file;
        std::string opened;
        const char* failureLog;
    } cases[] = {
        {"no file", std::nullopt, builtIn, "Error launching the Norq Support website: "},
        {"first word", "  https://help.example/quorin see also this\nline", "https://help.example/quorin",
         "Error launching the alternate Norq Support website: "},
        {"any case", "HTTP://Help.example", "HTTP://Help.example", "Error launching the alternate Norq"},
        {"cut at 199", longWord, longWord.substr(0, 199), "Error launching the alternate Norq"},
        {"a local file", "file:///bin/sh", builtIn, "Error launching the Norq Support website: "},
        {"a program", "/usr/bin/xterm -e sh", builtIn, "Error launching the Norq Support website: "},
        {"empty", "", builtIn, "Error launching the Norq Support website: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps one case's file from reaching the next case.
        std::filesystem::remove(m_folder + "/Support_URL.txt");
        if (c.file)
            WriteSupportUrl(*c.file);
        ScriptedHost host;
        // Result 31 makes every launch fail, so the failure log line shows which address was
        // tried.
        host.results = {31};
        LaunchThreads::IeNorqThread(m_folder, host);
        ASSERT_EQ(host.opened.size(), 1u);
        EXPECT_EQ(host.opened[0], c.opened);
        const std::string log = NewLog();
        EXPECT_NE(log.find(c.failureLog), std::string::npos);
        // The "names no web address" line is expected exactly when a file exists but the built-in
        // address was opened.
        EXPECT_EQ(log.find("names no web address") != std::string::npos, c.file && c.opened == builtIn);
    }
}
