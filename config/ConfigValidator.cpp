/*
 * Turns the configuration dialog's working copy into a new RemoteConfiguration and the list of
 * entries it refuses. Validate starts from a copy of the settings in force and writes the general
 * options without checks. It then tests the cuff pressure, the com port and every species' alarm
 * limit pairs. A refused entry adds a message and caption and leaves that part as it was in the
 * settings in force, while everything else is still written. Writer carries the result through the
 * limit checks. The returned flags tell the caller whether the cuff or gas setup changed and
 * whether the feature bits are to be reset.
 */
#include "config/ConfigValidator.h"

#include "app/SettingsNames.h"
#include "app/SettingsTable.h"
#include "app/ValueHelpers.h"
#include "link/LiveData.h"

namespace {

// Appended to a limit's subject, e.g. "Heart rate" + this tail, to form the refusal text.
constexpr char kLimitMessageTail[] =
    " lower limit is greater than the upper limit or a limit is out of range\nResults not saved";

const IntBounds& InitialPressureBounds()
{
    return SettingNamed(kSectionBpSettings, kValueInitialPressure).bounds;
}

// The texts name the ranges of the settings table.
std::string ComPortMessage()
{
    // The text states exclusive bounds, so first - 1 and last + 1 describe the same inclusive
    // range that Holds tests.
    return "Check Wireless Remote Com Port Number entry.\nCom Port must be greater than " +
           std::to_string(ChosenPortBounds().first - 1) + " and less than " +
           std::to_string(ChosenPortBounds().last + 1) + "\nResults not saved";
}

std::string InitialPressureMessage()
{
    return "Check Initial Cuff Inflation Pressure entry.\nPressure must be between " +
           std::to_string(InitialPressureBounds().first) + " and " + std::to_string(InitialPressureBounds().last) +
           " mmHg\nResults not saved";
}

std::string ApneaMessage()
{
    const AlarmLimitRange& range = AlarmRangeOf(kParamApnea);
    return "Check Apnea Time entry.\nApnea Time must be between " + std::to_string(static_cast<int>(range.min)) +
           " and " + std::to_string(static_cast<int>(range.max)) + " seconds\nResults not saved";
}

// Holds a reference to the result so each check can add refusals and raise the gas flag on it.
struct Writer {
    ConfigValidation& out;

    void Refuse(const char* subject)
    {
        out.refusals.push_back({std::string(subject) + kLimitMessageTail, kAlarmLimitErrorCaption});
    }

    void IntPair(AlarmLimit& to, const char* subject, int parameter, int32_t high, int32_t low, int32_t highEnable,
                 int32_t lowEnable)
    {
        // A refused pair leaves all four fields, enables included, at the values of the settings
        // in force.
        if (high < low || !ShownLimitInRange(parameter, high) || !ShownLimitInRange(parameter, low))
            return Refuse(subject);
        StoreRelaxed(to.high, high);
        StoreRelaxed(to.low, low);
        StoreRelaxed(to.highEnable, highEnable);
        StoreRelaxed(to.lowEnable, lowEnable);
    }

    // The remote is sent the apnea time as it stands.
    void Apnea(AlarmLimit& to, int32_t seconds, int32_t enable)
    {
        if (!ShownLimitInRange(kParamApnea, seconds)) {
            out.refusals.push_back({ApneaMessage(), kAlarmLimitErrorCaption});
            return;
        }
        // The flag only ever turns on, so a change in any species' apnea time keeps it set.
        out.gasSetupChanged = out.gasSetupChanged || LoadRelaxed(to.high) != seconds;
        StoreRelaxed(to.high, seconds);
        StoreRelaxed(to.highEnable, enable);
    }

    void FloatPair(AlarmLimit& to, const char* subject, int parameter, float high, float low, int32_t highEnable,
                   int32_t lowEnable)
    {
        const double h = high;
        const double l = low;
        // Written as !(l <= h) so a NaN in either bound, which fails every comparison, is refused
        // too.
        if (!(l <= h) || !ShownLimitInRange(parameter, h) || !ShownLimitInRange(parameter, l))
            return Refuse(subject);
        // The range test uses the unrounded values; only what is stored is rounded to tenths.
        StoreRelaxed(to.high, RoundToTenths(high));
        StoreRelaxed(to.low, RoundToTenths(low));
        StoreRelaxed(to.highEnable, highEnable);
        StoreRelaxed(to.lowEnable, lowEnable);
    }

    void Gas(AlarmLimit (&limits)[kAlarmParameterCount], const GasLimitGroup& g, int gas, int s,
             const char* inspired, const char* expired)
    {
        // Value and enable rows 0 and 1 are the inspired high and low, rows 2 and 3 the expired
        // high and low, matching the limit pages' column order.
        const int in = kGasParameters[gas].inspired;
        const int ex = kGasParameters[gas].expired;
        FloatPair(limits[in], inspired, in, g.value[0][s], g.value[1][s], g.enable[0][s], g.enable[1][s]);
        FloatPair(limits[ex], expired, ex, g.value[2][s], g.value[3][s], g.enable[2][s], g.enable[3][s]);
    }
};

// Copies the page options one to one with no range checks; the refusal paths in Validate never
// touch these fields.
void WriteGeneralOptions(const ConfigWorkingCopy& w, RemoteConfiguration& c)
{
    StoreRelaxed(c.qrsTone, w.qrsTone);
    StoreRelaxed(c.rMarker, w.rMarker);
    StoreRelaxed(c.grid, w.grid);
    StoreRelaxed(c.bandwidth, w.bandwidth);
    StoreRelaxed(c.heartRatesAbove400, w.heartRatesAbove400);
    StoreRelaxed(c.notch, w.notch);
    StoreRelaxed(c.ecgSweep, w.ecgSweep);
    StoreRelaxed(c.co2Sweep, w.co2Sweep);
    StoreRelaxed(c.species, w.species);
    StoreRelaxed(c.twoPageReport, w.twoPageReport);
    StoreRelaxed(c.recordMode, w.recordMode);
    StoreRelaxed(c.alarms, w.alarms);
    StoreRelaxed(c.alarmTones, w.alarmTones);
    StoreRelaxed(c.reviewer, w.reviewer);
    // Both respiration fields come from the one stored "Show Resp".
    StoreRelaxed(c.showResp, w.showResp);
    StoreRelaxed(c.showResp2, w.showResp);
    StoreRelaxed(c.showSpO2, w.showSpO2);
    StoreRelaxed(c.showO2, w.showO2);
    StoreRelaxed(c.autoTrend, w.autoTrend);
    StoreRelaxed(c.eventCapture, w.eventCapture);
    StoreRelaxed(c.primaryAgent, w.primaryAgent);
    StoreRelaxed(c.secondaryAgent, w.secondaryAgent);
    StoreRelaxed(c.singleInstance, w.singleInstance);
    StoreRelaxed(c.autoSave, w.autoSave);
    StoreRelaxed(c.co2Save, w.co2Save);
    StoreRelaxed(c.saveAllBpMeasurements, w.saveAllBpMeasurements);
    StoreRelaxed(c.checkForUpdates, w.checkForUpdates);
    StoreRelaxed(c.soundProfile, w.soundProfile);
    StoreRelaxed(c.maxEcgWaveforms, w.maxEcgWaveforms);
    StoreRelaxed(c.alarmSnooze, w.alarmSnooze);
    StoreRelaxed(c.defaultWtUnit, w.defaultWtUnit);
    StoreRelaxed(c.bpNotifyTone, w.bpNotifyTone);

    // Any non-zero temperature unit is stored as 1, so the remote only ever sees 0 or 1.
    StoreRelaxed(c.units[0], w.tempUnit != 0 ? 1 : 0);
    // Each gas group's unit goes to the slot its kGasParameters entry names in units.
    for (int gas = 0; gas < kGasGroupCount; ++gas)
        StoreRelaxed(c.units[kGasParameters[gas].unitIndex], GasGroupAt(w, gas).unit);
    StoreRelaxed(c.o2Environment, w.o2Environment);
    StoreRelaxed(c.co2Scale, w.co2Scale);
    StoreRelaxed(c.respirationTone, w.breathTones);
    StoreRelaxed(c.showN2O, w.n2o.display);
    StoreRelaxed(c.showHalothane, w.halothane.display);
    StoreRelaxed(c.showEnflurane, w.enflurane.display);
    StoreRelaxed(c.showDesflurane, w.desflurane.display);
    StoreRelaxed(c.autoAVImark, w.autoAVImark);
}

}  // namespace

ConfigValidation ConfigValidator::Validate(const ConfigWorkingCopy& w, const RemoteConfiguration& current,
                                           const Inputs& inputs)
{
    // The result starts as a copy of the settings in force with no refusals and all three flags
    // false, so anything refused below keeps its current value.
    ConfigValidation out{current, {}, false, false, false};
    RemoteConfiguration& c = out.config;
    // Written first: later checks that compare c with the working copy must not read these fields,
    // because c already holds the new values.
    WriteGeneralOptions(w, c);

    // A pressure the cuff cannot take is not sent to it.
    if (!InitialPressureBounds().Holds(w.initialPressure)) {
        out.refusals.push_back({InitialPressureMessage(), kBpSetupErrorCaption});
    } else {
        // c still holds the current pressure here, since the store follows the comparison.
        out.bpSetupChanged = out.bpSetupChanged || c.initialPressure != w.initialPressure;
        StoreRelaxed(c.initialPressure, w.initialPressure);
    }
    out.bpSetupChanged = out.bpSetupChanged || c.bpInterval != w.bpInterval;
    StoreRelaxed(c.bpInterval, w.bpInterval);
    // These comparisons run before the species loop stores the cuff sizes, so c still holds the
    // sizes in force.
    for (int s = 0; s < kSpeciesCount; ++s) {
        out.bpSetupChanged = out.bpSetupChanged || c.cuffSize[s] != w.cuffSize[s];
    }
    // Compared with current, not c, because WriteGeneralOptions has already written the new
    // environment into c.
    out.gasSetupChanged = out.gasSetupChanged || current.o2Environment != w.o2Environment;

    c.recordPath = w.recordPath;
    c.SetColorsFromProfile(w.soundProfile);
    c.hospital = w.hospital;

    // 999 is refused too: the message says "less than 999".
    if (ChosenPortBounds().Holds(w.portNum) || w.winBluetooth != 0) {
        StoreRelaxed(c.portNum, w.portNum);
        StoreRelaxed(c.winBluetooth, w.winBluetooth);
    } else {
        out.refusals.push_back({ComPortMessage(), kComPortErrorCaption});
    }

    Writer write{out};
    for (int s = 0; s < kSpeciesCount; ++s) {
        // One species' row of limits. Slot 0 is heart rate, 1 temperature, 2 respiration rate, 3
        // SpO2, 4 apnea and 5 to 7 the pressures; the gases use the slots kGasParameters names.
        AlarmLimit(&limits)[kAlarmParameterCount] = c.alarmLimits[s];
        write.IntPair(limits[0], "Heart rate", kParamHeartRate, w.hr[kHigh][s], w.hr[kLow][s], w.hrTempEnable[0][s],
                      w.hrTempEnable[1][s]);
        StoreRelaxed(c.gain[s], w.gain[s]);
        write.FloatPair(limits[1], "Temperature", kParamTemperature, w.temp[kHigh][s], w.temp[kLow][s],
                        w.hrTempEnable[2][s], w.hrTempEnable[3][s]);
        // SpO2 comes from value rows 0 and 1 but goes to slot 3, while respiration comes from rows
        // 2 and 3 and goes to slot 2.
        write.IntPair(limits[3], "SpO2", kParamSpO2, w.spO2Resp[0][s], w.spO2Resp[1][s], w.spO2RespEnable[0][s],
                      w.spO2RespEnable[1][s]);
        write.IntPair(limits[2], "Respiration rate", kParamRespRate, w.spO2Resp[2][s], w.spO2Resp[3][s],
                      w.spO2RespEnable[2][s], w.spO2RespEnable[3][s]);
        write.Apnea(limits[4], w.apneaSeconds[s], w.apneaEnable[s]);
        const char* const pressures[3] = {"Systolic", "Diastolic", "MAP"};
        // kParamSystolic + i relies on the diastolic and MAP parameter indices following
        // systolic's, as the high/low rows 2i and 2i + 1 follow the same order.
        for (int i = 0; i < 3; ++i)
            write.IntPair(limits[5 + i], pressures[i], kParamSystolic + i, w.bp[2 * i][s], w.bp[2 * i + 1][s],
                          w.bpEnable[2 * i][s], w.bpEnable[2 * i + 1][s]);
        StoreRelaxed(c.cuffSize[s], w.cuffSize[s]);
        // Gas numbers 0 to 7 index kGasParameters and follow the GasGroupAt order that
        // WriteGeneralOptions uses for the units.
        write.Gas(limits, w.co2, 0, s, "CO2 Inspired", "CO2 Expired");
        write.Gas(limits, w.o2, 1, s, "O2 Inspired", "O2 Expired");
        write.Gas(limits, w.n2o, 2, s, "N2O Inspired", "N2O Expired");
        write.Gas(limits, w.halothane, 3, s, "Halothane Inspired", "Halothane Expired");
        write.Gas(limits, w.enflurane, 4, s, "Enflurane Inspired", "Enflurane Expired");
        write.Gas(limits, w.isoflurane, 5, s, "Isoflurane Inspired", "Isoflurane Expired");
        write.Gas(limits, w.sevoflurane, 6, s, "Sevoflurane Inspired", "Sevoflurane Expired");
        write.Gas(limits, w.desflurane, 7, s, "Desflurane Inspired", "Desflurane Expired");
    }

    // Set from the inputs alone, whatever was refused above.
    out.resetFeatureBits = !inputs.demo && inputs.deviceKind == kDeviceTarvikPlus;
    return out;
}
