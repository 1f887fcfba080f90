#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "AppTestSupport.h"
#include "link/LiveData.h"
#include "platform/SettingsFile.h"

namespace {

using Values = IProfileStore::Values;

std::string Path(const std::string& section, const std::string& name)
{
    return MapSectionName(section) + "/" + name;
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
    t.Put("Defaults\\Remotes", "RName1", "Norq-SL 0042");
    t.Put("Defaults\\Values", "Clinic", "Hill Vets");
    t.Put("Settings", "Last Check For Updates", "2026-12-01 09:30:00");
}

}  // namespace

// Each file is an export spoiled one way; it changes nothing and the
// refusal names its first bad entry. (Bad values of each entry: the
// settings table's tests.)
TEST(SettingsFiles, AnImportThatFailsTheCheckChangesNothingAndNamesTheEntry)
{
    AppOnMemoryStore t;
    StartUpWithEveryWriter(t);
    const Values before = t.Store()->ReadAll();
    std::string whole;
    ASSERT_TRUE(SettingsText(before, whole));

    // A file's text from the exported values and text.
    using Spoil = std::function<std::string(Values)>;
    auto set = [](std::vector<std::pair<std::string, std::string>> edits) -> Spoil {
        return [=](Values v) {
            for (const auto& [path, value] : edits)
                v[path] = value;
            std::string text;
            EXPECT_TRUE(SettingsText(v, text));
            return text;
        };
    };
    const std::string spO2 = "Defaults\\Alarms\\Other\\SpO2";
    const struct {
        Spoil spoil;
        std::string named;
    } cases[] = {
        {set({{Path(spO2, "High"), "90"}, {Path(spO2, "Low"), "95"}}), "[" + spO2 + "] High=90 is below Low=95"},
        {set({{Path("Defaults\\Values", "Added Later"), "1"}}), "[Defaults\\Values] Added Later is not a setting"},
        {set({{Path("PortMap", "Printer"), "/dev/lp0"}}), "[PortMap] Printer is not a setting"},
        // Cut before the first saved value: nothing of the settings is left.
        {[&](Values) { return FirstLines(whole, 3); }, "not a Quorin settings file"},
        {[&](Values) { return whole + std::string(kMaxSettingsFileBytes, ';'); }, "larger than 1024 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        std::ofstream(t.folder / "spoiled.Quorin", std::ios::trunc) << c.spoil(before);
        std::string refusal;
        EXPECT_FALSE(t.app.RestoreSettings("HKCU", t.folder / "spoiled.Quorin", kProgramKey, &refusal));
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
    c.recordPath = t.folder / "episodes";
    ASSERT_TRUE(t.app.SaveSettings());
    const Values exported = t.Store()->ReadAll();
    const std::string file = t.folder / "edges.Quorin";
    ASSERT_TRUE(t.app.BackupSettings("HKCU", kProgramKey, file));

    c.species = 0;
    ASSERT_TRUE(t.app.SaveSettings());
    std::string refusal = "unset";
    ASSERT_TRUE(t.app.RestoreSettings("HKCU", file, kProgramKey, &refusal)) << refusal;
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(t.Store()->ReadAll(), exported);
}
