#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "AppTestSupport.h"
#include "link/LiveData.h"
#include "platform/SettingsFile.h"

namespace {

std::string Path(const std::string& section, const std::string& name)
{
    return MapSectionName(section) + "/" + name;
}

std::string TextOf(const std::string& file)
{
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// The first `count` lines of `text`, each with its line end.
std::string FirstLines(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < count; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// A store after a start-up save, with the values other writers add.
void StartUpWithEveryWriter(AppOnMemoryStore& t)
{
    t.StartUp();
    t.Put("PortMap", "COM5", "/dev/rfcomm0");
    t.Put("Defaults\\Remotes", "RNum", "1");
    t.Put("Defaults\\Remotes", "RName1", "Norq-SL 0042");
    t.Put("Defaults\\Values", "Clinic", "Hill Vets");
    t.Put("Defaults\\Values", "RecordPath", t.folder / "episodes");
    t.Put("Settings", "Last Check For Updates", "12/01/2026");
}

}  // namespace

// Each file is an export spoiled one way; it changes nothing and the
// refusal names its first bad entry.
TEST(SettingsFiles, AnImportThatFailsTheCheckChangesNothingAndNamesTheEntry)
{
    using Values = IProfileStore::Values;
    using Edit = std::function<void(Values&)>;
    const std::string hr = "Defaults\\Alarms\\Canine\\HR";
    const std::string temperature = "Defaults\\Alarms\\Canine\\Temperature";
    const std::string spO2 = "Defaults\\Alarms\\Other\\SpO2";
    auto set = [](const std::string& section, const char* name, const char* value) -> Edit {
        return [=](Values& v) { v[Path(section, name)] = value; };
    };
    const struct {
        const char* what;
        Edit edit;
        std::string named;
    } cases[] = {
        {"heart rate far above its range", set(hr, "Low", "5000"), "[" + hr + "] Low=5000 is outside 0 to 800"},
        {"temperatures below zero",
         [&](Values& v) { set(temperature, "High", "-50")(v); set(temperature, "Low", "-400")(v); },
         "[" + temperature + "] High=-50 is outside 701 to 1100"},
        {"70.0 F, which the dialog refuses", set(temperature, "Low", "700"), "] Low=700 is outside 701 to 1100"},
        {"low above high",
         [&](Values& v) { set(spO2, "High", "90")(v); set(spO2, "Low", "95")(v); },
         "[" + spO2 + "] High=90 is below Low=95"},
        {"a gas outside", set("Defaults\\Alarms\\Feline\\O2 Expired", "Low", "99"), "Expired] Low=99 is outside 100"},
        {"apnea time", set("Defaults\\Alarms\\Equine\\Apnea", "High", "61"), "Apnea] High=61 is outside 20 to 60"},
        {"no number", set(hr, "High", "lots"), "[" + hr + "] High=lots is not a whole number"},
        {"no such species", set("Defaults\\Values", "Species", "4"), "[Defaults\\Values] Species=4 is outside 0 to 3"},
        {"a cuff size", set("Defaults\\BP\\Feline", "Cuff Size", "7"), "Cuff Size=7 is outside 0 to 6"},
        {"a pressure", set("Defaults\\BP\\Settings", "Initial Pressure", "301"), "Pressure=301 is outside 0 to 300"},
        {"a gain", set("Defaults\\Alarms\\Other", "Gain", "-1"), "[Defaults\\Alarms\\Other] Gain=-1 is outside 0 to 4"},
        {"a sweep", set("Defaults\\Values", "EcgSweep", "0"), "EcgSweep=0 is outside 1 to 8"},
        {"a missing section",
         [](Values& v) { std::erase_if(v, [](const auto& e) { return e.first.find("Equine/MAP/") != std::string::npos; }); },
         "[Defaults\\Alarms\\Equine\\MAP] High is missing"},
        {"an unknown key", set("Defaults\\Values", "Added Later", "1"), "[Defaults\\Values] Added Later is not a setting"},
        {"a port map name that is no port", set("PortMap", "Printer", "/dev/lp0"), "[PortMap] Printer is not a setting"},
    };

    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    const Values before = t.Store()->ReadAll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Values spoiled = before;
        c.edit(spoiled);
        std::string text;
        ASSERT_TRUE(SettingsText(spoiled, text));
        std::ofstream(t.folder / "spoiled.Quorin", std::ios::trunc) << text;
        std::string refusal;
        EXPECT_FALSE(t.app.RestoreSettings("HKCU", t.folder / "spoiled.Quorin", kProgramKey, &refusal));
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
        EXPECT_EQ(t.Store()->ReadAll(), before);
    }
}

TEST(SettingsFiles, AFileCutAtALineEndOrFarTooLargeIsRefused)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    const IProfileStore::Values before = t.Store()->ReadAll();
    const std::string file = t.folder / "export.Quorin";
    ASSERT_TRUE(t.app.BackupSettings("HKCU", kProgramKey, file));
    const std::string whole = TextOf(file);
    const auto lines = static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '\n'));

    // Each cut ends among the values a save always writes.
    std::string padded = whole;
    padded.append(kMaxSettingsFileBytes, ';');
    const struct {
        std::string text;
        std::string named;
    } cases[] = {
        {FirstLines(whole, 3), "is missing: the file is incomplete"},
        {FirstLines(whole, lines / 2), "is missing: the file is incomplete"},
        {FirstLines(whole, lines - 12), "is missing: the file is incomplete"},
        {padded, "larger than 1024 KB"},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string refusal;
        EXPECT_FALSE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal)) << c.text.size();
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
        EXPECT_EQ(t.Store()->ReadAll(), before);
    }
}

// Limits at the very edges of the dialog's ranges, and every writer's
// values: the export imports back as it was.
TEST(SettingsFiles, AnExportAlwaysPassesAndImportsBackUnchanged)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    RemoteConfiguration& c = t.app.m_storedConfig;
    c.alarmLimits[0][kParamTemperature] = {1100, 701, 1, 0};
    c.alarmLimits[1][kParamHeartRate] = {800, 800, 0, 1};
    c.alarmLimits[2][kParamO2Ins] = {1000, 100, 1, 1};
    c.alarmLimits[3][kParamApnea] = {60, 0, 1, 0};
    c.species = 3;
    c.hospital = "Hill";
    ASSERT_TRUE(t.app.SaveSettings());
    const IProfileStore::Values exported = t.Store()->ReadAll();
    const std::string file = t.folder / "edges.Quorin";
    ASSERT_TRUE(t.app.BackupSettings("HKCU", kProgramKey, file));

    c.species = 0;
    ASSERT_TRUE(t.app.SaveSettings());
    std::string refusal = "unset";
    ASSERT_TRUE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal)) << refusal;
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(t.Store()->ReadAll(), exported);
}
