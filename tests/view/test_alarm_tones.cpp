/*
 * Checks how CAlarmTones answers a silence press, the snooze timer, the alarm switch and a lost
 * connection. FakeView stands in for the window: it carries out the ToneActions steps that each
 * call returns, keeps the snooze timer as a deadline on a clock that Advance moves, and uses a
 * recording player to show whether the alarm loop sounds. Each case in the first test lists its
 * steps together with the loop, status, timer and alarmTones values expected after each one. The
 * second test checks that the loop needs a connection and both switches, that a reset does not
 * restart it, and that losing the connection stops it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/RemoteConfiguration.h"
#include "link/LiveData.h"
#include "view/AlarmEvaluator.h"
#include "view/AlarmTones.h"
#include "view/SoundColumns.h"
#include "view/SoundManager.h"

namespace {

// The window's side on a fake clock: carries out the returned steps; the
// loop sounds on a player that records.
struct FakeView {
    // Every case starts with the sounds loaded, so Looping can compare against the alarm wave.
    FakeView() { EXPECT_TRUE(sounds.LoadSounds()); }
    // The player sounds the alarm loop.
    bool Looping() const
    {
        // The loop counts as sounding only while the player is busy with the current row's alarm
        // wave, not with some other tone.
        return player.IsPlaying() && player.PlayingWave() == sounds.Wave(sounds.Row(), kSoundAlarm);
    }

    RemoteConfiguration config;
    CAlarmEvaluator evaluator;
    // Declaration order matters: the player is built before the sound manager that holds it, and
    // the sound manager before the tones that use it.
    CRecordingSoundPlayer player;
    CSoundManager sounds{player};
    CAlarmTones tones{sounds};
    AlarmInputs in;
    int64_t now = 0;
    // Empty while no snooze timer runs.
    std::optional<int64_t> snoozeDeadline;
    // The period of the last timer started; it stays 0 if none was started.
    int64_t snoozePeriod = 0;
    bool statusShown = false;
    int indicator = 0;

    // Steps run in the order returned; EvaluateAlarms re-enters Apply through Evaluate, so the
    // indicator ends up taken from the outer actions, which are applied last.
    void Apply(const ToneActions& actions)
    {
        for (const ToneAction& action : actions.steps) {
            switch (action.step) {
            case ToneStep::StartSnoozeTimer:
                snoozePeriod = action.periodMs;
                snoozeDeadline = now + action.periodMs;
                break;
            case ToneStep::KillSnoozeTimer: snoozeDeadline.reset(); break;
            case ToneStep::ShowSnoozeStatus: statusShown = true; break;
            case ToneStep::HideSnoozeStatus: statusShown = false; break;
            case ToneStep::EvaluateAlarms: Evaluate(); break;
            case ToneStep::ResetAlarmBoxes: evaluator.ResetAlarmDisplay(in, config, 0); break;
            // There is no layout in the fake, so this step does nothing.
            case ToneStep::Relayout: break;
            }
        }
        indicator = actions.toneIndicator;
    }
    // The view is always treated as connected here; only toneOn, from the evaluator, varies.
    void Evaluate() { Apply(tones.EnableAlarmTone(evaluator.EvaluateAlarms(in, config, 0).toneOn, true, config)); }
    void Advance(int64_t ms)
    {
        now += ms;
        // The timer fires at most once per Advance, as soon as the clock reaches the deadline:
        // with a deadline at 60000 ms, advancing 59999 ms leaves it pending and 1 ms more fires
        // it.
        if (snoozeDeadline && now >= *snoozeDeadline)
            Apply(tones.OnSnoozeTimer(config));
    }
};

enum class Op { Evaluate, Silence, Advance, ToggleAlarms };

// One operation and the state expected right after it: loop sounding, snooze status shown, timer
// running, and the alarmTones value.
struct Step {
    Op op;
    int64_t ms;
    bool looping, status, timer;
    int32_t tonesSetting;
};

}  // namespace

TEST(AlarmTones, SnoozeSilencesForItsPeriodOnly)
{
    // One day in milliseconds, the cap on a snooze period.
    constexpr int64_t kDay = 86'400'000;
    const struct {
        const char* name;
        int32_t snooze;
        bool apnea;  // the alarm is an apnea, else a heart rate above its limit
        int64_t period;
        // The snooze is given in seconds and the period comes out in milliseconds: 60 gives 60000
        // and INT32_MAX is capped at a day. A snooze of 0 or below starts no timer, so silence
        // just turns alarmTones off and the next press turns it back on.
        std::vector<Step> steps;
    } cases[] = {
        {"snooze 60", 60, false, 60000,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, true, true, 0},
          {Op::Advance, 59999, false, true, true, 0},
          {Op::Advance, 1, true, false, false, 1}}},
        {"apnea through a snooze", 60, true, 60000,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, true, true, 0},
          {Op::Evaluate, 0, false, true, true, 0},
          {Op::Advance, 60000, true, false, false, 1}}},
        {"pressed during the snooze", 60, false, 60000,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, true, true, 0},
          {Op::Advance, 10000, false, true, true, 0},
          {Op::Silence, 0, false, false, false, 0},
          {Op::Advance, 100000, false, false, false, 0}}},
        {"snooze 0", 0, false, 0,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, false, false, 0},
          {Op::Advance, 3600000, false, false, false, 0},
          {Op::Silence, 0, true, false, false, 1}}},  // at once, the value unchanged
        {"negative snooze as 0", -5, true, 0,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, false, false, 0},
          {Op::Silence, 0, true, false, false, 1}}},
        {"a snooze beyond a day", INT32_MAX, false, kDay,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, true, true, 0},
          {Op::Advance, kDay - 1, false, true, true, 0},
          {Op::Advance, 1, true, false, false, 1}}},
        {"alarms off end the snooze", 60, false, 60000,
         {{Op::Evaluate, 0, true, false, false, 1},
          {Op::Silence, 0, false, true, true, 0},
          {Op::ToggleAlarms, 0, false, false, false, 0},
          {Op::Advance, 60000, false, false, false, 0}}},
    };
    for (const auto& c : cases) {
        FakeView view;
        view.config.alarms = 1;
        view.config.alarmTones = 1;
        view.config.alarmSnooze = c.snooze;
        // Heart-rate limits of 200 and 50, both enabled: 250 lies above them and 100 between them,
        // so in the apnea case only the gas flag can raise the alarm.
        view.config.alarmLimits[0][kParamHeartRate] = AlarmLimit{200, 50, 1, 1};
        view.config.alarmLimits[0][kParamApnea].highEnable = 1;
        view.in.featureBits = kFeatureEcg | kFeatureCO2;
        // Every limit box is turned on.
        view.in.limitBoxes.set();
        view.in.numerics[kParamHeartRate] = c.apnea ? 100 : 250;
        view.in.gasStatusSource = 1;
        view.in.gasFlags0 = c.apnea ? 0x02 : 0x00;
        int n = 0;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Op::Evaluate: view.Evaluate(); break;
            case Op::Silence: view.Apply(view.tones.OnSilenceAlarm(view.config)); break;
            case Op::Advance: view.Advance(s.ms); break;
            case Op::ToggleAlarms: view.Apply(view.tones.OnToggleAlarms(view.config, true, true)); break;
            }
            // Names the case and step in any failure message.
            const std::string where = std::string(c.name) + ", step " + std::to_string(n++);
            EXPECT_EQ(view.Looping(), s.looping) << where;
            EXPECT_EQ(view.tones.Playing(), s.looping) << where;
            EXPECT_EQ(view.statusShown, s.status) << where;
            EXPECT_EQ(view.snoozeDeadline.has_value(), s.timer) << where;
            EXPECT_EQ(view.tones.Snoozing(), s.timer) << where;
            EXPECT_EQ(view.config.alarmTones, s.tonesSetting) << where;
            // Beat tones keep quiet only under the sounding loop.
            EXPECT_EQ(view.tones.AllowsOneShotTones(view.config), !s.looping) << where;
        }
        // The last snooze timer's period, or 0 if no timer was started.
        EXPECT_EQ(view.snoozePeriod, c.period) << c.name;
    }
}

// Only a live connection with both alarms and alarmTones on leaves the loop playing.
TEST(AlarmTones, LoopPlaysOnlyWhileConnectedWithBothSwitchesOn)
{
    const struct {
        bool connected;
        int32_t alarms, tones;
        bool playing;
    } cases[] = {{true, 1, 1, true}, {false, 1, 1, false}, {true, 0, 1, false}, {true, 1, 0, false}};
    for (const auto& c : cases) {
        RemoteConfiguration config;
        config.alarms = c.alarms;
        config.alarmTones = c.tones;
        CRecordingSoundPlayer player;
        CSoundManager sounds(player);
        ASSERT_TRUE(sounds.LoadSounds());
        CAlarmTones tones(sounds);
        tones.EnableAlarmTone(true, c.connected, config);
        EXPECT_EQ(tones.Playing(), c.playing) << c.connected << c.alarms << c.tones;
        // A reset (a closed dialog, a new layout) never starts a sounding
        // loop over.
        const std::size_t calls = player.Calls().size();
        tones.ResetAlarmTone(config, true, c.connected);
        EXPECT_EQ(tones.Playing(), c.playing);
        EXPECT_EQ(player.IsPlaying(), c.playing);
        if (c.playing) {
            // A loop that is already sounding gets no new player call from the reset.
            EXPECT_EQ(player.Calls().size(), calls);
        }
        // A lost connection stops it.
        tones.EnableAlarmTone(true, false, config);
        EXPECT_FALSE(tones.Playing());
    }
}
