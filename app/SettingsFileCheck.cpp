#include "app/SettingsFileCheck.h"

#include <algorithm>
#include <optional>

#include "app/RemoteConfiguration.h"
#include "app/SettingsNames.h"
#include "app/SettingsRanges.h"
#include "link/LiveData.h"
#include "platform/PortMap.h"

namespace {

std::string PathOf(const std::string& section, const std::string& name)
{
    return MapSectionName(section) + "/" + name;
}

// As the file shows it: "[Defaults\Alarms\Canine\HR] Low".
std::string Entry(const std::string& path)
{
    const auto slash = path.rfind('/');
    std::string section = path.substr(0, slash == std::string::npos ? 0 : slash);
    std::replace(section.begin(), section.end(), '/', '\\');
    return "[" + section + "] " + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Values other writers keep in the settings beside those a save writes:
// the practice's details, the gas probe count, the update check, the
// launcher's list of remotes and the port map.
bool WrittenElsewhere(const std::string& path)
{
    for (const char* name : {kValueHospital, kValueRecordPath, kValueClinic, kValueAddress1, kValueAddress2,
             kValueCity, kValueState, kValueZip, kValuePhone, kValueEmail, kValueGasProbeUses})
        if (path == PathOf(kSectionValues, name))
            return true;
    if (path == PathOf(kSectionSettings, kValueLastCheckForUpdates) || path == PathOf(kSectionRemotes, kValueRNum))
        return true;
    for (int n = 1; n <= kMaxRemotes; ++n)
        for (const char* name : {kValueRType, kValueRName, kValueRPort})
            if (path == PathOf(kSectionRemotes, name + std::to_string(n)))
                return true;
    const std::string portMap = MapSectionName(kPortMapSection) + "/";
    return path.rfind(portMap, 0) == 0 && ComPortName(path.substr(portMap.size())).has_value();
}

struct Checker {
    const IProfileStore::Values& file;
    std::string refusal;

    bool Refuse(std::string why)
    {
        if (refusal.empty())
            refusal = std::move(why);
        return false;
    }

    // The integer at `path`; present, as the file has every saved value.
    std::optional<int32_t> Integer(const std::string& path)
    {
        const std::string& text = file.at(path);
        if (const auto value = ParseProfileInt(text))
            return static_cast<int32_t>(*value);
        Refuse(Entry(path) + "=" + text + " is not a whole number");
        return std::nullopt;
    }

    std::optional<int32_t> Within(const std::string& path, IntBounds bounds)
    {
        const auto value = Integer(path);
        if (!value)
            return std::nullopt;
        if (!bounds.Holds(*value)) {
            Refuse(Entry(path) + "=" + file.at(path) + " is outside " + std::to_string(bounds.first) + " to " +
                   std::to_string(bounds.last));
            return std::nullopt;
        }
        return value;
    }

    bool Bounded(const char* section, const char* name, IntBounds bounds)
    {
        return Within(PathOf(section, name), bounds).has_value();
    }

    bool AlarmLimit(int species, int parameter)
    {
        const std::string section = std::string(kAlarmSpeciesPrefixes[species]) + kAlarmParameterNames[parameter];
        const IntBounds bounds = StoredLimitBounds(parameter);
        const auto high = Within(PathOf(section, kValueHigh), bounds);
        if (!high)
            return false;
        if (parameter == kParamApnea)
            return true;
        const auto low = Within(PathOf(section, kValueLow), bounds);
        if (!low)
            return false;
        if (*high < *low)
            return Refuse(Entry(PathOf(section, kValueHigh)) + "=" + std::to_string(*high) + " is below " +
                          kValueLow + "=" + std::to_string(*low));
        return true;
    }
};

} // namespace

std::string SettingsFileRefusal(const IProfileStore::Values& file, const IProfileStore::Values& saved)
{
    for (const auto& [path, value] : file)
        if (saved.count(path) == 0 && !WrittenElsewhere(path))
            return Entry(path) + " is not a setting Quorin writes";
    for (const auto& [path, value] : saved)
        if (file.count(path) == 0)
            return Entry(path) + " is missing: the file is incomplete";

    Checker check{file, {}};
    (void)(check.Bounded(kSectionValues, kValueEcgSweep, kEcgSweepBounds) &&
           check.Bounded(kSectionValues, kValueCO2Sweep, kCO2SweepBounds) &&
           check.Bounded(kSectionValues, kValueSpecies, kSpeciesBounds) &&
           check.Bounded(kSectionValues, kValuePrimaryAgent, kAgentBounds) &&
           check.Bounded(kSectionValues, kValueSecondaryAgent, kAgentBounds) &&
           check.Bounded(kSectionValues, kValueRecordMode, kRecordModeBounds) &&
           check.Bounded(kSectionValues, kValueRecentPointer, kRecentPointerBounds) &&
           check.Bounded(kSectionBpSettings, kValueInterval, kBpIntervalBounds) &&
           check.Bounded(kSectionBpSettings, kValueInitialPressure, kInitialPressureBounds));
    for (int s = 0; s < kSpeciesCount && check.refusal.empty(); ++s) {
        const std::string species = kSpeciesNames[s];
        (void)(check.Bounded((kSectionBpPrefix + species).c_str(), kValueCuffSize, kCuffSizeBounds) &&
               check.Bounded((kSectionAlarmsPrefix + species).c_str(), kValueGain, kGainBounds));
        for (int p = 0; p < kAlarmParameterCount && check.refusal.empty(); ++p)
            (void)check.AlarmLimit(s, p);
    }
    return check.refusal;
}
