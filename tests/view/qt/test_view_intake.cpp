/*
 * Checks how the view takes in a remote's data and shows it, and how it handles the boxes this
 * data can raise. In the first test, simulated remote models send their streams over a real serial
 * link, and the test pumps events until the value boxes show the expected text. The other tests
 * write frames straight into the sample ring and seed g_liveData. They then post OnDefaultComMsg
 * with kNewData or a status or text wParam, and read back the boxes, the grabbed image, the sound
 * calls or the event log. Each test opens its view through the fixture's Open and then checks its
 * own part of that path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "EventLoopWait.h"
#include "ViewFixture.h"
#include "link/DecodeState.h"
#include "link/EcgChain.h"
#include "link/PacketStateMachine.h"
#include "platform/SerialErrors.h"
#include "sim/RemoteModels.h"
#include "sim/SimRemote.h"
#include "view/qt/ColorStatic.h"

namespace {

using ViewIntake = QuorinViewTest;

// The new-data wParam that the tests post to OnDefaultComMsg; after each post the view has read
// the ring and refreshed its boxes.
constexpr std::uintptr_t kNewData = DefaultComWParam(kComNewData, kNewDataMessages);

// Pixels of the grab inside `rect` within `tolerance` of `color`, by column.
std::vector<int> ColumnsNear(const QImage& image, const LayoutRect& rect, COLORREF color, int tolerance = 60)
{
    // A pixel matches when the red, green and blue differences added together are strictly below
    // the tolerance. With the default 60, a pixel 20 off in each channel (sum 60) does not count.
    const QColor wanted = ToQColor(color);
    std::vector<int> columns;
    for (int x = rect.left; x < rect.right; ++x)
        for (int y = rect.top; y < rect.bottom; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                    std::abs(c.blue() - wanted.blue()) < tolerance) {
                columns.push_back(x);
                // Only the first match in a column is kept, so each column appears once and in
                // increasing x. back() is then the rightmost column holding the colour.
                break;
            }
        }
    return columns;
}

// Frames of a 2 Hz ECG-like wave with its pleth, beat-marked where asked.
void FillRing(int frames, const std::vector<int>& beats)
{
    // The period is 200 frames, so at 400 frames a second the wave repeats twice a second, which
    // is a rate of 120 per minute. The ECG swings by ±1500 and the pleth stays within 28..228, so
    // both fit their types.
    for (int i = 0; i < frames; ++i) {
        SampleFrame& frame = BeginRingWrite();
        frame.ecg = int16_t(1500 * std::sin(i * 2 * M_PI / 200.0));
        frame.pleth = uint8_t(128 + 100 * std::sin(i * 2 * M_PI / 200.0));
        frame.flags = SampleFrame::kFlagEcgValid;
        // A beat list names frame indices counted from this call's first frame, so {400, 1200}
        // marks the 401st and 1201st frames written.
        for (const int beat : beats)
            if (beat == i)
                frame.flags = frame.flags | SampleFrame::kFlagBeat;
        CommitRingWrite();
    }
    g_liveData.lastBeatOffset = 1;
}

}  // namespace

TEST_F(ViewIntake, EachModelsValuesReachTheirBoxes)
{
    struct Case {
        RemoteModel model;
        bool celsius;
        std::vector<std::pair<int, std::string>> shown;
        bool heartRate;
    };
    // Recognisable values come in the model's cycles; the heart rate needs
    // a monitored ECG (the stream beats at 120 per minute).
    const Case cases[] = {
        {RemoteModel::Selvo, false, {{kParamTemperature, "101.5"}, {kParamSpO2, "97"}}, false},
        {RemoteModel::Selvo, true, {{kParamTemperature, "38.6"}}, false},
        {RemoteModel::Selvo, false, {}, true},
        {RemoteModel::Brindle, false, {{kParamSystolic, "121"}, {kParamDiastolic, "79"}, {kParamMean, "93"}}, false},
        {RemoteModel::TarvikPlus, false, {{kParamSpO2, "97"}, {kParamSystolic, "121"}}, false},
        {RemoteModel::Moval, false, {{kParamTemperature, "101.5"}}, false},
    };
    // Each case starts from a fresh view, live store, ECG chain and packet state machine, so one
    // model's decoded state cannot satisfy the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.model));
        m_view.reset();
        ResetLiveStore();
        ResetEcgChainState();
        CPacketStateMachine::DestroyInstance();
        // Unit 0 is Celsius here and 1 is Fahrenheit. 38.6 °C is 38.6 × 9/5 + 32 = 101.48 °F,
        // which is why the two Selvo cases show 38.6 and 101.5.
        m_app.m_config.units[0] = c.celsius ? 0 : 1;
        m_app.m_factoryConfig.hrFromSpO2 = 0;  // the heart rate from the ECG
        CQuorinView& view = Open(1600, 900);
        SimRemote remote;
        ASSERT_TRUE(remote.Ok());
        ResetRemoteDataState();  // as the connection does before it opens the port
        // The simulated remote's device path is opened like a serial port, with the view as the
        // receiver of its messages.
        ASSERT_EQ(view.Link().Open(remote.DevicePath().c_str(), &view, 0), kSerialOk);
        ASSERT_TRUE(remote.Send(ModelOpening(c.model)));
        if (c.model == RemoteModel::Moval) {  // its set-up after the prompt ends the text mode
            ASSERT_TRUE(ProcessEventsUntil(
                [] { return g_liveData.deviceKind == kDeviceMoval && g_liveData.movalTextMode == 0; }));
        }

        // The remote's groups, once it has said what it measures (the
        // connection's feature handling does this in the program).
        uint16_t laidOut = 0;
        // The lambda lays out the numerics and panes again only when featureBits change, and
        // laidOut tracks the last set laid out. It then checks every expected box text. A heart
        // rate counts as reached within ±3 of 120.
        auto shown = [&] {
            if (g_liveData.featureBits != laidOut) {
                laidOut = g_liveData.featureBits;
                view.LayoutNumerics();
                view.LayoutPanes();
            }
            for (const auto& [slot, text] : c.shown)
                if (view.ValueBox(slot) == nullptr || view.ValueBox(slot)->text().toStdString() != text)
                    return false;
            if (!c.heartRate)
                return true;
            const int rate = view.ValueBox(kParamHeartRate) ? view.ValueBox(kParamHeartRate)->text().toInt() : 0;
            return std::abs(rate - 120) <= 3;
        };
        // The remote keeps sending, as a connected one does: 16 s a second
        // at a time.
        const Bytes stream = c.heartRate ? ModelStream(c.model, 16.0) : ModelCycles(c.model, 0, 25 * 16);
        // Adding 1 makes 16 slices cover the whole stream. For example, 1000 bytes give slices of
        // 63, and 16 × 63 = 1008, with the last slice clipped at the end of the stream.
        const std::size_t slice = stream.size() / 16 + 1;
        bool done = false;
        for (std::size_t at = 0; !done && at < stream.size(); at += slice) {
            const std::size_t end = std::min(stream.size(), at + slice);
            ASSERT_TRUE(remote.Send(stream.data() + at, end - at));
            // Events are pumped for up to 300 ms after each slice, and sending stops as soon as
            // every box shows its value.
            done = ProcessEventsUntil(shown, 300);
        }
        if (!done)
            done = ProcessEventsUntil(shown);
        EXPECT_TRUE(done);
        for (const auto& [slot, text] : c.shown) {
            ASSERT_NE(view.ValueBox(slot), nullptr) << "slot " << slot;
            EXPECT_EQ(view.ValueBox(slot)->text().toStdString(), text) << "slot " << slot;
        }

        // The link is closed at the end of each case, so the next case can open the device again.
        ASSERT_EQ(view.Link().Close(), kSerialOk);
    }
}

// Two sources give one rate: the number stays, the caption names the source.
TEST_F(ViewIntake, TheHeartRateCaptionFollowsItsSourceWhileTheRateStays)
{
    CQuorinView& view = Open(1600, 900);
    // These flags mark the view as connected and live, which is what it needs before the new-data
    // message refreshes the heart-rate group.
    view.m_connection.connected = 1;
    view.m_connection.live = 1;
    g_liveData.deviceKind = kDeviceTarvikPlus;
    g_liveData.featureBits = kFeatureEcg | kFeatureSpO2;
    g_liveData.hrFromEcg = 120;
    g_liveData.hrFromSpO2 = 120;
    g_liveData.numerics[kParamHeartRate] = 120;
    const struct {
        uint8_t source;
        const char* caption;
    } steps[] = {{1, "  PR (bpm) - from SpO2"}, {0, "  HR (bpm) - from ECG"}, {1, "  PR (bpm) - from SpO2"},
                 {2, "  PR (bpm) - from BP"}, {0, "  HR (bpm) - from ECG"}};
    // The sources are 0 for ECG, 1 for SpO2 and 2 for BP. The steps go back and forth between
    // them, so a caption must change in both directions.
    for (const auto& step : steps) {
        g_liveData.heartRateSource = step.source;
        // Each step posts the message twice, so the caption must stay right on repeated updates
        // and not only on the first one after a change.
        for (int update = 0; update < 2; ++update) {
            view.OnDefaultComMsg(kNewData, 0);
            EXPECT_EQ(view.CaptionBox(kGroupHeartRate)->text().toStdString(), step.caption) << int(step.source);
            EXPECT_EQ(view.ValueBox(kParamHeartRate)->text().toStdString(), "120");
        }
    }
}

// With one ECG waveform and the pleth shown, while Resp2, O2 and the grid are hidden, strip 0 is
// the ECG and strip 1 is the pleth.
TEST_F(ViewIntake, TracesBeatMarksAndPlethAreDrawnOnceIntoTheirStrips)
{
    RemoteConfiguration& config = m_app.m_config;
    config.showSpO2 = 1;
    config.showResp2 = 0;
    config.showO2 = 0;
    config.grid = 0;
    config.rMarker = 1;
    config.maxEcgWaveforms = 1;
    CQuorinView& view = Open(1200, 700);
    g_liveData.deviceKind = kDeviceTarvik;
    g_liveData.featureBits = kFeatureEcg | kFeatureSpO2 | kFeatureTemp;
    g_liveData.sampleRate = 400;
    view.ResetWaveformStrips();
    view.LayoutNumerics();
    Paint();
    ASSERT_EQ(view.Roles().ecgStripCount, 1);
    ASSERT_EQ(view.Roles().spo2Strip, 1);

    g_liveData.numerics[kParamHeartRate] = 120;
    g_liveData.numerics[kParamSpO2] = 97;
    g_liveData.numerics[kParamTemperature] = 1015;
    // 1601 frames are written, with beats at frames 400 and 1200.
    FillRing(1601, {400, 1200});
    view.OnDefaultComMsg(kNewData, 0);
    // The reader stops one frame behind the writer, so 1601 frames written leave 1600 read.
    EXPECT_EQ(g_liveData.ringReadIndex.load(), 1600) << "all but the newest frame";
    EXPECT_EQ(view.ValueBox(kParamHeartRate)->text(), QStringLiteral("120"));
    EXPECT_EQ(view.ValueBox(kParamSpO2)->text(), QStringLiteral("97"));
    // The temperature is held in tenths, so 1015 shows as 101.5.
    EXPECT_EQ(view.ValueBox(kParamTemperature)->text(), QStringLiteral("101.5"));

    const QImage image = view.grab().toImage();
    const StripLayout strips = PlanStrips(view.width(), view.height(), view.Metrics(), view.Layout().bandHeight,
                                          view.Roles().stripCount);
    const LayoutRect ecg = strips.strips[0];
    // 1600 frames at 400/s and sweep 1 are half a row.
    const std::vector<int> trace = ColumnsNear(image, ecg, 0x59FF3C);
    ASSERT_FALSE(trace.empty());
    // At 400 frames a second, 1600 frames take 4 s, which fills half of the 3200-frame row. The
    // rightmost trace column must therefore sit near half the width, within 2%.
    EXPECT_NEAR(trace.back() - ecg.left, ecg.Width() / 2, ecg.Width() / 50);
    EXPECT_FALSE(ColumnsNear(image, strips.strips[1], 0xFDFD2F).empty()) << "the pleth";

    // R triangles stand above the trace at the two beat-marked frames only.
    const LayoutRect top{ecg.left + ecg.Width() / 20, ecg.top + ecg.Height() * 5 / 100, ecg.right,
                         ecg.top + ecg.Height() * 10 / 100};
    const std::vector<int> marks = ColumnsNear(image, top, 0xFFFFFF, 30);
    ASSERT_FALSE(marks.empty());
    for (const int x : marks) {
        // A column is mapped back to a frame by scaling the strip width to 3200 frames. Every
        // white column must then fall within 60 frames of one of the two beats.
        const double frame = double(x - ecg.left) / ecg.Width() * 3200;
        EXPECT_TRUE(std::abs(frame - 400) < 60 || std::abs(frame - 1200) < 60) << "a mark at frame " << frame;
    }
}

TEST_F(ViewIntake, AFrozenDisplayConsumesFramesButDrawsAndSoundsNothing)
{
    RemoteConfiguration& config = m_app.m_config;
    config.qrsTone = 1;
    config.alarms = 0;
    CRecordingSoundPlayer player;
    ViewServices services;
    services.soundPlayer = &player;
    CQuorinView& view = Open(1200, 700, services);
    g_liveData.deviceKind = kDeviceTarvik;
    g_liveData.featureBits = kFeatureEcg;
    g_liveData.sampleRate = 400;
    g_liveData.hrFromEcg = 120;
    // A 44-byte wave is installed in the player's current row, so the QRS tone has something to
    // play through the recording player.
    view.SoundManager().SetWave(view.SoundManager().Row(), 0, std::make_shared<const std::vector<uint8_t>>(44, uint8_t(1)));
    view.ResetWaveformStrips();
    Paint();

    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "running");
        // Status 6 is posted once to freeze the display, and again after the checks so the running
        // pass starts unfrozen.
        if (frozen)
            view.OnDefaultComMsg(DefaultComWParam(kComRemoteStatus, 6), 0);
        const QImage before = view.grab().toImage();
        const std::size_t calls = player.Calls().size();
        FillRing(801, {100, 300, 500});
        view.OnDefaultComMsg(kNewData, 0);
        // The reader again stops one frame behind the writer, modulo the ring size, whether or not
        // the display is frozen.
        EXPECT_EQ(g_liveData.ringReadIndex.load(), (g_liveData.ringWriteIndex.load() - 1) & kSampleRingMask)
            << "consumed either way, the newest frame held";
        // The image is unchanged exactly when frozen, and tones are played exactly when running.
        EXPECT_EQ(view.grab().toImage() == before, frozen);
        EXPECT_EQ(player.Calls().size() > calls, !frozen) << "the beat tone";
        if (frozen)
            view.OnDefaultComMsg(DefaultComWParam(kComRemoteStatus, 6), 0);
    }
}

TEST_F(ViewIntake, TheRemotesButtonsWaitWhileTheServiceTerminalIsOpen)
{
    CQuorinView& view = Open(800, 600);
    for (const bool terminal : {true, false}) {
        view.Terminal().SetShown(terminal);
        // Status 5 is the remote's mark button. It must take effect only while the service
        // terminal is hidden.
        view.OnDefaultComMsg(DefaultComWParam(kComRemoteStatus, 5), 0);
        EXPECT_EQ(view.MarkPending(), !terminal);
        EXPECT_EQ(view.BannerText() == " Mark / Event ", !terminal);
    }
    view.Terminal().SetShown(false);
}

namespace {

// A box that asks again while it is open, as a second error would.
class ReenteringPrompter : public IPrompter {
public:
    // Runs once, from inside the first MessageBox call, to act like a second error arriving while
    // the box is open.
    std::function<void()> whileOpen;
    std::vector<std::string> shown;
    int MessageBox(const std::string& text, const std::string& caption, uint32_t) override
    {
        // Only the caption and the first four characters of the text are recorded, so the checks
        // can compare short strings.
        shown.push_back(caption + ": " + text.substr(0, 4));
        if (whileOpen) {
            // The callback is moved out before it runs, so a nested MessageBox call finds it empty
            // and does not call it again.
            auto again = std::move(whileOpen);
            again();
        }
        return kIdOk;
    }
};

}  // namespace

TEST_F(ViewIntake, ASecondBpErrorWhileItsBoxIsOpenIsNeitherShownNorLogged)
{
    ReenteringPrompter prompter;
    ViewServices services;
    services.prompter = &prompter;
    CQuorinView& view = Open(800, 600, services);
    // This drops the box shown at start-up, so only the boxes from this test are counted.
    prompter.shown.clear();  // the start-up's own box (no port configured)
    bool second = true;
    // The second error is raised inside the first error's box. Its false result shows that the
    // error was turned away.
    prompter.whileOpen = [&] { second = view.ProcessBPError(2); };
    EXPECT_TRUE(view.ProcessBPError(1));
    EXPECT_FALSE(second);
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"BP Message: EC 1"});
    EXPECT_FALSE(view.ProcessBPError(0)) << "no error, no box";
    // Once the first box has closed, another error is shown again.
    EXPECT_TRUE(view.ProcessBPError(3)) << "the guard is free again";

    CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
    ASSERT_NE(logger, nullptr);
    // The logger writes on a thread of its own, so the test waits up to 5 s for it to catch up
    // before reading the file.
    ASSERT_TRUE(logger->WaitForWriter(5000));
    QFile log(QString::fromStdString(logger->FullPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("EC 1 Weak"), 1);
    // The error turned away while the box was open leaves no log line.
    EXPECT_EQ(text.count("EC 2 Artifact"), 0);
}

TEST_F(ViewIntake, RemoteTextsWhileItsBoxIsOpenGoToTheLogInsteadOfStackingBoxes)
{
    ReenteringPrompter prompter;
    ViewServices services;
    services.prompter = &prompter;
    CQuorinView& view = Open(800, 600, services);
    prompter.shown.clear();
    auto post = [&view](const char* text) {
        // The text is passed as a new std::string in the lParam. The test never deletes it, so it
        // is left to the view's handler.
        view.OnDefaultComMsg(DefaultComWParam(kComRemoteText, 0),
                             reinterpret_cast<std::intptr_t>(new std::string(text)));
    };
    // Both texts arrive while the first box is open, so they must go to the log rather than open
    // more boxes.
    prompter.whileOpen = [&] {
        post("Low battery 2");
        post("Low battery 3");
    };
    post("Low battery 1");
    post("Lead off");
    // Only two boxes appear: the first text, and "Lead off", which arrives after that box has
    // closed.
    EXPECT_EQ(prompter.shown, (std::vector<std::string>{"Message from Remote: Low ", "Message from Remote: Lead"}));

    CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
    ASSERT_NE(logger, nullptr);
    ASSERT_TRUE(logger->WaitForWriter(5000));
    QFile log(QString::fromStdString(logger->FullPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    for (const char* logged : {"Low battery 2", "Low battery 3"})
        EXPECT_EQ(text.count(QByteArray("Message from Remote: ") + logged), 1) << logged;
    // A text that got a box is not also written to the log.
    EXPECT_EQ(text.count("Low battery 1"), 0) << "the one shown is not logged as well";
}

// The remote writes its texts in Windows-1252, here as elsewhere.
TEST_F(ViewIntake, RemoteTextIsShownDecodedAsWindows1252)
{
    struct Recording : IPrompter {
        std::vector<std::string> texts;
        int MessageBox(const std::string& text, const std::string&, uint32_t) override
        {
            texts.push_back(text);
            return kIdOk;
        }
    } prompter;
    ViewServices services;
    services.prompter = &prompter;
    CQuorinView& view = Open(800, 600, services);
    prompter.texts.clear();
    view.OnDefaultComMsg(DefaultComWParam(kComRemoteText, 0),
                         reinterpret_cast<std::intptr_t>(new std::string("T 38\xB0" "C \x80" "5 \x96 ok")));
    EXPECT_EQ(prompter.texts, std::vector<std::string>{"T 38\xC2\xB0" "C \xE2\x82\xAC" "5 \xE2\x80\x93 ok"});
}
