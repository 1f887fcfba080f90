/*
 * Builds, once, the table of every setting value the program reads or writes, giving each its
 * section and name, the rule a stored text must meet (type, bounds, allowed list), which part of
 * the program writes it and accessors into a RemoteConfiguration. Loading, saving and the file
 * import all walk this table. FindSetting finds an entry by a path in any letter case, and for
 * COM-port values falls back to the nameless port-map entry, which must stay last. Accept and
 * AcceptInt check stored text and give its stored form; AllowedText puts the rule into words for
 * logs and refusals. Alarm-limit bounds come from kRanges through StoredLimitBounds.
 */
#include "app/SettingsTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <strings.h>
#include <unordered_map>

#include "app/SettingsNames.h"
#include "link/AgentCodes.h"
#include "link/LiveData.h"
#include "platform/PortMap.h"
#include "platform/ProfileStore.h"

namespace {

// The bounds are doubles and the shown values floats: 70.0 F lies below
// 70.049 and is refused, O2 at exactly 10 is taken.
constexpr AlarmLimitRange kRanges[kAlarmParameterCount] = {
    {0, 800, 1},           // HR
    {70.049, 110.049, 10}, // Temperature
    {0, 120, 1},           // RR
    {70, 100, 1},          // SpO2
    {20, 60, 1},           // Apnea, seconds
    {0, 300, 1},           // Systolic
    {0, 300, 1},           // Diastolic
    {0, 300, 1},           // MAP
    {0, 10.049, 10},       // CO2 Inspired
    {10, 100.049, 10},     // O2 Inspired
    {0, 100.049, 10},      // N2O Inspired
    {0, 10.049, 10},       // CO2 Expired
    {10, 100.049, 10},     // O2 Expired
    {0, 100.049, 10},      // N2O Expired
    {0, 5.049, 10},        // Halothane Inspired
    {0, 5.049, 10},        // Enflurane Inspired
    {0, 5.049, 10},        // Isoflurane Inspired
    {0, 8.049, 10},        // Sevoflurane Inspired
    {0, 18.049, 10},       // Desflurane Inspired
    {0, 5.049, 10},        // Halothane Expired
    {0, 5.049, 10},        // Enflurane Expired
    {0, 5.049, 10},        // Isoflurane Expired
    {0, 8.049, 10},        // Sevoflurane Expired
    {0, 18.049, 10},       // Desflurane Expired
};

// Both enables and every on/off value use kFlag.
constexpr IntBounds kFlag{0, 1};
// AllowedText recognises these exact bounds and says "any whole number".
constexpr IntBounds kAnyInteger{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

std::string Trimmed(const std::string& text)
{
    // Only spaces and tabs are trimmed; all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsDigits(const std::string& text, std::size_t at, std::size_t count)
{
    // Callers keep at + count inside the text; IsDate checks the length first.
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int Number(const std::string& text, std::size_t at, std::size_t count)
{
    // Called only after IsDigits, so stoi neither throws nor overflows.
    return std::stoi(text.substr(at, count));
}

// "2026-12-13 07:05:00", as the update check writes it.
bool IsDate(const std::string& text)
{
    // A fixed 19-character layout: separators at 4, 7, 10, 13 and 16.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    // Four digits of year at 0, two digits for each other field.
    for (const std::size_t at : {0u, 5u, 8u, 11u, 14u, 17u})
        if (!IsDigits(text, at, at == 0 ? 4 : 2))
            return false;
    const int month = Number(text, 5, 2), day = Number(text, 8, 2);
    // The hour must be below 24 and the minutes and seconds below 60.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && Number(text, 11, 2) < 24 &&
           Number(text, 14, 2) < 60 && Number(text, 17, 2) < 60;
}

// Order matters: the save-written values come in save order, and the port map goes last because
// FindSetting returns back() for any COM port.
std::vector<SettingEntry> BuildTable()
{
    using R = RemoteConfiguration;
    std::vector<SettingEntry> table;
    // Entries made here get no type or writer, leaving those fields at their defaults.
    auto integer = [&table](std::string section, std::string name, IntBounds bounds, int32_t R::*member,
                            std::vector<int32_t> allowed = {}) {
        SettingEntry e;
        e.section = std::move(section);
        e.name = std::move(name);
        e.bounds = bounds;
        e.allowed = std::move(allowed);
        // The accessor returns a pointer into whichever configuration it is given, so one entry
        // serves stored, factory and working copies.
        e.integer = [member](R& c) { return &(c.*member); };
        table.push_back(std::move(e));
    };
    auto value = [&](const char* name, IntBounds bounds, int32_t R::*member, std::vector<int32_t> allowed = {}) {
        integer(kSectionValues, name, bounds, member, std::move(allowed));
    };
    auto text = [&table](std::string section, std::string name, SettingType type, SettingWriter writer,
                         std::string R::*member) {
        SettingEntry e;
        e.section = std::move(section);
        e.name = std::move(name);
        e.type = type;
        e.writer = writer;
        // With no member the entry has no accessor, so loading and saving pass over it and only
        // the import checks it.
        if (member != nullptr)
            e.text = [member](R& c) { return &(c.*member); };
        table.push_back(std::move(e));
    };

    // In the order a save writes them.
    text(kSectionValues, kValueHospital, SettingType::Text, SettingWriter::Save, &R::hospital);
    value(kValueCO2Save, kFlag, &R::co2Save);
    value(kValueAutoSave, kFlag, &R::autoSave);
    value(kValueSaveAllBp, kFlag, &R::saveAllBpMeasurements);
    value(kValueSingleInstance, kFlag, &R::singleInstance);
    value(kValueHrFromSpO2, kFlag, &R::hrFromSpO2);
    value(kValueBpNotifyTone, kFlag, &R::bpNotifyTone);
    value(kValueRespirationTone, kFlag, &R::respirationTone);
    // 0 is no port yet.
    value(kValuePortNum, {0, 998}, &R::portNum);
    // Changes the entry just added: 0 means no port chosen, while a real port number runs from 1
    // to 998.
    table.back().ports = IntBounds{1, 998};
    // The list narrows the bounds: 3 lies between 1 and 8 but is refused.
    value(kValueEcgSweep, {1, 8}, &R::ecgSweep, {1, 2, 4, 8});
    value(kValueCO2Sweep, {1, 4}, &R::co2Sweep, {1, 2, 4});
    value(kValueSpecies, {0, kSpeciesCount - 1}, &R::species);
    value(kValueCO2Scale, kFlag, &R::co2Scale);
    value(kValueHeartRatesAbove400, kFlag, &R::heartRatesAbove400);
    value(kValueNotch, kFlag, &R::notch);
    value(kValueBandwidth, kFlag, &R::bandwidth);
    value(kValueRMarker, kFlag, &R::rMarker);
    value(kValueQrsTone, kFlag, &R::qrsTone);
    value(kValueGrid, kFlag, &R::grid);
    value(kValueShowSpO2, kFlag, &R::showSpO2);
    value(kValueShowResp, kFlag, &R::showResp);
    value(kValueAlarmTones, kFlag, &R::alarmTones);
    value(kValueAlarms, kFlag, &R::alarms);
    value(kValueReviewer, kFlag, &R::reviewer);
    value(kValueShowO2, kFlag, &R::showO2);
    value(kValueAutoAVImark, kFlag, &R::autoAVImark);
    value(kValueWinBluetooth, kFlag, &R::winBluetooth);
    // Only these two are typed Flag here, so loading turns a stored 7 into 1 instead of the
    // factory value.
    table.back().type = SettingType::Flag;
    value(kValueTwoPageReport, kFlag, &R::twoPageReport);
    table.back().type = SettingType::Flag;
    value(kValueRecordMode, kFlag, &R::recordMode);
    value(kValueAutoTrend, {0, 900}, &R::autoTrend, {0, 60, 120, 180, 300, 600, 900});
    value(kValueEventCapture, {60, 900}, &R::eventCapture, {60, 120, 180, 300, 600, 900});
    value(kValueAlarmSnooze, {0, 1800}, &R::alarmSnooze, {0, 10, 30, 60, 300, 600, 1800});
    value(kValueDefaultWtUnit, {0, 3}, &R::defaultWtUnit);
    value(kValueShowDesflurane, kFlag, &R::showDesflurane);
    value(kValueShowEnflurane, kFlag, &R::showEnflurane);
    value(kValueShowHalothane, kFlag, &R::showHalothane);
    value(kValueShowN2O, kFlag, &R::showN2O);
    value(kValueO2Environment, {0, 2}, &R::o2Environment);
    // The link's agent codes, halothane first.
    value(kValuePrimaryAgent, {1, kAgentCount}, &R::primaryAgent);
    value(kValueSecondaryAgent, {1, kAgentCount}, &R::secondaryAgent);
    value(kValueCheckForUpdates, kFlag, &R::checkForUpdates);
    value(kValueSoundProfile, {0, 3}, &R::soundProfile);
    text(kSectionValues, kValueRecordPath, SettingType::Path, SettingWriter::Save, &R::recordPath);
    // The unit entries set no bounds themselves.
    for (int i = 0; i < kUnitCount; ++i) {
        SettingEntry e;
        e.section = kSectionUnits;
        e.name = kUnitValueNames[i];
        e.integer = [i](R& c) { return &c.units[i]; };
        table.push_back(std::move(e));
    }
    for (int s = 0; s < kSpeciesCount; ++s) {
        SettingEntry e;
        e.section = std::string(kSectionBpPrefix) + kSpeciesNames[s];
        e.name = kValueCuffSize;
        e.bounds = {0, 6};
        e.integer = [s](R& c) { return &c.cuffSize[s]; };
        table.push_back(std::move(e));
    }
    integer(kSectionBpSettings, kValueInterval, {0, 7}, &R::bpInterval);
    integer(kSectionBpSettings, kValueInitialPressure, {0, 300}, &R::initialPressure);  // mmHg
    for (int s = 0; s < kSpeciesCount; ++s) {
        for (int p = 0; p < kAlarmParameterCount; ++p) {
            const std::string section = std::string(kAlarmSpeciesPrefixes[s]) + kAlarmParameterNames[p];
            // For Temperature this gives ceil(700.49)=701 to floor(1100.49)=1100, so a stored 700
            // is refused.
            const IntBounds limits = StoredLimitBounds(p);
            const std::pair<const char*, int32_t AlarmLimit::*> fields[] = {{kValueHigh, &AlarmLimit::high},
                {kValueLow, &AlarmLimit::low}, {kValueHighEnable, &AlarmLimit::highEnable},
                {kValueLowEnable, &AlarmLimit::lowEnable}};
            for (const auto& [name, field] : fields) {
                SettingEntry e;
                e.section = section;
                e.name = name;
                const bool limit = field == &AlarmLimit::high || field == &AlarmLimit::low;
                // The apnea time has no Low: whatever is stored there is unused.
                e.bounds = !limit ? kFlag : (p == kParamApnea && field == &AlarmLimit::low ? kAnyInteger : limits);
                // field is captured by value because structured bindings cannot be captured
                // directly.
                e.integer = [s, p, field = field](R& c) { return &(c.alarmLimits[s][p].*field); };
                table.push_back(std::move(e));
            }
        }
    }
    for (int i = 0; i < kRecentCount; ++i) {
        SettingEntry e;
        e.section = kSectionValues;
        e.name = kValueRecentPrefix + std::to_string(i);
        // Text entries take any text, so a recent file name is never refused.
        e.type = SettingType::Text;
        e.text = [i](R& c) { return &c.recent[i]; };
        table.push_back(std::move(e));
    }
    // Keeps the pointer inside the recent list, from 0 to kRecentCount - 1.
    value(kValueRecentPointer, {0, kRecentCount - 1}, &R::recentPointer);
    value(kValueMaxEcgWaveforms, {1, 4}, &R::maxEcgWaveforms);
    for (int s = 0; s < kSpeciesCount; ++s) {
        SettingEntry e;
        e.section = std::string(kSectionAlarmsPrefix) + kSpeciesNames[s];
        e.name = kValueGain;
        e.bounds = {0, 4};
        e.integer = [s](R& c) { return &c.gain[s]; };
        table.push_back(std::move(e));
    }

    // Written by others: the practice dialog, the probe count, the update
    // check, the launcher and the port map.
    for (auto member : {std::pair{kValueClinic, &R::clinic}, std::pair{kValueAddress1, &R::address1},
             std::pair{kValueAddress2, &R::address2}, std::pair{kValueCity, &R::city},
             std::pair{kValueState, &R::state}, std::pair{kValueZip, &R::zip}, std::pair{kValuePhone, &R::phone},
             std::pair{kValueEmail, &R::email}})
        text(kSectionValues, member.first, SettingType::Text, SettingWriter::Practice, member.second);
    value(kValueGasProbeUses, {0, 20}, &R::gasProbeUses);
    // Gives the entry just added its own writer, so a save does not write it and the import does
    // not ask for it.
    table.back().writer = SettingWriter::ProbeCount;
    // Checked as a date on import; with no accessor, loading leaves it alone.
    text(kSectionSettings, kValueLastCheckForUpdates, SettingType::Date, SettingWriter::UpdateCheck, nullptr);
    auto launcher = [&table](std::string name, SettingType type, IntBounds bounds) {
        SettingEntry e;
        e.section = kSectionRemotes;
        e.name = std::move(name);
        e.type = type;
        e.bounds = bounds;
        e.writer = SettingWriter::Launcher;
        table.push_back(std::move(e));
    };
    // Launcher entries have no accessors: only the import checks them.
    launcher(kValueRNum, SettingType::Integer, {0, kMaxRemotes});
    for (int n = 1; n <= kMaxRemotes; ++n) {
        launcher(kValueRType + std::to_string(n), SettingType::Integer, {0, kRemoteTypeCount - 1});
        launcher(kValueRName + std::to_string(n), SettingType::Text, {});
        // The switcher's dialog stores 0 to 255; COM1 is never a remote's.
        launcher(kValueRPort + std::to_string(n), SettingType::Integer, {0, 255});
        // Stored values may be 0 to 255, but a chosen remote port runs from 2 to 255.
        table.back().ports = IntBounds{2, 255};
    }
    // A nameless entry whose path ends in "/"; FindSetting hands it out for every valid COM-port
    // value in its section.
    SettingEntry portMap;
    portMap.section = kPortMapSection;
    portMap.type = SettingType::Text;
    portMap.writer = SettingWriter::PortMap;
    table.push_back(std::move(portMap));
    return table;
}

std::string Lower(std::string text)
{
    // The cast keeps chars with the high bit set from giving tolower a negative argument.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool SameLetters(const std::string& a, const std::string& b)
{
    // Compares without regard to letter case.
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

const AlarmLimitRange& AlarmRangeOf(int parameter)
{
    return kRanges[parameter];
}

bool ShownLimitInRange(int parameter, double shown)
{
    const AlarmLimitRange& range = kRanges[parameter];
    return shown >= range.min && shown <= range.max;
}

IntBounds StoredLimitBounds(int parameter)
{
    // No bound lies within a float's error of a stored tenth.
    const AlarmLimitRange& range = kRanges[parameter];
    // ceil and floor keep the bounds to stored values the dialog would take: 5.049 with scale 10
    // gives at most 50.
    return {static_cast<int32_t>(std::ceil(range.min * range.scale)),
            static_cast<int32_t>(std::floor(range.max * range.scale))};
}

std::string SettingEntry::Path() const
{
    // Sections keep backslashes in the table; MapSectionName gives the form the store uses.
    return MapSectionName(section) + "/" + name;
}

std::string SettingEntry::Shown() const
{
    // The nameless port-map entry shows as "COM port".
    return "[" + section + "] " + (name.empty() ? std::string("COM port") : name);
}

std::string SettingEntry::AllowedText() const
{
    switch (type) {
    case SettingType::Text: return "any text";
    case SettingType::Path: return "an absolute path (starting with /) or nothing";
    case SettingType::Date: return "a date written as YYYY-MM-DD HH:MM:SS";
    case SettingType::Flag:
    case SettingType::Integer: break;
    }
    // EcgSweep reads "one of 1, 2, 4, 8"; PortNum reads "a whole number from 0 to 998".
    if (bounds.first == kAnyInteger.first && bounds.last == kAnyInteger.last)
        return "any whole number";
    if (allowed.empty())
        return "a whole number from " + std::to_string(bounds.first) + " to " + std::to_string(bounds.last);
    std::string out = "one of ";
    for (std::size_t i = 0; i < allowed.size(); ++i)
        out += (i == 0 ? "" : ", ") + std::to_string(allowed[i]);
    return out;
}

std::optional<int32_t> SettingEntry::AcceptInt(const std::string& text) const
{
    // Surrounding spaces and tabs are trimmed before ParseProfileInt parses the text.
    const auto parsed = ParseProfileInt(Trimmed(text));
    if (!parsed)
        return std::nullopt;
    const auto value = static_cast<int32_t>(*parsed);
    // The bounds are checked first, then the allowed list if there is one.
    if (!bounds.Holds(value))
        return std::nullopt;
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), value) == allowed.end())
        return std::nullopt;
    return value;
}

std::optional<std::string> SettingEntry::Accept(const std::string& text) const
{
    switch (type) {
    // Text passes unchanged, without being trimmed.
    case SettingType::Text: return text;
    case SettingType::Path:
        // Empty is the episode folder.
        if (!text.empty() && text[0] != '/')
            return std::nullopt;
        return text;
    case SettingType::Date:
        if (!IsDate(Trimmed(text)))
            return std::nullopt;
        // The stored form is the trimmed date.
        return Trimmed(text);
    case SettingType::Flag:
    case SettingType::Integer: break;
    }
    // A number is stored as std::to_string of its value, in plain decimal, whatever spelling was
    // accepted.
    if (const auto value = AcceptInt(text))
        return std::to_string(*value);
    return std::nullopt;
}

const std::vector<SettingEntry>& SettingsTable()
{
    // Built once on first use; the vector is never changed afterwards, so the pointers FindSetting
    // keeps stay valid.
    static const std::vector<SettingEntry> table = BuildTable();
    return table;
}

const SettingEntry* FindSetting(const std::string& path)
{
    // By the path in lower case; the port map's entry stands for every port.
    static const std::unordered_map<std::string, const SettingEntry*> byPath = [] {
        std::unordered_map<std::string, const SettingEntry*> map;
        for (const SettingEntry& e : SettingsTable())
            if (!e.name.empty())
                map.emplace(Lower(e.Path()), &e);
        return map;
    }();
    if (const auto found = byPath.find(Lower(path)); found != byPath.end())
        return found->second;
    // A path whose section matches the port map's in any letter case and whose last part
    // ComPortName accepts gets the port-map entry; anything else gives null.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || !SameLetters(path.substr(0, slash), kPortMapSection) ||
        !ComPortName(path.substr(slash + 1)))
        return nullptr;
    return &SettingsTable().back();
}

const SettingEntry& SettingNamed(const std::string& section, const std::string& name)
{
    // The entry is dereferenced without a check, so callers must pass a section and name the table
    // holds.
    const SettingEntry* entry = FindSetting(MapSectionName(section) + "/" + name);
    return *entry;
}

const IntBounds& ChosenPortBounds()
{
    // Only PortNum sets ports among the Values entries, so this is 1 to 998.
    return *SettingNamed(kSectionValues, kValuePortNum).ports;
}

const IntBounds& RemotePortBounds()
{
    // RPort1 stands for every remote: 2 to 255.
    return *SettingNamed(kSectionRemotes, std::string(kValueRPort) + "1").ports;
}

int32_t FreshGasProbeUses()
{
    // The upper bound, 20, serves as the count for a fresh probe.
    return SettingNamed(kSectionValues, kValueGasProbeUses).bounds.last;
}

std::vector<int32_t> AllowedValues(const std::string& section, const std::string& name)
{
    const SettingEntry& e = SettingNamed(section, name);
    // An explicit list is returned as it stands; otherwise Species, bounded 0 to 3, gives {0, 1,
    // 2, 3}.
    if (!e.allowed.empty())
        return e.allowed;
    std::vector<int32_t> values;
    for (int32_t v = e.bounds.first; v <= e.bounds.last; ++v)
        values.push_back(v);
    return values;
}
