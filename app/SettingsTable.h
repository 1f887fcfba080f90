#pragma once
// Every value the settings file holds, with its type, what it may hold, its
// default and who writes it. Loading, saving, the settings-file import and
// the dialogs all take their ranges from here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/RemoteConfiguration.h"

struct IntBounds {
    int32_t first;
    int32_t last;
    bool Holds(int32_t value) const { return value >= first && value <= last; }
};

// The range of one alarm parameter's limits in the units the dialog shows.
// Temperatures (degrees F) and gases are stored in tenths (`scale` 10).
struct AlarmLimitRange {
    double min;
    double max;
    int32_t scale;
};

// By ParameterIndex. The apnea time has only its High; its Low is unused.
const AlarmLimitRange& AlarmRangeOf(int parameter);

// The dialog's check of a value as it shows it.
bool ShownLimitInRange(int parameter, double shown);

// The stored integers the dialog accepts for `parameter`.
IntBounds StoredLimitBounds(int parameter);

enum class SettingType {
    Integer,     // a whole number within `bounds`, or one of `allowed`
    Flag,        // 0 or 1; loading makes any other number 1
    Text,        // anything
    Path,        // an absolute path of this system
    Date,        // "YYYY-MM-DD HH:MM:SS"
};

enum class SettingWriter { Save, Practice, ProbeCount, UpdateCheck, Launcher, PortMap };

struct SettingEntry {
    std::string section;  // as the file shows it: "Defaults\Values"
    std::string name;     // for the port map, empty: any "COMn"
    SettingType type = SettingType::Integer;
    IntBounds bounds{0, 1};
    std::vector<int32_t> allowed;  // when not empty, only these
    // A port number's: the numbers that name a port. Any other value within
    // `bounds` is stored as it stands but stands for none.
    std::optional<IntBounds> ports;
    SettingWriter writer = SettingWriter::Save;
    // The member of the settings record it loads into; none for the values
    // of other programs and of the update check.
    std::function<int32_t*(RemoteConfiguration&)> integer;
    std::function<std::string*(RemoteConfiguration&)> text;

    // "Defaults/Values/PortNum".
    std::string Path() const;
    // "[Defaults\Values] PortNum".
    std::string Shown() const;
    // "0 to 998", "one of 60, 120, 300", "an absolute path".
    std::string AllowedText() const;
    // The value `text` stands for, when it is of this entry's type and
    // within its range (an integer's canonical text).
    std::optional<std::string> Accept(const std::string& text) const;
    std::optional<int32_t> AcceptInt(const std::string& text) const;
};

const std::vector<SettingEntry>& SettingsTable();

// The entry a stored path names, letter case aside ("defaults/values/portnum"
// finds PortNum); null when none.
const SettingEntry* FindSetting(const std::string& path);

// The entry of a named value of the record.
const SettingEntry& SettingNamed(const std::string& section, const std::string& name);

// The port of "PortNum" when it names one: the product configuration takes
// only these, and a connection opens only these.
const IntBounds& ChosenPortBounds();

// The port a remote's entry keeps when the remote switcher loads it.
const IntBounds& RemotePortBounds();

// The uses a new airway adaptor is good for: the most "Gas Probe Uses" holds.
int32_t FreshGasProbeUses();

// The values the entry of `section`/`name` allows, in order (a combo's):
// its set, or every number of its range.
std::vector<int32_t> AllowedValues(const std::string& section, const std::string& name);
