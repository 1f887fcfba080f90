// What the screen shows while the strips sweep: after new frames only the
// changed parts are repainted, and the screen then shows what a full
// repaint shows.
#include <gtest/gtest.h>

#include <QScreen>

#include "app/MenuCommands.h"
#include "StripStream.h"
#include "recording/RecordingTestFiles.h"
#include "ViewFixture.h"
#include "view/SweepEngine.h"
#include "view/qt/ColorStatic.h"
#include "view/qt/LayerPainter.h"

namespace {

using ViewDrawing = QuorinViewTest;

}  // namespace

TEST_F(ViewDrawing, AfterEachBatchOnlyTheChangedPartsArePaintedAndTheScreenShowsAFullRepaint)
{
    // The recording line's time runs with the batches.
    COleDate now = COleDate::FromDate(2026, 12, 9, 10, 0, 0);
    ViewServices services;
    services.recordFiles = std::make_shared<WatchedFiles>();
    services.now = [&now] { return now; };
    CQuorinView& view = ShowFourStrips(Open(1280, 720, std::move(services)), m_app.m_config, true);
    view.m_rec.startupPending = false;
    PaintRecorder paints;
    view.installEventFilter(&paints);

    // Past the end of the ECG row and of the CO2 strip, with the probe's
    // message, a banner, the recording line and the pulse bar changing on
    // the way.
    int sample = 0;
    for (int batch = 0; batch < 230; ++batch) {
        now = COleDate(now.Value() + 0.08 / 86400);
        if (batch == 20) {
            view.RunCommand(menu::kRecord);
            ASSERT_TRUE(view.IsRecording());
        } else if (batch == 100) {
            g_gasStatus[9] = 2;
            g_gasStatus[8] = 5;
        } else if (batch == 140) {
            g_gasStatus[9] = 0;
        } else if (batch == 190) {
            view.ShowBanner(" Mark / Event ");
        }
        WriteFrames(sample, 32);
        view.OnDefaultComMsg(kStreamNewData, 0);
        Settle();
    }
    view.removeEventFilter(&paints);
    EXPECT_GT(paints.small, 200) << "most batches repaint a small part";
    EXPECT_TRUE(view.IsRecording());

    const QImage screen = view.screen()->grabWindow(view.winId()).toImage();
    int compared = 0;
    EXPECT_EQ(DifferingPixels(screen, view.grab().toImage(), view, compared), 0);
    EXPECT_GT(compared, view.width() * view.height() / 2);
    // The strips were drawn at all: the CO2 fill is on the screen.
    const StripLayout strips = PlanStrips(view.width(), view.height(), view.Metrics(), view.Layout().bandHeight,
                                          view.Roles().stripCount);
    const LayoutRect& co2 = strips.strips[view.Roles().respStrip];
    int filled = 0;
    for (int x = co2.left; x < co2.right; ++x)
        filled += (screen.pixel(x, co2.bottom - 3) & 0xFFFFFF) == (ToQColor(kCO2FillColor).rgb() & 0xFFFFFF);
    EXPECT_GT(filled, co2.Width() / 10);
}

TEST_F(ViewDrawing, TheFilledCo2TraceHasNoSeamsBetweenItsSegments)
{
    CQuorinView& view = ShowFourStrips(Open(1280, 720), m_app.m_config, false);
    const QRgb fill = ToQColor(kCO2FillColor).rgb();

    // A steady breath level drawn a few points at a time: one even area.
    int sample = 0;
    for (int batch = 0; batch < 60; ++batch) {
        WriteFrames(sample, 12 + batch % 7, 1800);
        view.OnDefaultComMsg(kStreamNewData, 0);
        Settle();
    }
    const QImage screen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const StripLayout strips = PlanStrips(view.width(), view.height(), view.Metrics(), view.Layout().bandHeight,
                                          view.Roles().stripCount);
    const LayoutRect& co2 = strips.strips[view.Roles().respStrip];
    // Under the trace and above the scale's marks, from the strip's left
    // edge until the sweep.
    const int y = co2.top + co2.Height() / 2 - 2;
    int x = co2.left + 2;
    ASSERT_EQ(screen.pixel(x, y), fill);
    int seams = 0;
    for (; x < co2.right && screen.pixel(x, y) != ToQColor(0).rgb(); ++x)
        seams += screen.pixel(x, y) != fill ? 1 : 0;
    EXPECT_GT(x - co2.left, co2.Width() / 20) << "the fill reaches along the strip";
    EXPECT_EQ(seams, 0);
}

TEST(LayerPainter, ColumnsKnownClearAreNotShownAgainAndTheLayerIsTheSame)
{
    // A sweep with its erase bar ahead, around a layer several times, a few
    // points at a time, at both densities: once keeping what is known clear,
    // once knowing nothing clear, so that all it erases is shown again.
    for (const double ratio : {1.0, 2.0}) {
        const QSize size(1200, 80);
        auto layer = [&] {
            QImage image(size * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            return image;
        };
        QImage kept = layer();
        QImage full = layer();
        ClearColumns clear;
        int64_t keptPixels = 0;
        int64_t fullPixels = 0;
        const QTransform mapping = QTransform::fromScale(size.width() / 3200.0, -size.height() / 5000.0) *
                                   QTransform::fromTranslate(0, size.height() / 2.0);
        StripPoint last{0, 0};
        for (int pass = 0, x = 0; pass < 1200; ++pass) {
            std::vector<StripPoint> line{last};
            for (int i = 0; i < 2 + pass % 3 && x + 8 <= 3200; ++i) {
                x += 8;
                line.push_back({x, int32_t(2000 * std::sin(x / 90.0 + pass))});
            }
            for (const bool keep : {true, false}) {
                QRegion dirty;
                ClearColumns none;
                CLayerPainter painter(keep ? kept : full, mapping, dirty, keep ? clear : none);
                painter.Erase(line.front().x == 0 ? 0 : line[1].x, line.back().x + kEcgEraseAhead, 2500, -2501,
                              Qt::black);
                painter.Polyline(line, 0x00FF00, 10);
                for (const QRect& r : dirty)
                    (keep ? keptPixels : fullPixels) += int64_t(r.width()) * r.height();
            }
            last = line.back();
            if (x + 8 > 3200)
                x = 0, last = {0, 0};
        }
        EXPECT_EQ(kept, full) << "at " << ratio;
        EXPECT_LT(keptPixels * 3, fullPixels * 2) << "at " << ratio << ": the clear columns are not shown again";
    }
}
