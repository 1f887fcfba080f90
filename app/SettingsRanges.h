#pragma once
// What a stored setting may hold: the alarm-limit ranges the configuration
// dialog accepts on OK, and the bounds loading holds the set-up values to.
// Loading, the settings-file import and the dialog all check against these.
#include <cstdint>

#include "app/RemoteConfiguration.h"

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

struct IntBounds {
    int32_t first;
    int32_t last;
    bool Holds(int32_t value) const { return value >= first && value <= last; }
};

// The stored integers the dialog accepts for `parameter`.
IntBounds StoredLimitBounds(int parameter);

// The set-up values loading holds to their range: the remote is sent them,
// or they index tables.
inline constexpr IntBounds kEcgSweepBounds{1, 8};
inline constexpr IntBounds kCO2SweepBounds{1, 4};
inline constexpr IntBounds kSpeciesBounds{0, 3};
inline constexpr IntBounds kAgentBounds{1, 5};
inline constexpr IntBounds kRecordModeBounds{0, 1};
inline constexpr IntBounds kCuffSizeBounds{0, 6};
inline constexpr IntBounds kBpIntervalBounds{0, 7};
inline constexpr IntBounds kInitialPressureBounds{0, 300};  // mmHg
inline constexpr IntBounds kGainBounds{0, 4};
inline constexpr IntBounds kRecentPointerBounds{0, kRecentCount - 1};
