#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "AppTestSupport.h"
#include "app/NorqEventLogger.h"
#include "app/SettingsTable.h"
#include "link/LiveData.h"
#include "platform/PortMap.h"
#include "platform/SettingsFile.h"

namespace {

using Values = IProfileStore::Values;

// A store after a start-up save, with the values other writers add.
void StartUpWithEveryWriter(AppOnMemoryStore& t)
{
    t.StartUp();
    t.Put(kPortMapSection, "COM5", "/dev/rfcomm0");
    t.Put(kSectionRemotes, "RNum", "1");
    t.Put(kSectionRemotes, "RType1", "2");
    t.Put(kSectionRemotes, "RName1", "Norq-SL 0042");
    t.Put(kSectionRemotes, "RPort1", "5");
    t.Put(kSectionValues, "Gas Probe Uses", "17");
    ASSERT_TRUE(t.app.SaveClinicInfo());
    t.Put(kSectionSettings, kValueLastCheckForUpdates, "2026-12-01 09:30:00");
}

// Texts an entry must not take: of another type, or just outside its range.
std::vector<std::string> BadValues(const SettingEntry& e)
{
    switch (e.type) {
    case SettingType::Text: return {};
    case SettingType::Path: return {"recordings", "C:\\Users\\vet\\Records"};
    case SettingType::Date: return {"12/01/2026", "2026-13-01 00:00:00", "no date"};
    case SettingType::Flag:
    case SettingType::Integer: break;
    }
    std::vector<std::string> bad = {"abc", "99999999999"};
    if (e.bounds.last < std::numeric_limits<int32_t>::max())
        bad.push_back(std::to_string(int64_t{e.bounds.last} + 1));
    if (e.bounds.first > std::numeric_limits<int32_t>::min())
        bad.push_back(std::to_string(int64_t{e.bounds.first} - 1));
    for (int32_t v = e.bounds.first; !e.allowed.empty() && v <= e.bounds.last; ++v) {
        if (std::find(e.allowed.begin(), e.allowed.end(), v) == e.allowed.end()) {
            bad.push_back(std::to_string(v));
            break;
        }
    }
    return bad;
}

// The path of an entry in the file: the port map's names one port.
std::string PathIn(const SettingEntry& e)
{
    return e.name.empty() ? e.Path() + "COM5" : e.Path();
}

std::string Text(const Values& values)
{
    std::string text;
    EXPECT_TRUE(SettingsText(values, text));
    return text;
}

std::string ReadAllOf(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

}  // namespace

// Every value a save and the other writers leave in the settings is in the
// table, and every value of the table some writer leaves there.
TEST(SettingsTable, NamesEveryValueTheWritersLeaveAndNothingElse)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    t.app.m_storedConfig.hospital = "H-1";
    ASSERT_TRUE(t.app.SaveSettings());
    const Values saved = t.Store()->ReadAll();
    for (const auto& [path, value] : saved) {
        const SettingEntry* entry = FindSetting(path);
        ASSERT_NE(entry, nullptr) << path << " is saved but not in the table";
        EXPECT_TRUE(entry->Accept(value).has_value()) << path << "=" << value << " is saved outside its range";
    }
    for (const SettingEntry& e : SettingsTable()) {
        const bool numberedRemote = e.writer == SettingWriter::Launcher && e.name.back() != '1' &&
                                    e.name != kValueRNum;
        if (!numberedRemote) {
            EXPECT_EQ(saved.count(PathIn(e)), 1u) << e.Shown() << " is in the table but nobody writes it";
        }
    }
}

// Where the program takes fewer ports than the file holds, the table says
// which: the product configuration and a connection take a "PortNum" of 1
// to 998 (0 is no port yet); the switcher keeps a remote's port of 2 to 255,
// though its dialog stores 0 to 255. What the file holds outside those stays
// a valid setting.
TEST(SettingsTable, ThePortsThatNameAPortAreTheTables)
{
    const struct {
        const SettingEntry& entry;
        IntBounds ports;
    } cases[] = {{SettingNamed(kSectionValues, kValuePortNum), {1, 998}},
                 {SettingNamed(kSectionRemotes, "RPort1"), {2, 255}},
                 {SettingNamed(kSectionRemotes, "RPort10"), {2, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.Shown());
        ASSERT_TRUE(c.entry.ports.has_value());
        EXPECT_EQ(c.entry.ports->first, c.ports.first);
        EXPECT_EQ(c.entry.ports->last, c.ports.last);
        for (int32_t stored = c.entry.bounds.first; stored < c.ports.first; ++stored)
            EXPECT_TRUE(c.entry.Accept(std::to_string(stored)).has_value()) << stored;
    }
    EXPECT_EQ(&ChosenPortBounds(), &*cases[0].entry.ports);
    EXPECT_EQ(&RemotePortBounds(), &*cases[1].entry.ports);
    const auto withPorts = std::count_if(SettingsTable().begin(), SettingsTable().end(),
                                         [](const SettingEntry& e) { return e.ports.has_value(); });
    EXPECT_EQ(withPorts, 1 + kMaxRemotes) << "PortNum and each remote's port";
}

// Each bad value and each value given twice is refused naming the entry
// and what it may hold, and changes nothing; the same bad value in the
// settings at start-up is replaced by its default with a log line.
TEST(SettingsTable, EveryBadValueIsRefusedOnImportAndReplacedAtStartUp)
{
    TempFolder documents;
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string documentsBefore = before != nullptr ? before : "";
    setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    CNorqEventLogger::RearmForTests();

    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    const Values good = t.Store()->ReadAll();
    const std::size_t writes = t.Store()->WriteCount();
    const std::string file = t.folder / "bad.Quorin";
    int refused = 0;
    struct Replaced {
        std::string entry, found, used;
    };
    std::vector<Replaced> expectedLog;
    for (const SettingEntry& e : SettingsTable()) {
        const std::string path = PathIn(e);
        for (const std::string& bad : BadValues(e)) {
            SCOPED_TRACE(e.Shown() + "=" + bad);
            // The bad value with the good ones, or alone: either is refused.
            Values values = refused % 8 == 0 ? good : Values{};
            values[path] = bad;
            std::ofstream(file, std::ios::trunc) << Text(values);
            std::string refusal;
            EXPECT_FALSE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal));
            EXPECT_NE(refusal.find("] " + path.substr(path.rfind('/') + 1) + "="), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(e.AllowedText()), std::string::npos) << refusal;
            EXPECT_EQ(t.Store()->WriteCount(), writes) << "nothing written";
            refused += 1;
        }
        // Given twice, the second time in other letters or the same.
        for (const bool otherCase : {false, true}) {
            if (good.count(path) == 0)
                break;
            std::string name = path.substr(path.rfind('/') + 1);
            if (otherCase)
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            SCOPED_TRACE(e.Shown() + " twice as " + name);
            std::ofstream(file, std::ios::trunc) << Text({{path, good.at(path)}}) << "\n[" << e.section << "]\n"
                                                 << name << "=" << good.at(path) << "\n";
            std::string refusal;
            EXPECT_FALSE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal));
            EXPECT_NE(refusal.find("] " + name + " is given twice"), std::string::npos) << refusal;
            EXPECT_EQ(t.Store()->WriteCount(), writes) << "nothing written";
        }
    }
    EXPECT_GT(refused, 1000);
    EXPECT_EQ(t.Store()->ReadAll(), good);

    // At start-up, the n-th bad value of every entry at once: each is
    // replaced on its own.
    for (std::size_t n = 0;; ++n) {
        bool any = false;
        for (const SettingEntry& e : SettingsTable()) {
            const std::vector<std::string> bad = BadValues(e);
            if ((e.integer || e.text) && n < bad.size()) {
                ASSERT_TRUE(t.Store()->WriteValue(PathIn(e), bad[n]));
                any = true;
            }
        }
        if (!any)
            break;
        t.app.LoadSettings();
        for (const SettingEntry& e : SettingsTable()) {
            const std::vector<std::string> bad = BadValues(e);
            if (!(e.integer || e.text) || n >= bad.size())
                continue;
            SCOPED_TRACE(e.Shown() + "=" + bad[n] + " at start-up");
            std::string used;
            if (e.integer) {
                const auto number = ParseProfileInt(bad[n]);
                used = std::to_string(e.type == SettingType::Flag && number ? (*number != 0 ? 1 : 0)
                                                                              : *e.integer(t.app.m_factoryConfig));
                EXPECT_EQ(std::to_string(*e.integer(t.app.m_config)), used);
            } else {
                used = *e.text(t.app.m_factoryConfig);
                EXPECT_EQ(*e.text(t.app.m_config), used);
            }
            expectedLog.push_back({e.Shown(), bad[n], used});
        }
        ASSERT_TRUE(t.Store()->ReplaceAll(good));
    }
    EXPECT_GT(expectedLog.size(), 1000u);

    // The log names each entry, the value found and the value used; read
    // back, each line is what was logged.
    CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
    ASSERT_NE(logger, nullptr);
    ASSERT_TRUE(logger->WaitForWriter(60000));  // guards a hang only
    std::vector<std::string> lines;
    std::istringstream log(ReadAllOf(logger->FullPath()));
    for (std::string line; std::getline(log, line);)
        if (const auto text = UnescapeLogText(line))
            lines.push_back(*text);
    size_t next = 0;
    for (const Replaced& r : expectedLog) {
        const std::string wanted = r.entry + " held \"" + r.found + "\", not ";
        while (next < lines.size() && lines[next].find(wanted) == std::string::npos)
            ++next;
        ASSERT_LT(next, lines.size()) << wanted;
        EXPECT_NE(lines[next].find("; \"" + r.used + "\" is used instead"), std::string::npos) << lines[next];
    }

    CNorqEventLogger::RearmForTests();
    if (before != nullptr)
        setenv("XDG_DOCUMENTS_DIR", documentsBefore.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}

// What an older version, an editor or a hand may leave is harmless: values
// the file lacks keep their current value and are named; a byte-order mark,
// blanks around '=' and letter case change nothing.
TEST(SettingsTable, AnImportToleratesWhatIsHarmless)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    const Values exported = t.Store()->ReadAll();
    const std::string hrHigh = MapSectionName("Defaults\\Alarms\\Canine\\HR") + "/High";
    const std::string species = MapSectionName(kSectionValues) + "/Species";
    const std::string file = t.folder / "older.Quorin";

    // Current settings differ from the file; the file lacks two values.
    t.Put("Defaults\\Alarms\\Canine\\HR", "High", "150");
    t.Put(kSectionValues, "Species", "2");
    t.Put(kSectionValues, "PortNum", "9");
    Values older = exported;
    older.erase(hrHigh);
    older.erase(species);
    std::ofstream(file, std::ios::trunc) << Text(older);
    std::string refusal;
    CQuorinAppCore::ImportNotes notes;
    ASSERT_TRUE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal, &notes)) << refusal;
    Values expected = exported;
    expected[hrHigh] = "150";
    expected[species] = "2";
    EXPECT_EQ(t.Store()->ReadAll(), expected);
    EXPECT_EQ(notes.kept, (std::vector<std::string>{"[Defaults\\Values] Species", "[Defaults\\Alarms\\Canine\\HR] High"}));

    // A byte-order mark, "name = value" and names in other letters.
    std::string edited = "\xEF\xBB\xBF";
    std::istringstream lines(Text(exported));
    for (std::string line; std::getline(lines, line);) {
        const auto separator = line.find('=');
        if (line.empty() || line[0] == '[' || separator == std::string::npos || line.starts_with("Marker"))
            edited += line + "\r\n";
        else
            edited += "  " + (line.find("Low") == 0 ? std::string("LOW") + line.substr(3, separator - 3)
                                                    : line.substr(0, separator)) +
                      " = " + line.substr(separator + 1) + "\r\n";
    }
    std::ofstream(file, std::ios::trunc) << edited;
    ASSERT_TRUE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal, &notes)) << refusal;
    EXPECT_EQ(t.Store()->ReadAll(), exported);
    EXPECT_TRUE(notes.kept.empty());

    // Only a file with none of the saved values is no settings file.
    std::ofstream(file, std::ios::trunc) << Text({{MapSectionName(kSectionValues) + "/Clinic", "Hill"}});
    EXPECT_FALSE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal));
    EXPECT_NE(refusal.find("not a Quorin settings file"), std::string::npos) << refusal;
    EXPECT_EQ(t.Store()->ReadAll(), exported);

    // A High the file brings below the Low that stays.
    std::ofstream(file, std::ios::trunc) << Text({{hrHigh, "70"}});
    EXPECT_FALSE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal));
    EXPECT_NE(refusal.find("[Defaults\\Alarms\\Canine\\HR] High=70 is below Low=80"), std::string::npos) << refusal;
    EXPECT_EQ(t.Store()->ReadAll(), exported);
}

// A High below its Low at start-up is repaired to the factory limits.
TEST(SettingsTable, AHighBelowItsLowAtStartUpGetsTheFactoryLimits)
{
    AppOnMemoryStore t;
    t.Put("Defaults\\Alarms\\Feline\\SpO2", "High", "80");
    t.Put("Defaults\\Alarms\\Feline\\SpO2", "Low", "95");
    t.StartUp();
    const AlarmLimit& limit = t.app.m_config.alarmLimits[1][kParamSpO2];
    const AlarmLimit& factory = t.app.m_factoryConfig.alarmLimits[1][kParamSpO2];
    EXPECT_EQ(limit.high, factory.high);
    EXPECT_EQ(limit.low, factory.low);
    EXPECT_EQ(t.Store()->ReadValue(MapSectionName("Defaults\\Alarms\\Feline\\SpO2") + "/High"),
              std::to_string(factory.high));
}

// An export of the previous release (its canine heart-rate High 180, the
// species Feline) imports into this one and is in force after loading.
TEST(SettingsTable, AnExportOfThePreviousReleaseImports)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    t.app.m_config.clinic = "Hill Vets";
    ASSERT_TRUE(t.app.SaveClinicInfo());
    std::string refusal;
    CQuorinAppCore::ImportNotes notes;
    ASSERT_TRUE(t.app.RestoreSettings("HKCU", std::string(QUORIN_SOURCE_DIR) + "/tests/app/fixtures/previous-release.Quorin",
                                      kProgramKey, &refusal, &notes))
        << refusal;
    EXPECT_TRUE(notes.kept.empty());
    t.app.LoadSettings();
    EXPECT_EQ(t.app.m_config.alarmLimits[0][kParamHeartRate].high, 180);
    EXPECT_EQ(t.app.m_config.species, 1);
    EXPECT_EQ(t.app.m_config.clinic, "Hill Vets") << "a value the file lacks stays";
}

// A file that passes but cannot be saved is told as such, not as a file
// that could not be read, and changes nothing.
TEST(SettingsTable, AnImportTheStoreRefusesSaysItCouldNotBeSaved)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    const Values before = t.Store()->ReadAll();
    Values changed = before;
    changed[MapSectionName(kSectionValues) + "/Species"] = "2";
    const std::string file = t.folder / "sound.Quorin";
    std::ofstream(file) << Text(changed);
    t.Store()->SetReadOnly(true);
    std::string refusal;
    CQuorinAppCore::ImportNotes notes;
    EXPECT_FALSE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal, &notes));
    EXPECT_EQ(refusal, "");
    EXPECT_FALSE(notes.notSaved.empty());
    EXPECT_EQ(t.Store()->ReadAll(), before);
}
