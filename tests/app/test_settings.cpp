/*
 * Tests how the app core loads, corrects, saves, exports and imports its settings record, using an
 * in-memory store that each test fills with Put and starts with StartUp. The core keeps several
 * copies of a RemoteConfiguration: the factory values, the stored copy that saves write out, the
 * working copy and a confirmed copy. Load replaces out-of-range or unusable stored text with a
 * corrected value, and for set-up values and alarm limits it also writes a log line; the start-up
 * save then writes the corrected value back. The helpers above the tests build the store keys that
 * a full save is expected to leave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "AppTestSupport.h"
#include "app/NorqEventLogger.h"
#include "app/SettingsTable.h"
#include "link/LiveData.h"
#include "platform/Event.h"

namespace {

// Builds a store key as the mapped section name, a slash and the value name, e.g.
// Path("Defaults\\Values", "Species") gives MapSectionName of the section followed by "/Species".
std::string Path(const std::string& section, const std::string& name)
{
    return MapSectionName(section) + "/" + name;
}

// Every value the start-up save must leave in the store.
std::set<std::string> SavedValuePaths(bool withRecordPath)
{
    // Collects the exact key set, so the comparison in the first-run test catches both missing and
    // extra keys.
    std::set<std::string> paths;
    for (const char* name : {"CO2 Save", "Auto Save", "Save All BP Measurements", "Single Instance", "HR from SPO2",
             "BP Notify Tone", "Respiration Tone", "PortNum", "EcgSweep", "CO2Sweep", "Species", "CO2Scale",
             "Heart Rates above 400", "Notch", "Bandwidth", "R-Marker", "QRS Tone", "Grid", "Show SpO2", "Show Resp",
             "Alarm Tones", "Alarms", "Reviewer", "Show O2", "Auto AVImark", "WinBluetooth", "TwoPageReport",
             "RecordMode", "AutoTrend", "EventCapture", "AlarmSnooze", "DefaultWtUnit", "Show Desflurane",
             "Show Enflurane", "Show Halothane", "Show N2O", "O2 Environment", "Primary Agent", "Secondary Agent",
             "Check For Updates", "Sound Profile", "Recent Pointer", "Max ECG Waveforms"})
        paths.insert(Path("Defaults\\Values", name));
    // RecordPath is only expected when the caller asks for it; the first-run test passes true.
    if (withRecordPath)
        paths.insert(Path("Defaults\\Values", "RecordPath"));
    for (const char* name : {"Temp", "Halothane", "Enflurane", "Isoflurane", "Sevoflurane", "Desflurane", "CO2", "O2", "N2O"})
        paths.insert(Path("Defaults\\Units", name));
    // Each of the four species gets one cuff size, one gain and four entries (High, Low and their
    // enables) per alarm parameter.
    for (const char* species : {"Canine", "Feline", "Equine", "Other"}) {
        paths.insert(Path(std::string("Defaults\\BP\\") + species, "Cuff Size"));
        paths.insert(Path(std::string("Defaults\\Alarms\\") + species, "Gain"));
        for (const char* parameter : kAlarmParameterNames)
            for (const char* value : {"High", "Low", "High Enable", "Low Enable"})
                paths.insert(Path(std::string("Defaults\\Alarms\\") + species + "\\" + parameter, value));
    }
    paths.insert(Path("Defaults\\BP\\Settings", "Interval"));
    paths.insert(Path("Defaults\\BP\\Settings", "Initial Pressure"));
    // Recent0 to Recent24: 25 entries, one per recent slot, so index 24 is the last slot.
    for (int i = 0; i < 25; ++i)
        paths.insert(Path("Defaults\\Values", "Recent" + std::to_string(i)));
    return paths;
}

// Drops the values and keeps only the keys, for tests that check which entries exist rather than
// what they hold.
std::set<std::string> KeysOf(const IProfileStore::Values& values)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : values)
        keys.insert(key);
    return keys;
}

} // namespace

// Zip walks the record member by member and hands the callback matching members of both arguments;
// passing the same record twice just visits each member.
TEST(RemoteConfigurationRecord, HasItsMembersAndCopiesShareNothing)
{
    RemoteConfiguration config;
    int integers = 0, strings = 0;
    // The if constexpr split counts each std::string member as a string and every other member
    // type as an integer, so 452 and 35 are the totals of the whole record.
    RemoteConfiguration::Zip(config, config, [&](const auto& member, const auto&) {
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>)
            ++strings;
        else
            ++integers;
    });
    EXPECT_EQ(integers, 452);
    EXPECT_EQ(strings, 35);

    config.clinic = "North Clinic";
    config.alarmLimits[2][5].high = 160;
    config.recent[24] = "last";
    RemoteConfiguration copy = config;
    EXPECT_EQ(copy, config);
    // Changing the copy's text and limit must leave the original at "North Clinic" and 160, which
    // shows the copy owns its own strings and arrays.
    copy.clinic[0] = 'S';
    copy.alarmLimits[2][5].high = 1;
    EXPECT_EQ(config.clinic, "North Clinic");
    EXPECT_EQ(config.alarmLimits[2][5].high, 160);
    // Copy assignment is checked on its own, apart from copy construction.
    RemoteConfiguration assigned;
    assigned = config;
    EXPECT_EQ(assigned, config);
}

TEST(Settings, FirstRunOnAnEmptyStoreGivesFactoryValuesAndSavesEveryValue)
{
    AppOnMemoryStore t;
    t.StartUp();
    CQuorinAppCore& app = t.app;

    // On an empty store every copy must equal the factory record after start-up.
    EXPECT_EQ(app.m_storedConfig, app.m_factoryConfig);
    EXPECT_EQ(app.m_config, app.m_factoryConfig);
    EXPECT_EQ(app.m_confirmedConfig, app.m_factoryConfig);
    // With no usable RecordPath, the record folder falls back to the episode folder, and the
    // factory recordPath holds that same folder.
    EXPECT_EQ(app.RecordFolder(), app.EpisodeFolder());
    EXPECT_EQ(app.m_config.recordPath, app.EpisodeFolder());

    EXPECT_EQ(KeysOf(t.Store()->ReadAll()), SavedValuePaths(true))
        << "every saved value, and nothing else (no practice texts, no probe uses, no empty hospital)";
    // What is stored reads back as the factory value.
    EXPECT_EQ(t.Store()->ReadValue(Path("Defaults\\Values", "EventCapture")), "300");
    // Species index 1 is Feline and parameter 0 is HR, so this is the stored text of limit(1,
    // 0).high, 200.
    EXPECT_EQ(t.Store()->ReadValue(Path("Defaults\\Alarms\\Feline\\HR", "High")), "200");
}

TEST(Settings, FactoryTablesHoldTheDocumentedValues)
{
    AppOnMemoryStore t;
    t.app.SetDefaultSettings();
    const RemoteConfiguration& f = t.app.m_factoryConfig;

    // Returns one limit as {high, low, highEnable, lowEnable}; species indices run Canine, Feline,
    // Equine, Other, as in the key list above.
    auto limit = [&](int species, int parameter) {
        const AlarmLimit& l = f.alarmLimits[species][parameter];
        return std::vector<int32_t>{l.high, l.low, l.highEnable, l.lowEnable};
    };
    EXPECT_EQ(limit(0, 0), (std::vector<int32_t>{140, 80, 1, 1}));
    EXPECT_EQ(limit(1, 0), (std::vector<int32_t>{200, 100, 1, 1}));
    EXPECT_EQ(limit(2, 0), (std::vector<int32_t>{160, 40, 1, 1}));
    EXPECT_EQ(limit(3, 0), (std::vector<int32_t>{240, 40, 1, 1}));
    EXPECT_EQ(limit(3, 1), (std::vector<int32_t>{1030, 950, 1, 1}));
    // Feline SpO2 is a case where the high alarm is off (0) and the low alarm is on.
    EXPECT_EQ(limit(1, 3), (std::vector<int32_t>{100, 92, 0, 1}));
    // Equine Apnea, by contrast, has its high alarm on and its low alarm off, with a low of 0.
    EXPECT_EQ(limit(2, 4), (std::vector<int32_t>{20, 0, 1, 0}));
    EXPECT_EQ(limit(1, 5), (std::vector<int32_t>{170, 120, 1, 1}));
    EXPECT_EQ(limit(0, 6), (std::vector<int32_t>{110, 55, 1, 1}));
    EXPECT_EQ(limit(2, 7), (std::vector<int32_t>{120, 60, 1, 1}));
    EXPECT_EQ(limit(0, 8), (std::vector<int32_t>{10, 3, 1, 0}));
    EXPECT_EQ(limit(1, 9), (std::vector<int32_t>{999, 210, 1, 1}));
    EXPECT_EQ(limit(2, 11), (std::vector<int32_t>{53, 39, 1, 1}));
    EXPECT_EQ(limit(3, 12), (std::vector<int32_t>{999, 180, 1, 1}));
    EXPECT_EQ(limit(0, 16), (std::vector<int32_t>{50, 10, 1, 1}));
    EXPECT_EQ(limit(1, 17), (std::vector<int32_t>{80, 10, 1, 1}));
    EXPECT_EQ(limit(2, 23), (std::vector<int32_t>{180, 10, 1, 1}));
    EXPECT_EQ(std::vector<int32_t>(f.units, f.units + 9), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 1, 1}));
    // These three colours are also what an out-of-range sound profile produces in the colour test
    // below.
    EXPECT_EQ(f.backgroundColor, 0x000000u);
    EXPECT_EQ(f.separatorColor, 0xA4A4A4u);
    EXPECT_EQ(f.gridColor, 0x404040u);
    EXPECT_EQ(f.showResp2, 1);
    EXPECT_EQ(f.eventCapture, 300);
    EXPECT_EQ(f.initialPressure, 160);
}

namespace {

// One load case: the section and name to write, the text to store, a pointer to the int32 member
// to check and the value load must give.
struct ClampCase {
    const char* section;
    const char* name;
    const char* stored;
    // A pointer to member lets one loop read a different field per case through .* on any copy of
    // the record.
    int32_t RemoteConfiguration::*member;
    int32_t expected;
};

} // namespace

TEST(Settings, OutOfRangeValuesAreReplacedOnLoad)
{
    using R = RemoteConfiguration;
    const char* V = "Defaults\\Values";
    // Worked cases: Species 4 and -1 give 0 while 3 is kept, so 0 to 3 is allowed. WinBluetooth 7
    // and TwoPageReport -5 become 1, but text that is not a number becomes 0.
    const ClampCase cases[] = {
        {V, "Species", "4", &R::species, 0},
        {V, "Species", "3", &R::species, 3},
        {V, "Species", "-1", &R::species, 0},
        {V, "EcgSweep", "9", &R::ecgSweep, 1},
        {V, "EcgSweep", "8", &R::ecgSweep, 8},
        {V, "EcgSweep", "-1", &R::ecgSweep, 1},
        {V, "CO2Sweep", "5", &R::co2Sweep, 2},
        {V, "CO2Sweep", "4", &R::co2Sweep, 4},
        {V, "RecordMode", "2", &R::recordMode, 1},
        {V, "RecordMode", "0", &R::recordMode, 0},
        {V, "WinBluetooth", "7", &R::winBluetooth, 1},
        {V, "WinBluetooth", "0", &R::winBluetooth, 0},
        {V, "TwoPageReport", "-5", &R::twoPageReport, 1},
        {V, "TwoPageReport", "not a number", &R::twoPageReport, 0},
        {V, "PortNum", "-1", &R::portNum, 0},
        {V, "Max ECG Waveforms", "99", &R::maxEcgWaveforms, 4},
    };
    for (const ClampCase& c : cases) {
        // A fresh store per case keeps one bad value from affecting the next.
        AppOnMemoryStore t;
        t.Put(c.section, c.name, c.stored);
        t.StartUp();
        EXPECT_EQ(t.app.m_storedConfig.*c.member, c.expected) << c.name << " stored as " << c.stored;
        EXPECT_EQ(t.app.m_config.*c.member, c.expected) << c.name << " stored as " << c.stored;
    }
}

TEST(Settings, ValuesUsedLaterAsDivisorStepOrIndexGoToTheirFactoryValue)
{
    using R = RemoteConfiguration;
    const char* V = "Defaults\\Values";
    const char* B = "Defaults\\BP\\Settings";
    // Worked cases: Interval 8 and -1 give 3 while 0 and 7 are kept. Recent Pointer 25 becomes 0
    // while 24, the last slot, is kept. Primary Agent 0 and 6 give 3 while 1 and 5 are kept.
    const ClampCase cases[] = {
        {V, "EcgSweep", "0", &R::ecgSweep, 1},
        {V, "CO2Sweep", "0", &R::co2Sweep, 2},
        {B, "Interval", "8", &R::bpInterval, 3},
        {B, "Interval", "-1", &R::bpInterval, 3},
        {B, "Interval", "7", &R::bpInterval, 7},
        {B, "Interval", "0", &R::bpInterval, 0},
        {V, "Recent Pointer", "25", &R::recentPointer, 0},
        {V, "Recent Pointer", "-2", &R::recentPointer, 0},
        {V, "Recent Pointer", "24", &R::recentPointer, 24},
        {V, "Primary Agent", "0", &R::primaryAgent, 3},
        {V, "Primary Agent", "6", &R::primaryAgent, 3},
        {V, "Primary Agent", "5", &R::primaryAgent, 5},
        {V, "Primary Agent", "1", &R::primaryAgent, 1},
        {V, "Secondary Agent", "0", &R::secondaryAgent, 4},
        {V, "Secondary Agent", "-3", &R::secondaryAgent, 4},
        {V, "Secondary Agent", "2", &R::secondaryAgent, 2},
    };
    for (const ClampCase& c : cases) {
        AppOnMemoryStore t;
        t.Put(c.section, c.name, c.stored);
        t.StartUp();
        EXPECT_EQ(t.app.m_config.*c.member, c.expected) << c.name << " stored as " << c.stored;
        // The corrected value is what the start-up save leaves behind.
        EXPECT_EQ(t.Store()->ReadValue(Path(c.section, c.name)), std::to_string(c.expected)) << c.name;
    }

    // Canine (0) and Other (3) both fall back to gain 1 and cuff size 2 when given gain 5 and cuff
    // size 7.
    for (const int species : {0, 3}) {
        AppOnMemoryStore t;
        const std::string name = kSpeciesNames[species];
        t.Put("Defaults\\Alarms\\" + name, "Gain", "5");
        t.Put("Defaults\\BP\\" + name, "Cuff Size", "7");
        t.StartUp();
        EXPECT_EQ(t.app.m_config.gain[species], 1) << name;
        EXPECT_EQ(t.app.m_config.cuffSize[species], 2) << name;
    }
    // Feline keeps gain 4 and cuff size 6, and Equine keeps cuff size 0, while Equine gain -1
    // becomes 1, which marks the edges of the accepted ranges.
    AppOnMemoryStore edge;
    edge.Put("Defaults\\Alarms\\Feline", "Gain", "4");
    edge.Put("Defaults\\BP\\Feline", "Cuff Size", "6");
    edge.Put("Defaults\\Alarms\\Equine", "Gain", "-1");
    edge.Put("Defaults\\BP\\Equine", "Cuff Size", "0");
    edge.StartUp();
    EXPECT_EQ(edge.app.m_config.gain[1], 4);
    EXPECT_EQ(edge.app.m_config.cuffSize[1], 6);
    EXPECT_EQ(edge.app.m_config.gain[2], 1);
    EXPECT_EQ(edge.app.m_config.cuffSize[2], 0);
}

TEST(Settings, SetUpValuesAndAlarmLimitsOutsideTheDialogsRangeGoToTheirFactoryValueWithALogLine)
{
    TempFolder documents;
    // The documents folder is pointed at a temporary folder for this test and restored at the end,
    // so the log lines checked here land in that folder.
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string documentsBefore = before != nullptr ? before : "";
    setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    CNorqEventLogger::RearmForTests();
    size_t logSeen = 0;
    // Returns only the log text added since the previous call, by remembering how much was read.
    // It gives an empty string if there is no logger or the writer does not finish within the
    // wait.
    auto newLog = [&logSeen] {
        CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
        if (logger == nullptr || !logger->WaitForWriter(5000))
            return std::string();
        std::stringstream text;
        text << std::ifstream(logger->FullPath()).rdbuf();
        const std::string all = text.str();
        // std::min keeps substr from throwing out_of_range if the file is shorter than what was
        // already seen.
        const std::string fresh = all.substr(std::min(logSeen, all.size()));
        logSeen = all.size();
        return fresh;
    };

    using R = RemoteConfiguration;
    using Read = int32_t (*)(const R&);
    // Captureless lambdas convert to plain function pointers, so each case can carry its own
    // reader in the struct.
    const Read pressure = [](const R& c) { return c.initialPressure; };
    const Read canineApnea = [](const R& c) { return c.alarmLimits[0][4].high; };
    const Read otherApnea = [](const R& c) { return c.alarmLimits[3][4].high; };
    const Read hrHigh = [](const R& c) { return c.alarmLimits[0][0].high; };
    const Read hrLow = [](const R& c) { return c.alarmLimits[0][0].low; };
    const Read tempHigh = [](const R& c) { return c.alarmLimits[1][1].high; };
    const Read tempLow = [](const R& c) { return c.alarmLimits[1][1].low; };
    const Read o2Low = [](const R& c) { return c.alarmLimits[2][9].low; };
    const Read spO2Low = [](const R& c) { return c.alarmLimits[3][3].low; };
    const char* B = "Defaults\\BP\\Settings";
    const char* canine = "Defaults\\Alarms\\Canine\\Apnea";
    const char* other = "Defaults\\Alarms\\Other\\Apnea";
    const char* hr = "Defaults\\Alarms\\Canine\\HR";
    const char* temp = "Defaults\\Alarms\\Feline\\Temperature";
    const char* o2 = "Defaults\\Alarms\\Equine\\O2 Inspired";
    const char* spO2 = "Defaults\\Alarms\\Other\\SpO2";
    // Worked cases: Initial Pressure 301 gives 160 while 300 and 0 are kept. Canine Apnea High 19
    // and 61 give 20 while 60 is kept. Feline Temperature Low 700 gives 950 while 701 is kept.
    const struct {
        const char* section;
        const char* name;
        const char* stored;
        Read read;
        int32_t expected;
    } cases[] = {
        {B, "Initial Pressure", "4000", pressure, 160},
        {B, "Initial Pressure", "-1", pressure, 160},
        {B, "Initial Pressure", "301", pressure, 160},
        {B, "Initial Pressure", "300", pressure, 300},
        {B, "Initial Pressure", "0", pressure, 0},
        {canine, "High", "0", canineApnea, 20},
        {canine, "High", "19", canineApnea, 20},
        {canine, "High", "61", canineApnea, 20},
        {canine, "High", "60", canineApnea, 60},
        {other, "High", "-5", otherApnea, 20},
        {other, "High", "45", otherApnea, 45},
        // Alarm limits the configuration dialog would refuse.
        {hr, "High", "5000", hrHigh, 140},
        {hr, "High", "800", hrHigh, 800},
        {hr, "Low", "-1", hrLow, 80},
        {temp, "High", "-50", tempHigh, 1030},
        {temp, "High", "1101", tempHigh, 1030},
        {temp, "High", "1100", tempHigh, 1100},
        {temp, "Low", "700", tempLow, 950},
        {temp, "Low", "701", tempLow, 701},
        {o2, "Low", "99", o2Low, 210},
        {o2, "Low", "100", o2Low, 100},
        {spO2, "Low", "69", spO2Low, 92},
    };
    for (const auto& c : cases) {
        AppOnMemoryStore t;
        t.Put(c.section, c.name, c.stored);
        t.StartUp();
        const std::string what = std::string(c.section) + "\\" + c.name + " stored as " + c.stored;
        EXPECT_EQ(c.read(t.app.m_config), c.expected) << what;
        EXPECT_EQ(c.read(t.app.m_storedConfig), c.expected) << what;
        EXPECT_EQ(t.Store()->ReadValue(Path(c.section, c.name)), std::to_string(c.expected)) << what;
        // What was stored stays in the log once the save has replaced it.
        const bool replaced = std::to_string(c.expected) != c.stored;
        std::string line;
        // Builds "[section] name held \"stored\"" with every backslash doubled, as the log writes
        // it.
        for (const char ch : "[" + std::string(c.section) + "] " + c.name + " held \"" + c.stored + "\"")
            line += ch == '\\' ? std::string("\\\\") : std::string(1, ch);  // as the log escapes it
        EXPECT_EQ(newLog().find(line) != std::string::npos, replaced) << what;
    }
    // Rearms the logger again and puts the environment variable back, or removes it if it was
    // unset before.
    CNorqEventLogger::RearmForTests();
    if (before != nullptr)
        setenv("XDG_DOCUMENTS_DIR", documentsBefore.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}

// The save turns a nonzero flag into 1: WinBluetooth 7 and a stored twoPageReport of -9 both come
// out as "1", showing that SaveSettings writes m_storedConfig.
TEST(Settings, WinBluetoothSavesAsZeroOrOne)
{
    AppOnMemoryStore t;
    t.Put("Defaults\\Values", "WinBluetooth", "7");
    t.StartUp();
    EXPECT_EQ(t.Store()->ReadValue(Path("Defaults\\Values", "WinBluetooth")), "1");
    t.app.m_storedConfig.twoPageReport = -9;
    ASSERT_TRUE(t.app.SaveSettings());
    EXPECT_EQ(t.Store()->ReadValue(Path("Defaults\\Values", "TwoPageReport")), "1");
}

TEST(Settings, SoundProfileSelectsTheViewColours)
{
    // Each case gives the profile text, the three colours expected and the profile value that load
    // keeps.
    struct Case { const char* profile; COLORREF background, separator, grid; const char* kept; };
    // Profiles 1 to 3 each pick their own colours; 7 and -1 fall back to profile 0 and the factory
    // colours.
    const Case cases[] = {
        {"1", 0x1E0F00, 0xFFFFFF, 0x910505, "1"},
        {"2", 0x052204, 0x5A78FF, 0x3C6E6E, "2"},
        {"3", 0x190032, 0xFF4040, 0x323280, "3"},
        {"7", 0x000000, 0xA4A4A4, 0x404040, "0"},
        {"-1", 0x000000, 0xA4A4A4, 0x404040, "0"},
    };
    for (const Case& c : cases) {
        AppOnMemoryStore t;
        t.Put("Defaults\\Values", "Sound Profile", c.profile);
        t.StartUp();
        const RemoteConfiguration& config = t.app.m_config;
        EXPECT_EQ(config.backgroundColor, c.background) << c.profile;
        EXPECT_EQ(config.separatorColor, c.separator) << c.profile;
        EXPECT_EQ(config.gridColor, c.grid) << c.profile;
        EXPECT_EQ(std::to_string(config.soundProfile), c.kept) << "a profile outside 0 to 3 becomes the factory's";
    }
}

TEST(Settings, RecordFolderFallsBackWhenRecordPathCannotBeUsed)
{
    {
        // A path whose parent folder is missing is not used, but its text is kept and no parent is
        // created.
        AppOnMemoryStore t;
        const std::string unreachable = t.folder / "missing-parent/records";
        t.Put("Defaults\\Values", "RecordPath", unreachable);
        t.StartUp();
        EXPECT_EQ(t.app.RecordFolder(), t.app.EpisodeFolder());
        EXPECT_EQ(t.app.m_config.recordPath, unreachable) << "RecordPath keeps its text";
        EXPECT_FALSE(std::filesystem::exists(t.folder / "missing-parent")) << "no parents are made";
    }
    {
        // A folder whose parent exists is created on start-up, and a later LoadSettings uses it as
        // it is.
        AppOnMemoryStore t;
        const std::string fresh = t.folder / "records";
        t.Put("Defaults\\Values", "RecordPath", fresh);
        t.StartUp();
        EXPECT_EQ(t.app.RecordFolder(), fresh);
        EXPECT_TRUE(std::filesystem::is_directory(fresh));
        t.app.LoadSettings();
        EXPECT_EQ(t.app.RecordFolder(), fresh) << "an existing folder is used";
    }
    {
        // A path that names a regular file also falls back to the episode folder.
        AppOnMemoryStore t;
        const std::string file = t.folder / "a-file";
        std::ofstream(file) << "x";
        t.Put("Defaults\\Values", "RecordPath", file);
        t.StartUp();
        EXPECT_EQ(t.app.RecordFolder(), t.app.EpisodeFolder()) << "a file is no folder to record into";
    }
    {
        // An empty RecordPath falls back too and stays empty in the working copy.
        AppOnMemoryStore t;
        t.Put("Defaults\\Values", "RecordPath", "");
        t.StartUp();
        EXPECT_EQ(t.app.RecordFolder(), t.app.EpisodeFolder());
        EXPECT_EQ(t.app.m_config.recordPath, "");
    }
}

TEST(Settings, EmptyHospitalOrRecordPathLeavesTheOlderValue)
{
    AppOnMemoryStore t;
    t.Put("Defaults\\Values", "Hospital", "H-17");
    t.Put("Defaults\\Values", "RecordPath", t.folder / "old-records");
    t.StartUp();
    EXPECT_EQ(t.app.m_config.hospital, "H-17");

    // Clearing hospital and recordPath in the stored copy makes the save leave the older store
    // texts, "H-17" and the old folder, in place.
    t.app.m_storedConfig.hospital.clear();
    t.app.m_storedConfig.recordPath.clear();
    ASSERT_TRUE(t.app.SaveSettings());
    EXPECT_EQ(t.Store()->ReadValue(Path("Defaults\\Values", "Hospital")), "H-17");
    EXPECT_EQ(t.Store()->ReadValue(Path("Defaults\\Values", "RecordPath")), t.folder / "old-records");
}

TEST(Settings, EverySavedMemberSurvivesASaveAndALoad)
{
    AppOnMemoryStore first;
    first.app.SetDefaultSettings();

    // Change every member: texts to new texts, numbers to another value
    // their entry allows; then give each High room above its Low.
    RemoteConfiguration changed = first.app.m_factoryConfig;
    // Counting up from 1000 gives each member a distinct value, texts and numbers alike.
    int n = 1000;
    RemoteConfiguration::Zip(changed, changed, [&n](auto& member, auto&) {
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>)
            member = "text " + std::to_string(n++);
        else
            member = static_cast<std::decay_t<decltype(member)>>(n++);
    });
    // For each integer entry in the table: the first allowed choice unless it equals the factory
    // value, else the second. With no allowed list, the choices are the upper bound and then the
    // lower bound.
    for (const SettingEntry& e : SettingsTable()) {
        if (!e.integer)
            continue;
        int32_t& member = *e.integer(changed);
        const int32_t factory = *e.integer(first.app.m_factoryConfig);
        std::vector<int32_t> choices = e.allowed;
        if (choices.empty())
            choices = {e.bounds.last, e.bounds.first};
        member = choices[0] != factory ? choices[0] : choices[1];
    }
    // Apnea is skipped; other limits get high = last - 2 - s and low = first + 4 + s, so each
    // species differs and stays inside the stored bounds.
    for (int s = 0; s < kSpeciesCount; ++s) {
        for (int p = 0; p < kAlarmParameterCount; ++p) {
            if (p == kParamApnea)
                continue;
            const IntBounds bounds = StoredLimitBounds(p);
            changed.alarmLimits[s][p].high = bounds.last - 2 - s;
            changed.alarmLimits[s][p].low = bounds.first + 4 + s;
        }
    }
    changed.recordPath = first.folder / "chosen";
    int unchanged = 0;
    RemoteConfiguration::Zip(changed, first.app.m_factoryConfig, [&](const auto& a, const auto& b) {
        unchanged += a == b ? 1 : 0;
    });
    // No member may still equal its factory value, so any member the round trip drops or resets
    // shows up as a difference.
    ASSERT_EQ(unchanged, 0);

    first.app.m_config = changed;
    first.app.m_storedConfig = changed;
    ASSERT_TRUE(first.app.SaveSettings());
    ASSERT_TRUE(first.app.SaveClinicInfo());
    // Gas probe uses are written on their own, since neither SaveSettings nor SaveClinicInfo is
    // relied on to store them (the first-run save leaves them out).
    first.app.m_storedConfig.gasProbeUses = changed.gasProbeUses;
    ASSERT_TRUE(first.Store()->WriteProfileInt("Defaults\\Values", "Gas Probe Uses", changed.gasProbeUses));

    AppOnMemoryStore second;
    // A second core loads from a copy of everything the first one wrote.
    ASSERT_TRUE(second.Store()->ReplaceAll(first.Store()->ReadAll()));
    second.app.SetDefaultSettings();
    second.app.LoadSettings();

    RemoteConfiguration expected = changed;
    expected.showResp2 = changed.showResp;                          // loaded from "Show Resp"
    expected.spareFlag = second.app.m_factoryConfig.spareFlag;      // never stored
    // Colours are not stored but set from the loaded sound profile; the expected record takes
    // profile 3's colours.
    expected.SetColorsFromProfile(3);
    EXPECT_EQ(second.app.m_storedConfig, expected);
    EXPECT_EQ(second.app.m_config, expected);
    EXPECT_EQ(second.app.m_confirmedConfig, expected);
}

TEST(Settings, RecentListAndPracticeTextsAreSavedOnTheirOwn)
{
    AppOnMemoryStore t;
    t.app.SetDefaultSettings();
    t.app.LoadSettings();
    t.app.m_config.recent[3] = "Rex|Smith";
    t.app.m_config.recentPointer = 4;
    t.app.m_config.clinic = "Hill Vets";
    t.app.m_config.email = "desk@hill.example";
    t.app.m_config.portNum = 12;

    // SaveRecentList copies only the recent slots and pointer into the stored copy, which is why
    // clinic there stays empty.
    ASSERT_TRUE(t.app.SaveRecentList());
    EXPECT_EQ(t.app.m_storedConfig.recent[3], "Rex|Smith");
    EXPECT_EQ(t.app.m_storedConfig.recentPointer, 4);
    EXPECT_EQ(t.app.m_storedConfig.clinic, "") << "only the recent list is copied";
    ASSERT_TRUE(t.app.SaveClinicInfo());

    const auto values = t.Store()->ReadAll();
    // 25 recent slots, the pointer and 8 clinic-info values; no PortNum entry shows that no full
    // save ran.
    EXPECT_EQ(values.size(), 25u + 1u + 8u);
    EXPECT_EQ(values.at(Path("Defaults\\Values", "Recent3")), "Rex|Smith");
    EXPECT_EQ(values.at(Path("Defaults\\Values", "Recent Pointer")), "4");
    EXPECT_EQ(values.at(Path("Defaults\\Values", "Clinic")), "Hill Vets");
    EXPECT_EQ(values.at(Path("Defaults\\Values", "Email")), "desk@hill.example");
    // Clinic-info fields that were never set are still written, as empty text.
    EXPECT_EQ(values.at(Path("Defaults\\Values", "Zip")), "");
    EXPECT_EQ(values.count(Path("Defaults\\Values", "PortNum")), 0u);
}

TEST(Settings, AStoreThatRefusesWritesReportsTheFailedSave)
{
    AppOnMemoryStore t;
    t.app.SetDefaultSettings();
    t.app.LoadSettings();
    // With writes refused, each of the three save calls must return false.
    t.Store()->SetReadOnly(true);
    EXPECT_FALSE(t.app.SaveSettings());
    EXPECT_FALSE(t.app.SaveRecentList());
    EXPECT_FALSE(t.app.SaveClinicInfo());

    // A core built with no store loads factory values and cannot save.
    CQuorinAppCore noStore({});
    noStore.SetDefaultSettings();
    noStore.LoadSettings();
    EXPECT_EQ(noStore.m_config, noStore.m_factoryConfig) << "no store: factory values";
    EXPECT_FALSE(noStore.SaveSettings());
}

TEST(SettingsFiles, ExportChangeImportRestoresAndDropsValuesNotInTheFile)
{
    AppOnMemoryStore t;
    t.StartUp();
    const std::string file = t.folder / "clinic.Quorin";
    std::ofstream(file) << "an old export";

    // The export overwrites the older file contents and snapshots the store for the later
    // comparison.
    ASSERT_TRUE(t.app.BackupSettings("HKCU", kProgramKey, file));
    const IProfileStore::Values exported = t.Store()->ReadAll();

    t.app.m_storedConfig.portNum = 7;
    ASSERT_TRUE(t.app.SaveSettings());
    t.Put("Defaults\\Values", "Added Later", "1");

    // The root is given in lower case here, and the file and key come in the opposite order from
    // BackupSettings.
    ASSERT_TRUE(t.app.RestoreSettings("hkcu", file, kProgramKey));
    // The import replaces the whole store, so "Added Later" is gone and portNum 7 goes back to 0.
    EXPECT_EQ(t.Store()->ReadAll(), exported);
    t.app.LoadSettings();
    EXPECT_EQ(t.app.m_config.portNum, 0);
}

TEST(SettingsFiles, ExportOfAMissingOrEmptyKeyFails)
{
    AppOnMemoryStore t;
    t.StartUp();
    const std::string file = t.folder / "out.Quorin";
    EXPECT_FALSE(t.app.BackupSettings("HKCU", "Software\\Nobody\\nothing", file));
    // A different root refers to another store, so exporting the program key from it fails.
    EXPECT_FALSE(t.app.BackupSettings("HKLM", kProgramKey, file)) << "another root is the system's store";
    // A key that exists but holds no values cannot be exported either.
    t.keys.Key(SettingsScope::User, "Software\\Norq Technology\\empty");
    EXPECT_FALSE(t.app.BackupSettings("HKCU", "Software\\Norq Technology\\empty", file));
    // None of the failed exports may create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SettingsFiles, AMissingOrGarbageImportChangesNothing)
{
    AppOnMemoryStore t;
    t.StartUp();
    const IProfileStore::Values before = t.Store()->ReadAll();

    // Both a missing file and an unreadable one fail and leave the store as it was.
    EXPECT_FALSE(t.app.RestoreSettings("HKCU", t.folder / "none.Quorin", kProgramKey));
    std::ofstream(t.folder / "garbage.Quorin") << "\x01\x02 not settings\n[x\n";
    EXPECT_FALSE(t.app.RestoreSettings("HKCU", t.folder / "garbage.Quorin", kProgramKey));
    EXPECT_EQ(t.Store()->ReadAll(), before);
}

TEST(Settings, WorkersReadIntegersWhileTheUiThreadReplacesTheRecord)
{
    AppOnMemoryStore t;
    t.StartUp();
    RemoteConfiguration a = t.app.m_config, b = t.app.m_config;
    a.portNum = 3;
    b.portNum = 4;
    std::atomic<bool> stop{false};
    CEvent readerStarted;
    std::atomic<int> unexpected{0};
    std::thread reader([&] {
        readerStarted.Set();
        while (!stop.load()) {
            // The reader accepts only 0 (the start-up value), 3 or 4; anything else would be a
            // mixed value from a record being replaced.
            const int32_t port = LoadRelaxed(t.app.m_config.portNum);
            if (port != 0 && port != 3 && port != 4)
                ++unexpected;
        }
    });
    // Waiting for the reader means assignments overlap with reads instead of finishing first.
    ASSERT_TRUE(readerStarted.Wait(10000));
    // 2000 rounds alternate a and b; the last, i = 1999, is odd and assigns b, hence portNum 4 at
    // the end.
    for (int i = 0; i < 2000; ++i)
        t.app.m_config = (i % 2 == 0) ? a : b;
    stop = true;
    reader.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(t.app.m_config.portNum, 4);
}
