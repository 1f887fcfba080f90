#include "app/SettingsRanges.h"

#include <cmath>

namespace {

// The bounds are doubles and the shown values floats: 70.0 F lies below
// 70.049 and is refused, O2 at exactly 10 is taken.
constexpr AlarmLimitRange kRanges[kAlarmParameterCount] = {
    {0, 800, 1},          // HR
    {70.049, 110.049, 10}, // Temperature
    {0, 120, 1},          // RR
    {70, 100, 1},         // SpO2
    {20, 60, 1},          // Apnea, seconds
    {0, 300, 1},          // Systolic
    {0, 300, 1},          // Diastolic
    {0, 300, 1},          // MAP
    {0, 10.049, 10},      // CO2 Inspired
    {10, 100.049, 10},    // O2 Inspired
    {0, 100.049, 10},     // N2O Inspired
    {0, 10.049, 10},      // CO2 Expired
    {10, 100.049, 10},    // O2 Expired
    {0, 100.049, 10},     // N2O Expired
    {0, 5.049, 10},       // Halothane Inspired
    {0, 5.049, 10},       // Enflurane Inspired
    {0, 5.049, 10},       // Isoflurane Inspired
    {0, 8.049, 10},       // Sevoflurane Inspired
    {0, 18.049, 10},      // Desflurane Inspired
    {0, 5.049, 10},       // Halothane Expired
    {0, 5.049, 10},       // Enflurane Expired
    {0, 5.049, 10},       // Isoflurane Expired
    {0, 8.049, 10},       // Sevoflurane Expired
    {0, 18.049, 10},      // Desflurane Expired
};

} // namespace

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
    return {static_cast<int32_t>(std::ceil(range.min * range.scale)),
            static_cast<int32_t>(std::floor(range.max * range.scale))};
}
