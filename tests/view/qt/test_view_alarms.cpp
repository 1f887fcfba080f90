/*
 * Tests the view's alarms. They cover the heart-rate limit box and the looped tone as the rate
 * crosses its high limit, the silent-alarms notice following the sound player's output, the
 * enabled and checked state of the alarm commands, and trend sampling stopping without live data.
 * RecordingFrame keeps what the view sets on the frame, and CRecordingSoundPlayer keeps the view's
 * sound calls. Each test opens its view through QuorinViewTest::Open.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/MenuCommands.h"
#include "ViewFixture.h"
#include "link/DecodeState.h"
#include "view/AlarmTones.h"
#include "view/qt/ColorStatic.h"

namespace {

// The frame's bars as the view sets them.
class RecordingFrame : public IFrameControls {
public:
    // The last enabled and checked pair set for one command.
    struct State {
        bool enabled = false;
        bool checked = false;
    };
    // Keyed by command id; each later call overwrites the earlier state.
    std::map<uint32_t, State> commands;
    // Keyed by the short names that the tests look up.
    std::map<std::string, bool> buttons;
    std::string message;

    void SetRWaveMarkerButton(bool on) override { buttons["rmarker"] = on; }
    void SetQrsToneButton(bool on) override { buttons["qrs"] = on; }
    void SetSilenceAlarmButton(bool on) override { buttons["silence"] = on; }
    void SetAlarmsButton(bool on) override { buttons["alarms"] = on; }
    void SetRecordingButton(bool on) override { buttons["recording"] = on; }
    void SetTracingsButton(bool on) override { buttons["tracings"] = on; }
    void SetCommandState(uint32_t command, bool enabled, bool checked) override
    {
        commands[command] = State{enabled, checked};
    }
    void SetStatusMessage(const std::string& text) override { message = text; }
    // Only the text is kept; the colour is ignored.
    void SetConnectionPane(const std::string& text, std::optional<COLORREF>) override { pane = text; }
    void SetStandingNotice(const std::string& text, COLORREF background) override
    {
        notice = text;
        noticeBack = background;
    }
    std::string pane;
    std::string notice;
    COLORREF noticeBack = 0;
};

using ViewAlarms = QuorinViewTest;

// Built once: the message parameter the view receives when new data arrives.
constexpr std::uintptr_t kNewData = DefaultComWParam(kComNewData, kNewDataMessages);

}  // namespace

TEST_F(ViewAlarms, ALimitCrossedTurnsItsBoxRedAndLoopsTheAlarmUntilTheValueReturns)
{
    for (const bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with an audio output" : "without one");
        // Each pass resets the view and the live store, so nothing from the sound case carries
        // into the silent one.
        m_view.reset();
        ResetLiveStore();
        CRecordingSoundPlayer player;
        RecordingFrame frame;
        ViewServices services;
        services.soundPlayer = withSound ? &player : nullptr;  // none: the real output, absent here
        services.frame = &frame;
        m_app.m_config.alarms = 1;
        m_app.m_config.alarmTones = 1;
        CQuorinView& view = Open(1200, 700, services);
        view.m_connection.connected = 1;
        view.m_connection.live = 1;
        g_liveData.featureBits = kFeatureEcg | kFeatureTemp;
        const AlarmLimit& limit = m_app.m_config.alarmLimits[0][kParamHeartRate];
        ASSERT_EQ(limit.highEnable, 1);
        // The box index is twice the parameter index; the test treats this box as the high-limit
        // one.
        CColorStatic* high = view.LimitBox(2 * kParamHeartRate);
        ASSERT_NE(high, nullptr);

        struct Step {
            int16_t rate;
            bool alarmed;
        } const steps[] = {{int16_t(limit.high), false}, {int16_t(limit.high + 1), true}, {int16_t(limit.high), false}};
        for (const Step& step : steps) {
            g_liveData.numerics[kParamHeartRate] = step.rate;
            view.OnDefaultComMsg(kNewData, 0);
            EXPECT_EQ(high->GetBkColor() == kAlarmedBack, step.alarmed) << "rate " << step.rate;
            EXPECT_EQ(view.AlarmTonePlaying(), step.alarmed) << "rate " << step.rate;
            if (withSound) {
                // Looping means the player's last recorded call is PlayLooped; once the value
                // returns, the last call must be something else.
                const bool looping = !player.Calls().empty() &&
                                     player.Calls().back().call == CRecordingSoundPlayer::Call::PlayLooped;
                EXPECT_EQ(looping, step.alarmed);
            }
        }
        // With a player, the notice stays empty; without one, it carries the silent-alarms text.
        EXPECT_EQ(frame.notice.empty(), withSound) << "the status bar says the alarms are silent";
    }
}

// The one sign on the screen that alarms make no sound stands while the
// output is missing, whenever that is, and goes when an output comes.
TEST_F(ViewAlarms, TheSilentAlarmsNoticeFollowsTheAudioOutput)
{
    for (const bool outputAtStart : {true, false}) {
        SCOPED_TRACE(outputAtStart ? "an output at the start" : "none at the start");
        m_view.reset();
        CRecordingSoundPlayer player;
        player.SetOutput(outputAtStart);
        RecordingFrame frame;
        ViewServices services;
        services.soundPlayer = &player;
        services.frame = &frame;
        Open(1200, 700, services);
        // Both transitions are checked, plus a false followed by true. The notice must change on
        // SetOutput alone, without a paint or timer tick.
        for (const bool present : {outputAtStart, !outputAtStart, outputAtStart, false, true}) {
            player.SetOutput(present);
            EXPECT_EQ(frame.notice, present ? "" : kAlarmsSilentText) << present;
            if (!present) {
                EXPECT_EQ(frame.noticeBack, kAlarmedBack);
            }
        }
    }
}

TEST_F(ViewAlarms, TheAlarmCommandsFollowAlarmsTonesAndTheLiveView)
{
    RecordingFrame frame;
    ViewServices services;
    CRecordingSoundPlayer player;
    services.soundPlayer = &player;
    services.frame = &frame;
    CQuorinView& view = Open(800, 600, services);
    struct Case {
        int live;
        int alarms;
        int tones;
    } const cases[] = {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        view.m_connection.live = c.live;
        m_app.m_config.alarms = c.alarms;
        m_app.m_config.alarmTones = c.tones;
        // Timer 2's tick sets the command and button states checked below.
        view.OnTimer(2);
        const auto silence = frame.commands.at(menu::kSilenceAlarm);
        const auto alarms = frame.commands.at(menu::kAlarms);
        // Silence is enabled only when live with alarms on, and its check follows the tones
        // setting.
        EXPECT_EQ(silence.enabled, c.live && c.alarms);
        EXPECT_EQ(silence.checked, c.tones != 0);
        EXPECT_EQ(alarms.enabled, c.live != 0);
        EXPECT_EQ(alarms.checked, c.alarms != 0);
        EXPECT_EQ(frame.buttons.at("silence"), c.tones != 0);
        EXPECT_EQ(frame.buttons.at("alarms"), c.alarms != 0);
    }
}

TEST_F(ViewAlarms, TrendSamplingStopsWithTheData)
{
    CQuorinView& view = Open(800, 600);
    g_liveData.numerics[kParamHeartRate] = 97;
    view.m_connection.live = 1;
    // While live, timer 3 stores one trend sample from the numerics: the index moves to 1 and slot
    // 0 of ring 0 holds 97.
    view.OnTimer(3);
    EXPECT_EQ(view.Trend().Index(), 1);
    EXPECT_EQ(view.Trend().Ring(0)[0], 97);
    view.m_connection.live = 0;
    view.OnTimer(3);
    // Without live data, the tick leaves the index where it was.
    EXPECT_EQ(view.Trend().Index(), 1) << "no data, no sample";
}
