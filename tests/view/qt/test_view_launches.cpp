// The Help launches and the settings files from the view's commands: the
// launch threads' boxes reach the UI thread through the poster, and the
// settings go out to a file and come back.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/MenuCommands.h"
#include "app/SettingsNames.h"
#include "view/qt/ColorStatic.h"
#include "platform/MemoryProfileStore.h"
#include "platform/SettingsFile.h"
#include "platform/qt/QtShellLauncher.h"
#include "tests/view/qt/ViewFixture.h"

namespace {

// Runs in a folder of its own and comes back to the one it left.
class InFolder {
public:
    // The folder in use is saved before changing to the new one, so the destructor can return to
    // it.
    explicit InFolder(const std::string& folder) : m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // Restoring in the destructor brings the folder back even when an assertion leaves the test
    // early.
    ~InFolder() { std::filesystem::current_path(m_before); }

private:
    std::filesystem::path m_before;
};

class ViewLaunches : public QuorinViewTest {
protected:
    // Returns the whole event log, or an empty string when there is no logger or its writer does
    // not catch up within 5 s.
    std::string LogText()
    {
        CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
        if (logger == nullptr || !logger->WaitForWriter(5000))
            return {};
        std::ifstream file(logger->FullPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool WaitForPrompts(size_t count)
    {
        // Launch threads post their boxes to the UI thread, so this pumps events for up to 30 s
        // until the prompter has recorded count boxes.
        return QTest::qWaitFor([&] { return m_prompter.Prompts().size() >= count; }, 30000);
    }
    std::string Folder() const { return m_documents.path().toStdString(); }
};

}  // namespace

TEST_F(ViewLaunches, WithoutTheManualItsBoxAndLogLineComeFromTheRealShell)
{
    ViewServices services;
    // The real Qt shell launcher is used here instead of a scripted one, so the box and log line
    // come from a real launch attempt.
    services.shell = std::make_shared<CQtShellLauncher>();
    CQuorinView& view = Open(800, 600, std::move(services));
    const size_t before = m_prompter.Prompts().size();
    const std::string empty = Folder() + "/empty";
    std::filesystem::create_directory(empty);
    {
        // The command runs from an empty folder, where the manual page cannot be found. The old
        // folder is restored before the wait below.
        const InFolder here(empty);
        view.OnCommand(menu::kManual);
    }
    // The box comes from the launch thread, so the test waits until one box has arrived beyond
    // those shown before the command.
    ASSERT_TRUE(WaitForPrompts(before + 1));
    const auto prompt = m_prompter.Prompts().back();
    EXPECT_EQ(prompt.text, "The Quorin Manual page was not found.\n");
    EXPECT_EQ(prompt.caption, "Open Quorin Manual Error");
    EXPECT_EQ(prompt.type, uint32_t(kMbOk | kMbIconWarning));
    EXPECT_NE(LogText().find("CQuorinView::IeManThread"), std::string::npos);
    EXPECT_NE(LogText().find("Error launching the Quorin Manual page: The Quorin Manual page was not found."),
              std::string::npos);
}

TEST_F(ViewLaunches, TheRemoteSupportThreadGoesOnWhenTheViewIsGone)
{
    auto shell = std::make_shared<CScriptedShellLauncher>();
    // The first document the support thread opens fails with file-not-found. The next one it opens
    // is the download page.
    shell->QueueDocumentResult(kShellFileNotFound);
    ViewServices services;
    services.shell = shell;
    Open(800, 600, std::move(services)).OnCommand(menu::kQuickSupport);
    // The view is destroyed right after the command, while its thread is still running.
    m_view.reset();
    // Its first box never shows; it opens the download page all the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->Documents().size() == 2; }, 30000));
    EXPECT_EQ(shell->Documents()[1], std::string(kNorqWebHost) + kQuickSupportPath);
}

TEST_F(ViewLaunches, SettingsGoOutToAFileAndComeBack)
{
    // The in-memory keys stand in for the registry, so saves and reads stay within the test.
    CMemorySettingsKeys keys;
    m_app.SetRegistryKey(keys, kCompanyKey);
    m_app.LoadSettings();
    ASSERT_TRUE(m_app.SaveSettings());
    CScriptedFileChooser chooser;
    ViewServices services;
    services.fileChooser = &chooser;
    CQuorinView& view = Open(800, 600, std::move(services));
    const size_t boxes = m_prompter.Prompts().size();
    const auto here = std::filesystem::current_path();
    const std::string file = Folder() + "/clinic.Quorin";
    const int32_t port = m_app.m_config.portNum;

    chooser.QueueAnswer(file);
    view.OnCommand(menu::kExportSettings);
    ASSERT_TRUE(std::filesystem::exists(file));
    // The stored and in-force ports both become port + 5, so only a successful import can bring
    // back the exported value.
    m_app.m_storedConfig.portNum = port + 5;
    ASSERT_TRUE(m_app.SaveSettings());
    m_app.m_config.portNum = port + 5;

    // No answer is queued, so the chooser cancels and nothing may change.
    view.OnCommand(menu::kImportSettings);  // cancelled
    EXPECT_EQ(m_app.m_config.portNum, port + 5);
    chooser.QueueAnswer(file);
    view.OnCommand(menu::kImportSettings);
    EXPECT_EQ(m_app.m_config.portNum, port);
    EXPECT_EQ(m_app.m_storedConfig.portNum, port);
    EXPECT_EQ(keys.Key(SettingsScope::User, kProgramKey)->GetProfileInt("Defaults\\Values", "PortNum", 99),
              uint32_t(port));
    EXPECT_EQ(m_prompter.Prompts().size(), boxes);
    EXPECT_EQ(std::filesystem::current_path(), here);

    // The second choice starts where the first one was.
    const auto requests = chooser.Requests();
    // The three requests are the export, the cancelled import and the completed import.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].request.defaultSuffix, "Quorin");
    EXPECT_EQ(requests[0].request.types.front().pattern, "*.Quorin");
    EXPECT_EQ(requests[2].request.startFolder, Folder());
}

// Imported limits are in force at once: their boxes show them and the
// alarm follows them before any new value comes.
TEST_F(ViewLaunches, ImportedLimitsAreShownAndAlarmAtOnce)
{
    CMemorySettingsKeys keys;
    m_app.SetRegistryKey(keys, kCompanyKey);
    m_app.LoadSettings();
    // The heart-rate high limit is set the same way for every species, with a low limit of 20, and
    // alarms are switched on.
    auto setHeartRateHigh = [](RemoteConfiguration& config, uint16_t high) {
        for (auto& limits : config.alarmLimits)
            limits[kParamHeartRate] = AlarmLimit{high, 20, 1, 1};
        config.alarms = 1;
    };
    setHeartRateHigh(m_app.m_storedConfig, 200);
    ASSERT_TRUE(m_app.SaveSettings());
    // In force before the import: a high limit of 300.
    setHeartRateHigh(m_app.m_config, 300);
    CScriptedFileChooser chooser;
    ViewServices services;
    services.fileChooser = &chooser;
    CQuorinView& view = Open(1200, 700, std::move(services));
    const std::string file = Folder() + "/limits.Quorin";
    chooser.QueueAnswer(file);
    view.OnCommand(menu::kExportSettings);
    ASSERT_TRUE(std::filesystem::exists(file));

    // The stored limit is raised to 300, so the only source of 200 is the file.
    setHeartRateHigh(m_app.m_storedConfig, 300);
    ASSERT_TRUE(m_app.SaveSettings());
    // A rate of 250 below it.
    view.m_connection.connected = 1;
    view.m_connection.live = 1;
    g_liveData.featureBits = kFeatureEcg;
    g_liveData.numerics[kParamHeartRate] = 250;
    view.OnDefaultComMsg(DefaultComWParam(kComNewData, kNewDataMessages), 0);
    CColorStatic* high = view.LimitBox(2 * kParamHeartRate);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->text().toStdString(), "300");
    EXPECT_NE(high->GetBkColor(), kAlarmedBack);
    EXPECT_FALSE(view.AlarmTonePlaying());

    chooser.QueueAnswer(file);
    view.OnCommand(menu::kImportSettings);
    EXPECT_EQ(m_app.m_config.alarmLimits[0][kParamHeartRate].high, 200);
    // The box updates and alarms as part of the import, with no new data message in between.
    EXPECT_EQ(high->text().toStdString(), "200") << "the box shows the limit in force";
    EXPECT_EQ(high->GetBkColor(), kAlarmedBack) << "250 is above it";
}

// A species change puts that species' limits in force at once: the alarm
// follows them before the remote sends any new value.
TEST_F(ViewLaunches, ASpeciesChangeEvaluatesTheAlarmsAtOnce)
{
    for (int s = 0; s < kSpeciesCount; ++s)
        m_app.m_config.alarmLimits[s][kParamHeartRate] = AlarmLimit{s == 1 ? 200 : 300, 20, 1, 1};
    m_app.m_config.alarms = 1;
    CQuorinView& view = Open(1200, 700, ViewServices{});
    view.SetDisplayMode(0);
    view.m_connection.connected = 1;
    view.m_connection.live = 1;
    g_liveData.featureBits = kFeatureEcg;
    g_liveData.numerics[kParamHeartRate] = 250;
    view.OnDefaultComMsg(DefaultComWParam(kComNewData, kNewDataMessages), 0);
    CColorStatic* high = view.LimitBox(2 * kParamHeartRate);
    ASSERT_NE(high, nullptr);
    EXPECT_NE(high->GetBkColor(), kAlarmedBack) << "250 is below the canine 300";

    // Display mode 1 selects species 1, whose limit of 200 is below the current rate of 250.
    view.SetDisplayMode(1);
    EXPECT_EQ(high->text().toStdString(), "200");
    EXPECT_EQ(high->GetBkColor(), kAlarmedBack) << "250 is above the feline 200, with no new value";
}

// An import that keeps values the file lacks names them; one that cannot
// be saved says so, not that the file could not be read.
TEST_F(ViewLaunches, AnImportNamesWhatItKeptAndSaysWhenItCouldNotBeSaved)
{
    CMemorySettingsKeys keys;
    m_app.SetRegistryKey(keys, kCompanyKey);
    m_app.LoadSettings();
    ASSERT_TRUE(m_app.SaveSettings());
    CScriptedFileChooser chooser;
    ViewServices services;
    services.fileChooser = &chooser;
    CQuorinView& view = Open(800, 600, std::move(services));
    const auto store = keys.Key(SettingsScope::User, kProgramKey);
    // A copy of the store with Species removed and PortNum set to 6, written out as an older
    // settings file.
    auto older = store->ReadAll();
    older.erase(MapSectionName(kSectionValues) + "/Species");
    older[MapSectionName(kSectionValues) + "/PortNum"] = "6";
    std::string text;
    ASSERT_TRUE(SettingsText(older, text));
    const std::string file = Folder() + "/older.Quorin";
    std::ofstream(file) << text;

    // A read-only store makes the import's save fail, so the box must name the save and the port
    // in force stays 0.
    store->SetReadOnly(true);
    chooser.QueueAnswer(file);
    view.OnCommand(menu::kImportSettings);
    ASSERT_FALSE(m_prompter.Prompts().empty());
    EXPECT_EQ(m_prompter.Prompts().back().text.rfind("The settings could not be saved: ", 0), 0u)
        << m_prompter.Prompts().back().text;
    EXPECT_EQ(m_app.m_config.portNum, 0);

    store->SetReadOnly(false);
    chooser.QueueAnswer(file);
    view.OnCommand(menu::kImportSettings);
    EXPECT_EQ(m_prompter.Prompts().back().caption, "Import Settings");
    EXPECT_NE(m_prompter.Prompts().back().text.find("kept as they were: [Defaults\\Values] Species."),
              std::string::npos)
        << m_prompter.Prompts().back().text;
    EXPECT_EQ(m_app.m_config.portNum, 6);

    // A file of one value: the box names a few kept, the log all.
    ASSERT_TRUE(SettingsText({{MapSectionName(kSectionValues) + "/PortNum", "7"}}, text));
    std::ofstream(file, std::ios::trunc) << text;
    chooser.QueueAnswer(file);
    view.OnCommand(menu::kImportSettings);
    const std::string box = m_prompter.Prompts().back().text;
    EXPECT_NE(box.find(" more (listed in the log)."), std::string::npos) << box;
    EXPECT_LT(box.size(), 1000u);
    // The log writes each backslash in the section names twice, hence four in the C++ literal.
    EXPECT_NE(LogText().find("kept as they were: [Defaults\\\\Values] CO2 Save, "), std::string::npos);
    EXPECT_NE(LogText().find(", [Defaults\\\\Alarms\\\\Other] Gain."), std::string::npos) << "the last one";
    EXPECT_EQ(m_app.m_config.portNum, 7);
}

TEST_F(ViewLaunches, AFailedExportOrImportSaysSoAndChangesNothing)
{
    CMemorySettingsKeys keys;
    m_app.SetRegistryKey(keys, kCompanyKey);
    m_app.LoadSettings();
    ASSERT_TRUE(m_app.SaveSettings());
    CScriptedFileChooser chooser;
    ViewServices services;
    services.fileChooser = &chooser;
    CQuorinView& view = Open(800, 600, std::move(services));
    const std::string garbage = Folder() + "/garbage.Quorin";
    // Contents that cannot be read as settings, used as the failing import source.
    std::ofstream(garbage) << "\x01\x02 not settings\n[x\n";
    const struct {
        uint32_t command;
        std::string file;
        const char* caption;
        std::string log;
    } cases[] = {
        {menu::kExportSettings, Folder() + "/no-such-folder/out.Quorin", "Export Settings Error",
         "CQuorinView::OnExportSettings"},
        {menu::kImportSettings, garbage, "Import Settings Error", "CQuorinView::OnImportSettings"},
        {menu::kImportSettings, Folder() + "/missing.Quorin", "Import Settings Error",
         "The settings could not be imported from " + Folder() + "/missing.Quorin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto stored = keys.Key(SettingsScope::User, kProgramKey)->ReadAll();
        // 77 is in force but not stored, so any import or reload would change it; it must stay 77
        // after each failure.
        m_app.m_config.portNum = 77;  // in force, not stored: an import would replace it
        chooser.QueueAnswer(c.file);
        const size_t before = m_prompter.Prompts().size();
        view.OnCommand(c.command);
        // Each failure gives exactly one box, which names the file, and one log line.
        ASSERT_EQ(m_prompter.Prompts().size(), before + 1);
        EXPECT_EQ(m_prompter.Prompts().back().caption, c.caption);
        EXPECT_NE(m_prompter.Prompts().back().text.find(c.file), std::string::npos);
        EXPECT_NE(LogText().find(c.log), std::string::npos);
        EXPECT_EQ(m_app.m_config.portNum, 77);
        // The key store must read back exactly as it did before the command.
        EXPECT_EQ(keys.Key(SettingsScope::User, kProgramKey)->ReadAll(), stored);
    }
    // The failed export did not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/no-such-folder"));
}
