/*
 * Tests ConfigValidator::Validate on working copies that FillWorkingCopy makes from the factory
 * RemoteConfiguration. Each case edits the copy, validates it against the unedited settings, and
 * checks the refusals as text and caption pairs, one written field, and the BP, gas and
 * feature-bit flags. A refused item keeps its old stored value while every other edit is written.
 * Limits are stored as integers in tenths, so 70.1 F becomes 701.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/QuorinAppCore.h"
#include "app/SettingsNames.h"
#include "app/SettingsTable.h"
#include "config/ConfigValidator.h"
#include "config/ConfigWorkingCopy.h"

namespace {

// An alarm-limit refusal is the parameter's name followed by this tail, under the caption Alarm
// Limit Error.
const std::string kTail = " lower limit is greater than the upper limit or a limit is out of range\nResults not saved";
const std::string kComPort =
    "Check Wireless Remote Com Port Number entry.\nCom Port must be greater than 0 and less than 999\nResults not saved";
const std::string kPressure =
    "Check Initial Cuff Inflation Pressure entry.\nPressure must be between 0 and 300 mmHg\nResults not saved";
const std::string kApnea = "Check Apnea Time entry.\nApnea Time must be between 20 and 60 seconds\nResults not saved";

// A default app core after SetDefaultSettings gives the baseline every test starts from and
// compares against.
RemoteConfiguration FactoryConfig()
{
    CQuorinAppCore app({});
    app.SetDefaultSettings();
    return app.m_factoryConfig;
}

}  // namespace

// Each case edits the working copy filled from the factory settings and
// names the refusals it expects, in order, and one stored field.
TEST(ConfigValidator, WritesWhatPassesRefusesEachBadItemAloneInOrder)
{
    const RemoteConfiguration before = FactoryConfig();
    using Field = std::function<int32_t(const RemoteConfiguration&)>;
    // alarmLimits is indexed [species][parameter]. These cases read parameter 1 for temperature, 9
    // for O2 inspired and 4 for apnea, whose seconds are stored in high.
    const Field tempLow0 = [](const RemoteConfiguration& c) { return c.alarmLimits[0][1].low; };
    const Field tempHigh0 = [](const RemoteConfiguration& c) { return c.alarmLimits[0][1].high; };
    const Field o2Low0 = [](const RemoteConfiguration& c) { return c.alarmLimits[0][9].low; };
    const Field port = [](const RemoteConfiguration& c) { return c.portNum; };
    const Field pressure = [](const RemoteConfiguration& c) { return c.initialPressure; };
    const Field apnea1 = [](const RemoteConfiguration& c) { return c.alarmLimits[1][4].high; };
    struct Case {
        const char* name;
        std::function<void(ConfigWorkingCopy&)> edit;
        std::vector<std::pair<std::string, std::string>> refusals;  // text, caption
        Field field;
        int32_t expected;
        bool bpChanged;
    } const cases[] = {
        {"70.0 F refused", [](auto& w) { w.temp[kLow][0] = 70.0f; },
         {{"Temperature" + kTail, "Alarm Limit Error"}}, tempLow0, before.alarmLimits[0][1].low, false},
        {"70.1 F taken", [](auto& w) { w.temp[kLow][0] = 70.1f; }, {}, tempLow0, 701, false},
        {"110.0 F taken", [](auto& w) { w.temp[kHigh][0] = 110.0f; }, {}, tempHigh0, 1100, false},
        {"110.1 F refused", [](auto& w) { w.temp[kHigh][0] = 110.1f; },
         {{"Temperature" + kTail, "Alarm Limit Error"}}, tempHigh0, before.alarmLimits[0][1].high, false},
        {"O2 10 taken", [](auto& w) { w.o2.value[kLow][0] = 10.0f; }, {}, o2Low0, 100, false},
        {"O2 9.9 refused", [](auto& w) { w.o2.value[kLow][0] = 9.9f; },
         {{"O2 Inspired" + kTail, "Alarm Limit Error"}}, o2Low0, before.alarmLimits[0][9].low, false},
        {"two species, table order within",
         [](auto& w) {
             // The edits are made in the order SpO2, CO2, heart rate. The expected refusals
             // instead follow table order (heart rate, CO2 expired, SpO2), each naming its item
             // once.
             w.spO2Resp[kLow][2] = 60;                 // species 2, SpO2
             w.co2.value[2][0] = 11.0f;                // species 0, CO2 expired High
             // A low one above its high makes the pair unordered, which is refused like an
             // out-of-range limit.
             w.hr[kLow][0] = w.hr[kHigh][0] + 1;       // species 0, heart rate
         },
         {{"Heart rate" + kTail, "Alarm Limit Error"},
          {"CO2 Expired" + kTail, "Alarm Limit Error"},
          {"SpO2" + kTail, "Alarm Limit Error"}},
         tempLow0, before.alarmLimits[0][1].low, false},
        {"port 0 with the automatic port", [](auto& w) { w.portNum = 0; w.winBluetooth = 1; }, {}, port, 0, false},
        {"port 0 alone", [](auto& w) { w.portNum = 0; w.winBluetooth = 0; }, {{kComPort, "Com Port Error"}}, port,
         before.portNum, false},
        {"port 998", [](auto& w) { w.portNum = 998; w.winBluetooth = 0; }, {}, port, 998, false},
        {"port 999", [](auto& w) { w.portNum = 999; w.winBluetooth = 0; }, {{kComPort, "Com Port Error"}}, port,
         before.portNum, false},
        {"only the BP tone", [](auto& w) { w.bpNotifyTone = !w.bpNotifyTone; }, {},
         [](const RemoteConfiguration& c) { return c.bpNotifyTone; }, !before.bpNotifyTone, false},
        {"pressure -5", [](auto& w) { w.initialPressure = -5; }, {{kPressure, "BP Setup Error"}}, pressure,
         before.initialPressure, false},
        {"pressure 301", [](auto& w) { w.initialPressure = 301; }, {{kPressure, "BP Setup Error"}}, pressure,
         before.initialPressure, false},
        {"pressure 300", [](auto& w) { w.initialPressure = 300; }, {}, pressure, 300, true},
        {"apnea 19", [](auto& w) { w.apneaSeconds[1] = 19; }, {{kApnea, "Alarm Limit Error"}}, apnea1,
         before.alarmLimits[1][4].high, false},
        {"apnea 61 and 5", [](auto& w) { w.apneaSeconds[1] = 61; w.apneaSeconds[3] = 5; },
         {{kApnea, "Alarm Limit Error"}, {kApnea, "Alarm Limit Error"}}, apnea1, before.alarmLimits[1][4].high, false},
        {"a cuff", [](auto& w) { w.cuffSize[3] = 6; }, {}, [](const RemoteConfiguration& c) { return c.cuffSize[3]; },
         6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from port 5, a port that passes, so a Com Port refusal can come only
        // from the case's own edit.
        ConfigWorkingCopy w = FillWorkingCopy(before, false);
        w.portNum = 5;
        c.edit(w);
        // The empty third argument leaves resetFeatureBits to its default. The last test shows
        // {false, 2} setting it.
        const ConfigValidation result = ConfigValidator::Validate(w, before, {});
        std::vector<std::pair<std::string, std::string>> refusals;
        for (const ConfigRefusal& refusal : result.refusals)
            refusals.emplace_back(refusal.text, refusal.caption);
        EXPECT_EQ(refusals, c.refusals);
        EXPECT_EQ(c.field(result.config), c.expected);
        EXPECT_EQ(result.bpSetupChanged, c.bpChanged);
        EXPECT_FALSE(result.gasSetupChanged);
    }
}

TEST(ConfigValidator, ARefusedPairKeepsItsOldValuesAndEnablesWhileTheRestIsWritten)
{
    const RemoteConfiguration before = FactoryConfig();
    ConfigWorkingCopy w = FillWorkingCopy(before, false);
    w.portNum = 5;
    w.hr[kHigh][1] = 90;
    w.hr[kLow][1] = 100;
    // Flipping the enable as well shows that a refused pair keeps its old enables together with
    // its old values.
    w.hrTempEnable[0][1] = !before.alarmLimits[1][0].highEnable;
    w.spO2Resp[2][1] = 77;        // the same species' respiration High
    w.hr[kHigh][0] = 222;         // another species' heart rate
    w.apneaSeconds[2] = 45;
    w.apneaSeconds[3] = 20;
    // 104.26 rounds half up to 104.3 and is stored as 1043 tenths.
    w.temp[kHigh][3] = 104.26f;   // rounded half up to tenths
    const ConfigValidation result = ConfigValidator::Validate(w, before, {});

    const AlarmLimit& kept = result.config.alarmLimits[1][0];
    const AlarmLimit& old = before.alarmLimits[1][0];
    EXPECT_EQ(std::vector<int32_t>({kept.high, kept.low, kept.highEnable, kept.lowEnable}),
              std::vector<int32_t>({old.high, old.low, old.highEnable, old.lowEnable}));
    EXPECT_EQ(result.config.alarmLimits[1][2].high, 77);
    EXPECT_EQ(result.config.alarmLimits[0][0].high, 222);
    EXPECT_EQ(result.config.alarmLimits[2][4].high, 45);
    EXPECT_EQ(result.config.alarmLimits[3][4].high, 20);
    EXPECT_EQ(result.config.alarmLimits[3][1].high, 1043);
    EXPECT_TRUE(result.gasSetupChanged);
    // Only species 1's heart rate is refused (low 100 over high 90). The same species' respiration
    // high of 77 is still written.
    ASSERT_EQ(result.refusals.size(), 1u);
    EXPECT_EQ(result.refusals[0].text, "Heart rate" + kTail);
}

TEST(ConfigValidator, FillingAndWritingBackUnchangedLeavesTheSettingsAsTheyWere)
{
    RemoteConfiguration before = FactoryConfig();
    before.portNum = 7;
    // After a fill and validate, a non-zero temperature unit comes back as 1 and the colors follow
    // sound profile 2. The expected copy is given both changes, and every other field must match
    // exactly.
    before.units[0] = 5;  // any non-zero temperature unit is Fahrenheit
    before.soundProfile = 2;
    const ConfigValidation result = ConfigValidator::Validate(FillWorkingCopy(before, true), before, {});
    RemoteConfiguration expected = before;
    expected.units[0] = 1;
    expected.SetColorsFromProfile(2);
    EXPECT_TRUE(result.refusals.empty());
    EXPECT_TRUE(result.config == expected);
    EXPECT_FALSE(result.bpSetupChanged || result.gasSetupChanged || result.resetFeatureBits);
    // resetFeatureBits follows the options argument: {false, 2} sets it and {true, 2} does not.
    EXPECT_TRUE(ConfigValidator::Validate(FillWorkingCopy(before, true), before, {false, 2}).resetFeatureBits);
    EXPECT_FALSE(ConfigValidator::Validate(FillWorkingCopy(before, true), before, {true, 2}).resetFeatureBits);
}

// The stored bounds that loading and the settings-file import use, drawn
// from the dialog's ranges through tenths and floats, agree at each edge
// with what its OK takes.
TEST(ConfigValidator, TheStoredLimitBoundsAreWhatTheDialogTakes)
{
    const RemoteConfiguration before = FactoryConfig();
    // For each alarm parameter, the bounds StoredLimitBounds gives and one step past each are
    // written into species 1. Validate must refuse exactly the values that Holds rejects.
    for (int p = 0; p < kAlarmParameterCount; ++p) {
        if (p == 4)
            continue;  // the apnea time has its own edit
        const IntBounds bounds = StoredLimitBounds(p);
        // High and low get the same value, so the pair stays ordered and only the range can cause
        // a refusal.
        for (const int32_t stored : {bounds.first - 1, bounds.first, bounds.last, bounds.last + 1}) {
            RemoteConfiguration c = before;
            c.portNum = 5;
            c.alarmLimits[1][p].high = stored;
            c.alarmLimits[1][p].low = stored;
            const ConfigValidation result = ConfigValidator::Validate(FillWorkingCopy(c, false), before, {});
            EXPECT_EQ(result.refusals.empty(), bounds.Holds(stored)) << kAlarmParameterNames[p] << " " << stored;
        }
    }
}
