/*
 * Turns view state into the strings shown in the title, status and captions, and decides when the
 * battery icon must be reloaded. The device kind and feature bits pick the text. The title names
 * the device, Brindle gets a fixed sweep, and the gain text is empty where the device shows no ECG
 * gain. CLinkIconRule remembers the last level it reported, so its Update is called on each
 * refresh and names an icon only on a change.
 */
#include "view/ViewTexts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/SettingsNames.h"
#include "app/SettingsTable.h"
#include "link/LiveData.h"
#include "view/StripValues.h"

namespace {

// The connection status at which the title names the connected device instead of reading
// "Disconnected".
constexpr int32_t kConnected = 2;

// Kinds not listed give nullptr, which makes TitleText return no title at all.
const char* DemoTag(int32_t deviceKind)
{
    switch (deviceKind) {
    case kDeviceUnknown: return "DEMO";
    case kDeviceTarvik: return "DEMO Tarvik";
    case kDeviceTarvikPlus: return "DEMO Tarvik+";
    case kDeviceMoval: return "DEMO Moval";
    case kDeviceSelvo: return "DEMO Selvo";
    case kDeviceBrindle: return "DEMO BP-Brindle";
    default: return nullptr;
    }
}

const char* ConnectedTag(int32_t deviceKind)
{
    switch (deviceKind) {
    case kDeviceTarvik: return "Tarvik";
    case kDeviceTarvikPlus: return "Tarvik+";
    case kDeviceMoval: return "Moval";
    case kDeviceSelvo: return "Selvo";
    case kDeviceBrindle: return "BP-Brindle";
    default: return "Unknown";
    }
}

// Brindle never shows gain, Selvo shows it only with the ECG feature bit, and every other kind
// always shows it.
bool ShowsEcgGain(int32_t deviceKind, uint16_t featureBits)
{
    if (deviceKind == kDeviceBrindle)
        return false;
    return deviceKind != kDeviceSelvo || (featureBits & kFeatureEcg) != 0;
}

} // namespace

std::optional<std::string> TitleText(bool demoMode, int32_t deviceKind, int32_t connectionStatus,
                                     const std::string& patientName)
{
    const char* tag = nullptr;
    if (demoMode) {
        tag = DemoTag(deviceKind);
        if (tag == nullptr)
            return std::nullopt;
    } else if (connectionStatus == kConnected) {
        tag = ConnectedTag(deviceKind);
    } else {
        tag = "Disconnected";
    }
    // For example, the name "Rex" with no connection gives "Patient ID: Rex  [ Disconnected ]".
    return "Patient ID: " + patientName + "  [ " + tag + " ]";
}

LinkIconAction CLinkIconRule::Update(bool live, bool demoMode, bool stopRequested, int32_t batteryLevel)
{
    LinkIconAction action;
    // The icon shows while the link is live, or in demo mode until a stop is requested. When
    // hidden, the call returns without touching the shown level.
    action.visible = live || (demoMode && !stopRequested);
    if (!action.visible)
        return action;
    // Demo mode shows kDemoLevel, and the level is then clamped to 0..kTopLevel.
    int32_t level = demoMode ? kDemoLevel : batteryLevel;
    if (level > kTopLevel)
        level = kTopLevel;
    if (level < 0)
        level = 0;
    // An icon is named only when the clamped level differs from the last one shown; its id is
    // kFirstIcon + level * kIconStep.
    if (m_shownLevel != level) {
        m_shownLevel = level;
        action.loadIcon = kFirstIcon + level * kIconStep;
    }
    return action;
}

std::string FormatSweepText(int32_t ecgSweep, int32_t deviceKind)
{
    if (deviceKind == kDeviceBrindle)
        return "6.25mm/sec";
    // The setting is the speed in steps of 25 mm/sec; any other value is the slowest.
    const std::vector<int32_t> sweeps = AllowedValues(kSectionValues, kValueEcgSweep);
    const bool known = std::find(sweeps.begin(), sweeps.end(), ecgSweep) != sweeps.end();
    // For example, an allowed setting of 2 gives "50mm/sec".
    return std::to_string(25 * (known ? ecgSweep : sweeps.front())) + "mm/sec";
}

std::string FormatGainText(int32_t gainIndex, bool withLabel, int32_t deviceKind, uint16_t featureBits,
                           bool dental)
{
    if (!ShowsEcgGain(deviceKind, featureBits))
        return {};
    const double gain = EcgGain(gainIndex);
    char text[64];
    // Gain 1.5 with the label gives "Gain: (x1.5) 15mm/mV". The mm/mV figure is ten times the
    // gain, rounded to a whole number.
    std::snprintf(text, sizeof text, "%s(x%.1f) %1.0fmm/mV", withLabel ? "Gain: " : "", gain, gain * 10.0);
    std::string out = text;
    if (dental)
        out += " Dental";
    return out;
}

std::string FormatGainShortText(int32_t gainIndex, int32_t deviceKind, uint16_t featureBits, bool dental)
{
    if (!ShowsEcgGain(deviceKind, featureBits))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "(x%.1f)", EcgGain(gainIndex));
    std::string out = text;
    if (dental)
        out += " Dental";
    return out;
}

std::string FormatFilterText(int32_t bandwidth)
{
    return bandwidth != 0 ? "ECG Filter: Low" : "ECG Filter: High";
}

std::string FormatSpeciesText(int32_t code, bool withLabel, const std::string& patientSpecies,
                              const std::string& breedNumber)
{
    static constexpr const char* kNames[] = {"Canine", "Feline", "Equine"};
    std::string out = withLabel ? "Species: " : "";
    // Codes 0 to 2 use the built-in names; any other code shows the patient's own species text.
    if (code >= 0 && code < 3)
        out += kNames[code];
    else
        out += patientSpecies;
    // The breed number is added only in the short form without the label.
    if (!withLabel && !breedNumber.empty())
        out += "  [" + breedNumber + "]";
    return out;
}

std::string FormatDateText(bool withLabel, std::time_t sessionDate)
{
    std::string out = withLabel ? "Date: " : "";
    std::tm local{};
    if (localtime_r(&sessionDate, &local) == nullptr)
        return out;
    char date[32];
    // A failed conversion, or a date too long for the buffer, leaves only the label.
    if (std::strftime(date, sizeof date, "%m/%d/%Y", &local) > 0)
        out += date;
    return out;
}

std::string AtmosphericPressureText(float ambientPressure)
{
    char text[96];
    // The reading is shown times ten with one decimal: 10.13 gives "101.3 kPa".
    std::snprintf(text, sizeof text, "Atmospheric Pressure reading from gas probe is %.1f kPa",
                  double(ambientPressure) * 10.0);
    return text;
}

std::string FormatSweepGainText(int32_t ecgSweep, int32_t gainIndex, int32_t deviceKind, uint16_t featureBits,
                                bool dental)
{
    // The two parts are joined by two spaces even when the gain part is empty.
    return FormatSweepText(ecgSweep, deviceKind) + "  " + FormatGainShortText(gainIndex, deviceKind, featureBits, dental);
}
