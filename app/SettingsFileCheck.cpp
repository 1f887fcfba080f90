#include "app/SettingsFileCheck.h"

#include <algorithm>
#include <map>

#include "app/RemoteConfiguration.h"
#include "app/SettingsNames.h"
#include "app/SettingsTable.h"
#include "link/LiveData.h"
#include "platform/PortMap.h"

namespace {

// As the file shows it: "[Defaults\Alarms\Canine\HR] Low".
std::string Entry(const std::string& path)
{
    const auto slash = path.rfind('/');
    std::string section = path.substr(0, slash == std::string::npos ? 0 : slash);
    std::replace(section.begin(), section.end(), '/', '\\');
    return "[" + section + "] " + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// A value as the box shows it: short, and on one line.
std::string Quoted(const std::string& text)
{
    constexpr std::size_t kShown = 40;
    std::string out;
    for (const char c : text.substr(0, kShown))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return text.size() > kShown ? out + "..." : out;
}

// Values a save always writes; "Hospital" and "RecordPath" only when set.
bool AlwaysSaved(const SettingEntry& e)
{
    return e.writer == SettingWriter::Save && e.name != kValueHospital && e.name != kValueRecordPath;
}

// The stored path of a file's value: the table's spelling, or for the port
// map the port's own name.
std::string CanonicalPath(const SettingEntry& e, const std::string& filePath)
{
    if (!e.name.empty())
        return e.Path();
    return e.Path() + *ComPortName(filePath.substr(filePath.rfind('/') + 1));
}

}  // namespace

SettingsImportPlan PlanSettingsImport(const IProfileStore::Values& file, const std::string& duplicate,
                                      const IProfileStore::Values& current)
{
    SettingsImportPlan plan;
    auto refuse = [&plan](std::string why) {
        plan.refusal = std::move(why);
        plan.values.clear();
        plan.kept.clear();
        return plan;
    };
    if (!duplicate.empty())
        return refuse(Entry(duplicate) + " is given twice");

    // Each value under the table's name for it; two spellings of one name
    // are one value given twice.
    std::map<std::string, std::string> imported;
    std::map<std::string, std::string> spelledAs;
    for (const auto& [path, text] : file) {
        const SettingEntry* entry = FindSetting(path);
        if (entry == nullptr)
            return refuse(Entry(path) + " is not a setting Quorin writes");
        const std::string canonical = CanonicalPath(*entry, path);
        if (const auto seen = spelledAs.find(canonical); seen != spelledAs.end())
            return refuse(Entry(path) + " is given twice (also as " + Entry(seen->second) + ")");
        spelledAs[canonical] = path;
        const auto accepted = entry->Accept(text);
        if (!accepted)
            return refuse(Entry(path) + "=" + Quoted(text) + " is not allowed: it must be " + entry->AllowedText());
        imported[canonical] = *accepted;
    }

    bool anySaved = false;
    for (const SettingEntry& e : SettingsTable()) {
        if (!AlwaysSaved(e))
            continue;
        if (imported.count(e.Path()) != 0)
            anySaved = true;
        else
            plan.kept.push_back(e.Shown());
    }
    if (!anySaved)
        return refuse("it holds none of the saved settings: it is not a Quorin settings file");

    // What no version of Quorin writes goes with the import, as it always did.
    for (const auto& [path, text] : current)
        if (FindSetting(path) != nullptr)
            plan.values[path] = text;
    for (const auto& [path, text] : imported)
        plan.values[path] = text;

    // A High below its Low, whether both come from the file or one stays.
    for (int s = 0; s < kSpeciesCount; ++s) {
        for (int p = 0; p < kAlarmParameterCount; ++p) {
            if (p == kParamApnea)
                continue;
            const std::string section = std::string(kAlarmSpeciesPrefixes[s]) + kAlarmParameterNames[p];
            const SettingEntry& high = SettingNamed(section, kValueHigh);
            const SettingEntry& low = SettingNamed(section, kValueLow);
            const auto h = plan.values.find(high.Path());
            const auto l = plan.values.find(low.Path());
            if (h == plan.values.end() || l == plan.values.end())
                continue;
            const auto highValue = high.AcceptInt(h->second);
            const auto lowValue = low.AcceptInt(l->second);
            if (highValue && lowValue && *highValue < *lowValue)
                return refuse(high.Shown() + "=" + h->second + " is below " + kValueLow + "=" + l->second);
        }
    }
    return plan;
}
