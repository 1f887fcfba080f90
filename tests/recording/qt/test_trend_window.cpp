// The trend window over a fake view: its controls, what it draws, its
// timers (called directly, in place of the clock) and its scroll bar.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <algorithm>
#include <string>
#include <vector>

#include "link/LiveData.h"
#include "platform/qt/PinBitmaps.h"
#include "platform/qt/PushPinButton.h"
#include "recording/qt/Trend.h"

namespace {

// Stands in for the view: each channel's ring holds kTrendSamples values, index is the next slot
// to write, and every sample's flag starts at 1. TrendStore copies all of this into the read
// record that the window draws from.
class FakeTrendView : public ITrendView {
public:
    std::vector<std::vector<int16_t>> rings = std::vector<std::vector<int16_t>>(
        kTrendChannelTypes, std::vector<int16_t>(kTrendSamples));
    std::vector<uint8_t> flags = std::vector<uint8_t>(kTrendSamples, 1);
    int32_t index = 0;
    int16_t wraps = 0;
    bool timerOn = true;
    bool open = true;
    int32_t scaled = 0;

    void Fill(int count, int16_t value)
    {
        for (int k = 0; k < count; ++k) {
            for (auto& ring : rings)
                ring[std::size_t(index)] = value;
            // The index wraps at the ring size, so 2000 samples written into a smaller ring
            // overwrite its oldest slots.
            index = (index + 1) % kTrendSamples;
        }
    }
    TrendStoreRead TrendStore() const override
    {
        TrendStoreRead read;
        for (int i = 0; i < kTrendChannelTypes; ++i)
            read.rings[std::size_t(i)] = rings[std::size_t(i)];
        read.flags = flags;
        read.index = index;
        read.wraps = wraps;
        return read;
    }
    bool TrendTimerOn() const override { return timerOn; }
    bool TrendOpen() const override { return open; }
    int32_t TrendScaledIndex() const override { return scaled; }
    void SetTrendScaledIndex(int32_t value) override { scaled = value; }
    std::string WindowTitle() const override { return "Patient ID: Rex - Tarvik Plus"; }
    // A fixed 1000 seconds, which the end-time field shows as 0:00:16:40.
    int64_t ElapsedSeconds() const override { return 1000; }
    TrendUnits Units() const override { return {}; }
};

class TrendWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_liveData is global, so each test starts from a reset store with a known device kind
        // and ECG plus NIBP features, and resets it again afterwards.
        ResetLiveStore();
        g_liveData.deviceKind = kDeviceTarvikPlus;
        g_liveData.featureBits = kFeatureEcg | kFeatureNibp;
    }
    void TearDown() override { ResetLiveStore(); }

    template <class T>
    T* Find(CTrend& trend, const char* id)
    {
        // Looks a child up by its object name; the tests pass the controls' numeric ids as names.
        return trend.findChild<T*>(QString::fromLatin1(id));
    }
    // Pixels of a channel's colour inside the plot area of the image.
    static int ColouredPixels(const CTrend& trend, int channelType)
    {
        const QImage& image = trend.Image();
        const COLORREF c = TrendChannelColor(channelType);
        const QRgb wanted = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        // The plot area is taken as the last 676 pixels of the image's width, and counting starts
        // three columns into it.
        const int plotLeft = image.width() - 676;
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = plotLeft + 3; x < image.width(); ++x)
                found += image.pixel(x, y) == wanted ? 1 : 0;
        return found;
    }

    FakeTrendView m_view;
};

}  // namespace

TEST_F(TrendWindow, StartsLiveWithItsTextsAndTheTurnedPin)
{
    // Before any redraw the end-time field shows dashes, the past and live notes and the scroll
    // bar are hidden, the pin shows its vertical bitmap unpinned, and all three timers run.
    CTrend trend(m_view);
    EXPECT_EQ(trend.objectName(), "540");
    EXPECT_EQ(trend.windowTitle(), "Patient ID: Rex - Tarvik Plus - Trend information");
    EXPECT_EQ(Find<QLineEdit>(trend, "3630")->text(), "------");
    EXPECT_EQ(Find<QLabel>(trend, "3640")->text(), "Displayed trend plot ends at");
    EXPECT_EQ(Find<QLabel>(trend, "3660")->text(), "after connection of Wireless Remote.");
    EXPECT_EQ(Find<QLabel>(trend, "3620")->text(),
              "Displaying past trend information. Move bottom\nbar to the right to display real time trend.");
    EXPECT_EQ(Find<QLabel>(trend, "3670")->text(),
              "Displaying real time trend. Move bottom\nbar to the left to display past trend.");
    for (const char* id : {"3620", "3670", "3650"})
        EXPECT_FALSE(Find<QWidget>(trend, id)->isVisibleTo(&trend)) << id;
    for (const char* id : {"3630", "3640", "3660"})
        EXPECT_TRUE(Find<QWidget>(trend, id)->isVisibleTo(&trend)) << id;
    const QPalette colors = trend.Pin().palette();
    EXPECT_EQ(trend.Pin().PinnedBitmap(), LoadPinBitmap(kPinnedBitmapVertical, &colors));
    EXPECT_FALSE(trend.Pin().IsPinned());
    for (int id : {CTrend::kCloseTimer, CTrend::kRedrawTimer, CTrend::kRescaleTimer})
        EXPECT_TRUE(trend.TimerRunning(id)) << id;
}

TEST_F(TrendWindow, DrawsItsChannelsAndShowsTheBarFrom450Samples)
{
    // 449 and 450 samples straddle the point where the scroll bar and the live note appear; HR and
    // MAP are drawn either way, while SpO2, not among the features, draws nothing.
    for (const int samples : {449, 450}) {
        m_view = FakeTrendView();
        m_view.Fill(samples, 150);
        CTrend trend(m_view);
        trend.OnTimer(CTrend::kRedrawTimer);
        // After handling the redraw timer, that timer is no longer running.
        EXPECT_FALSE(trend.TimerRunning(CTrend::kRedrawTimer));
        EXPECT_EQ(Find<QScrollBar>(trend, "3650")->isVisibleTo(&trend), samples == 450) << samples;
        EXPECT_EQ(Find<QLabel>(trend, "3670")->isVisibleTo(&trend), samples == 450) << samples;
        EXPECT_EQ(Find<QLineEdit>(trend, "3630")->text(), "0:00:16:40");
        EXPECT_GT(ColouredPixels(trend, kTrendTypeHr), 400) << samples;
        EXPECT_GT(ColouredPixels(trend, kTrendTypeMap), 400) << samples;
        EXPECT_EQ(ColouredPixels(trend, kTrendTypeSpO2), 0) << "not measured";
    }
    // With an unknown device kind only the frame is drawn and the end time stays as dashes.
    g_liveData.deviceKind = kDeviceUnknown;
    CTrend unknown(m_view);
    unknown.OnTimer(CTrend::kRedrawTimer);
    EXPECT_EQ(ColouredPixels(unknown, kTrendTypeHr), 0) << "kind 0: the frame alone";
    EXPECT_EQ(Find<QLineEdit>(unknown, "3630")->text(), "------");
}

// Seven channels with the bar shown: on a 1024 x 600 screen the window
// and every control in it lie on the screen, each channel drawn; where
// the screen has room it keeps its 790 x 674.
TEST_F(TrendWindow, FitsTheScreenWithItsBarAndNotesOnIt)
{
    g_liveData.deviceKind = kDeviceSelvo;
    // Seven feature bits are set, which gives the seven channels asserted below.
    g_liveData.featureBits = 0x7F;
    m_view.Fill(500, 150);
    for (const QRect screen : {QRect(0, 0, 1024, 600), QRect(0, 0, 1600, 900)}) {
        SCOPED_TRACE(screen.height());
        CTrend trend(m_view);
        trend.FitTo(screen);
        trend.show();
        trend.OnTimer(CTrend::kRedrawTimer);
        ASSERT_EQ(trend.Plot().Channels().count, 7);
        EXPECT_TRUE(screen.contains(trend.frameGeometry())) << "at " << trend.frameGeometry().y() << ", "
                                                            << trend.frameGeometry().height() << " high";
        // Only direct children are checked, each against the window's own rectangle, so a control
        // pushed off the bottom on the low screen fails here.
        for (const QWidget* control : trend.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(trend.rect().contains(control->geometry())) << control->objectName().toStdString();
        EXPECT_TRUE(Find<QScrollBar>(trend, "3650")->isVisible());
        for (int type = 0; type < kTrendChannelTypes; ++type)
            EXPECT_GT(ColouredPixels(trend, type), 0) << type;
        if (screen.height() >= 900) {
            EXPECT_EQ(trend.size(), QSize(790, 674));
        }
    }
}

TEST_F(TrendWindow, RescalesOnlyWhileTheSamplingRuns)
{
    // Rescale does nothing while the view's sampling timer is off; once it is on, the scaled index
    // becomes the number of samples written, 20 here.
    m_view.Fill(20, 170);
    CTrend trend(m_view);
    m_view.timerOn = false;
    trend.OnTimer(CTrend::kRescaleTimer);
    EXPECT_EQ(m_view.scaled, 0);
    m_view.timerOn = true;
    trend.OnTimer(CTrend::kRescaleTimer);
    EXPECT_EQ(m_view.scaled, 20);
    EXPECT_EQ(trend.Plot().Channels().channel[1].bottom, 130) << "MAP 170 under its cap";
}

TEST_F(TrendWindow, ClosesByItselfUnlessPinnedAndWhenTheViewAsks)
{
    // 150 close-timer ticks end an unpinned window with Accepted; a pinned one stays open until
    // the view reports itself closed, and then one tick ends it.
    for (const bool pinned : {false, true}) {
        CTrend trend(m_view);
        trend.show();
        QSignalSpy finished(&trend, &QDialog::finished);
        trend.Pin().SetPinned(pinned);
        for (int tick = 0; tick < 150; ++tick)
            trend.OnTimer(CTrend::kCloseTimer);
        EXPECT_EQ(finished.count(), pinned ? 0 : 1) << pinned;
        if (pinned) {
            m_view.open = false;
            trend.OnTimer(CTrend::kCloseTimer);
            ASSERT_EQ(finished.count(), 1);
            m_view.open = true;
        }
        EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        EXPECT_FALSE(trend.TimerRunning(CTrend::kCloseTimer)) << "its timers end with it";
    }
}

TEST_F(TrendWindow, ScrollingBackFreezesThePlotAndStopsTheRescale)
{
    // 2000 samples fill far more than one page. A page left moves the thumb from 240 to 225, shows
    // the past note and stops the rescale timer; moving the thumb back to 240 returns to live
    // mode.
    m_view.Fill(2000, 120);
    CTrend trend(m_view);
    trend.OnTimer(CTrend::kRedrawTimer);
    auto* past = Find<QLabel>(trend, "3620");
    auto* live = Find<QLabel>(trend, "3670");
    trend.OnHScroll(CTrendPlot::kPageLeft, 0);
    EXPECT_EQ(Find<QScrollBar>(trend, "3650")->value(), 225);
    EXPECT_TRUE(past->isVisibleTo(&trend));
    EXPECT_FALSE(live->isVisibleTo(&trend));
    EXPECT_FALSE(trend.TimerRunning(CTrend::kRescaleTimer));
    // (1000 - 900) x 225 / 240 + 900
    EXPECT_EQ(Find<QLineEdit>(trend, "3630")->text(), "0:00:16:33");
    trend.OnHScroll(CTrendPlot::kThumbPosition, 240);
    EXPECT_FALSE(past->isVisibleTo(&trend));
    EXPECT_TRUE(live->isVisibleTo(&trend));
    EXPECT_TRUE(trend.TimerRunning(CTrend::kRescaleTimer));
    EXPECT_EQ(Find<QLineEdit>(trend, "3630")->text(), "0:00:16:40");
}

// Seven channels on the smallest screen the program serves, a large one and
// one so low that the window takes its least plot: every text (values,
// captions, "minutes") lies whole inside its box and the image, and none
// meets another text, a band's line or a tick.
TEST_F(TrendWindow, ItsLabelsAreWholeAndApartFromEachOtherAndTheMarks)
{
    // For each screen the window records every text it drew, with the box it was given and the
    // rectangle its lines took, and every tick or band line as a mark; the test needs four texts a
    // channel and more marks than ticks.
    g_liveData.deviceKind = kDeviceSelvo;
    g_liveData.featureBits = 0x7F;
    m_view.Fill(500, 150);
    for (const QRect screen : {QRect(0, 0, 1024, 600), QRect(0, 0, 1600, 900), QRect(0, 0, 1024, 400)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
        CTrend trend(m_view);
        trend.FitTo(screen);
        trend.OnTimer(CTrend::kRedrawTimer);
        ASSERT_EQ(trend.Plot().Channels().count, 7);
        const QRect image = trend.Image().rect();
        const std::vector<CTrend::DrawnText>& texts = trend.DrawnTexts();
        const std::vector<QRect>& marks = trend.DrawnMarks();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const CTrend::DrawnText& t) {
                      return t.text == QStringLiteral("minutes");
                  }),
                  7);
        EXPECT_EQ(texts.size(), std::size_t(7 * 4)) << "two values, a caption and \"minutes\" a channel";
        EXPECT_GT(marks.size(), std::size_t(7 * kTrendTicks));
        for (std::size_t a = 0; a < texts.size(); ++a) {
            const CTrend::DrawnText& t = texts[a];
            SCOPED_TRACE(t.text.toStdString());
            EXPECT_TRUE(t.box.contains(t.lines)) << "cut by its box " << t.box.x() << "," << t.box.y() << " " << t.box.width() << "x" << t.box.height() << " lines " << t.lines.x() << "," << t.lines.y() << " " << t.lines.width() << "x" << t.lines.height();
            EXPECT_TRUE(image.contains(t.lines)) << "cut by the image";
            // Each text is compared only with the texts after it, so every pair is checked once.
            for (std::size_t b = a + 1; b < texts.size(); ++b)
                EXPECT_FALSE(t.lines.intersects(texts[b].lines)) << "meets " << texts[b].text.toStdString();
            for (const QRect& mark : marks)
                EXPECT_FALSE(t.lines.intersects(mark)) << "crossed at " << mark.x() << "," << mark.y();
        }
    }
}
