// What the screen shows while the strips sweep: after new frames only the
// changed parts are repainted, and the screen then shows what a full
// repaint shows.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QScreen>
#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "app/MenuCommands.h"
#include "StripStream.h"
#include "recording/RecordingTestFiles.h"
#include "ViewFixture.h"
#include "view/StripMarks.h"
#include "view/SweepEngine.h"
#include "view/ViewLayout.h"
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

namespace {

// Where strip k's backdrop lies: the strip and its label, and the few rows
// below that the ticks reach into.
QRect BackdropArea(const StripLayout& strips, int k)
{
    const LayoutRect& s = strips.strips[k];
    const LayoutRect& l = strips.labels[k];
    return (QRect(s.left, s.top, s.Width(), s.Height()) | QRect(l.left, l.top, l.Width(), l.Height()))
        .adjusted(0, 0, 0, 4);
}

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    // Touching counts: a text needs a clear pixel around it.
    bool Holds(int x, int y) const { return x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1; }
    bool Meets(const Box& o) const
    {
        return left <= o.right + 1 && o.left <= right + 1 && top <= o.bottom + 1 && o.top <= bottom + 1;
    }
};

}  // namespace

// The CO2 strip's scale text and "seconds", as the screen shows them: the
// line each text fills (found from its letters on the screen and the scale
// font's ascent and descent) holds no point of the scale step, and the two
// lines lie apart, a clear pixel between, with the scale on or off, on the
// views of screens from 1024 x 600 to 1920 x 1080 (less the menu, tool and
// status bars).
TEST_F(ViewDrawing, TheCo2ScaleTextAndSecondsStandApartFromEachOtherAndTheStep)
{
    struct Case {
        int width, height, co2Scale;
    };
    for (const Case c : {Case{1024, 510, 1}, Case{1366, 678, 1}, Case{1600, 810, 1}, Case{1920, 990, 1},
                         Case{1024, 510, 0}, Case{1920, 990, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", scale " +
                     std::to_string(c.co2Scale));
        m_app.m_config.co2Scale = c.co2Scale;
        CQuorinView& view = ShowFourStrips(Open(c.width, c.height), m_app.m_config, false);
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const StripLayout strips = PlanStrips(view.width(), view.height(), view.Metrics(),
                                              view.Layout().bandHeight, view.Roles().stripCount);
        const LayoutRect& s = strips.strips[view.Roles().respStrip];
        const double unitX = s.Width() / 2000.0, unitY = s.Height() / 50.0;
        auto px = [&](StripPoint p) {
            return QPointF(s.left + p.x * unitX, s.top + s.Height() / 2.0 - p.y * unitY);
        };

        // The step's points and the ticks', along their lines.
        const ScaleStep step = Co2ScaleStep(kDeviceTarvikPlus, c.co2Scale != 0, false);
        auto line = [&](std::vector<QPoint>& points, QPointF a, QPointF b) {
            const int n = int(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))) + 1;
            for (int i = 0; i <= n; ++i)
                points.push_back((a + (b - a) * i / n).toPoint());
        };
        std::vector<QPoint> stepPoints, tickPoints;
        for (std::size_t i = 1; i < step.line.size(); ++i)
            line(stepPoints, px(step.line[i - 1]), px(step.line[i]));
        const int32_t spacing = SecondTickSpacing(true, kDeviceTarvikPlus, m_app.m_config.ecgSweep,
                                                  m_app.m_config.co2Sweep);
        for (int32_t x = 0; x <= 400; x += spacing)
            line(tickPoints, px({x, -25}), px({x, -23}));
        auto near = [](const std::vector<QPoint>& points, int x, int y) {
            return std::any_of(points.begin(), points.end(),
                               [&](QPoint m) { return std::abs(m.x() - x) <= 1 && std::abs(m.y() - y) <= 1; });
        };

        // Letters: lit pixels off the marks in the strip's lower left, joined
        // into texts across the small gaps between letters and words.
        const QRect area(s.left, s.top + s.Height() / 2, int(400 * unitX), s.Height() / 2);
        std::vector<QPoint> ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0 && !near(stepPoints, x, y) && !near(tickPoints, x, y))
                    ink.push_back({x, y});
        const int join = std::max(3, int(unitY * 2));
        std::vector<std::size_t> root(ink.size());
        std::iota(root.begin(), root.end(), std::size_t(0));
        auto find = [&](std::size_t i) {
            while (root[i] != i)
                i = root[i] = root[root[i]];
            return i;
        };
        for (std::size_t i = 0; i < ink.size(); ++i)
            for (std::size_t j = i + 1; j < ink.size(); ++j)
                if (std::abs(ink[i].x() - ink[j].x()) <= join && std::abs(ink[i].y() - ink[j].y()) <= 1)
                    root[find(i)] = find(j);
        std::map<std::size_t, Box> byRoot;
        for (std::size_t i = 0; i < ink.size(); ++i) {
            const QPoint p = ink[i];
            auto [it, fresh] = byRoot.try_emplace(find(i), Box{p.x(), p.y(), p.x(), p.y()});
            Box& b = it->second;
            b = {std::min(b.left, p.x()), std::min(b.top, p.y()), std::max(b.right, p.x()), std::max(b.bottom, p.y())};
        }
        std::vector<Box> texts;
        for (const auto& [r, b] : byRoot)
            texts.push_back(b);

        ASSERT_EQ(texts.size(), 2u) << "the scale text and \"seconds\", apart";
        // The higher is the scale's, whose line may fall to "seconds".
        std::sort(texts.begin(), texts.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setItalic(true);
        font.setPixelSize(ScaleTextPixels(s.Height(), kScaleTextUnits,
                                          FontPixelSize(kFontCaption, view.Metrics().scale)));
        const QFontMetrics metrics(font);
        const QString words[] = {QString::fromStdString(step.text), QStringLiteral("seconds")};
        for (int i = 0; i < 2; ++i) {
            const int baseline = texts[std::size_t(i)].top - metrics.tightBoundingRect(words[i]).top();
            texts[std::size_t(i)].top = baseline - metrics.ascent();
            texts[std::size_t(i)].bottom = baseline + metrics.descent() - 1;
        }
        EXPECT_FALSE(texts[0].Meets(texts[1]));
        for (const Box& text : texts)
            for (const QPoint& m : stepPoints)
                EXPECT_FALSE(text.Holds(m.x(), m.y())) << "the step at " << m.x() << "," << m.y();
    }
}

// Every strip's label and scale texts on the view of the smallest screen
// (1024 x 600 less the bars) and of a large one, for a remote with CO2 and
// for the Brindle's cuff strips: each text lies whole in its box and in the
// strip's backdrop, and none meets another text, a second tick or a step.
TEST_F(ViewDrawing, StripTextsAreWholeAndApartFromEachOtherAndTheMarks)
{
    for (const int32_t kind : {kDeviceTarvikPlus, kDeviceBrindle})
        for (const QSize size : {QSize(1024, 510), QSize(1920, 990)}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            CQuorinView& view = ShowFourStrips(Open(size.width(), size.height()), m_app.m_config, true);
            g_liveData.deviceKind = kind;
            view.ResetWaveformStrips();
            (void)view.grab();
            const StripLayout strips = PlanStrips(view.width(), view.height(), view.Metrics(),
                                                  view.Layout().bandHeight, view.Roles().stripCount);
            int seconds = 0;
            for (int k = 0; k < strips.count; ++k) {
                SCOPED_TRACE("strip " + std::to_string(k));
                const QRect backdrop = BackdropArea(strips, k);
                const std::vector<BackdropText>& texts = view.BackdropTexts(k);
                const std::vector<QRect>& marks = view.BackdropMarks(k);
                EXPECT_GT(marks.size(), 1u) << "the second ticks";
                for (std::size_t a = 0; a < texts.size(); ++a) {
                    const BackdropText& t = texts[a];
                    SCOPED_TRACE(t.text.toStdString());
                    seconds += t.text == QStringLiteral("seconds") ? 1 : 0;
                    EXPECT_TRUE(t.box.contains(t.lines)) << "cut by its box " << t.box.x() << "," << t.box.y() << " " << t.box.width() << "x" << t.box.height() << " lines " << t.lines.x() << "," << t.lines.y() << " " << t.lines.width() << "x" << t.lines.height();
                    EXPECT_TRUE(backdrop.contains(t.lines)) << "cut by the backdrop";
                    for (std::size_t b = a + 1; b < texts.size(); ++b)
                        EXPECT_FALSE(t.lines.intersects(texts[b].lines)) << "meets " << texts[b].text.toStdString();
                    for (const QRect& mark : marks)
                        EXPECT_FALSE(t.lines.intersects(mark)) << "crossed at " << mark.x() << "," << mark.y();
                }
            }
            EXPECT_EQ(seconds, strips.count);
        }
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

TEST(LayerPainter, AnEraseInANewColourShowsTheColumnsKnownClearInTheOldOne)
{
    // The background colour changed between two erases (settings loaded):
    // the screen takes only what is dirty from the layer, and must end
    // as the layer is.
    const QSize size(400, 80);
    auto layer = [&] {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    };
    QImage kept = layer();
    QImage full = layer();
    QImage screen = layer();
    ClearColumns clear;
    const QTransform mapping = QTransform::fromScale(size.width() / 3200.0, -size.height() / 5000.0) *
                               QTransform::fromTranslate(0, size.height() / 2.0);
    const QColor blue(0, 0, 128);
    struct Step {
        double from, to;
        QColor background;
    } const steps[] = {{0, 1600, Qt::black}, {400, 1200, blue}, {400, 1200, blue}};
    std::vector<int64_t> keptPixels, fullPixels;
    for (const Step& step : steps) {
        QRegion keptDirty, fullDirty;
        ClearColumns none;
        CLayerPainter(kept, mapping, keptDirty, clear).Erase(step.from, step.to, 2500, -2501, step.background);
        CLayerPainter(full, mapping, fullDirty, none).Erase(step.from, step.to, 2500, -2501, step.background);
        QPainter show(&screen);
        show.setClipRegion(keptDirty);
        show.drawImage(0, 0, kept);
        auto area = [](const QRegion& r) {
            return std::accumulate(r.begin(), r.end(), int64_t(0),
                                   [](int64_t sum, const QRect& q) { return sum + int64_t(q.width()) * q.height(); });
        };
        keptPixels.push_back(area(keptDirty));
        fullPixels.push_back(area(fullDirty));
        if (&step == &steps[1]) {
            EXPECT_TRUE((fullDirty - keptDirty).isEmpty()) << "the old colour's clear columns are shown again";
        }
    }
    EXPECT_EQ(kept, full);
    EXPECT_EQ(screen, kept);
    EXPECT_LT(keptPixels[2] * 2, fullPixels[2]) << "columns clear in the new colour are not shown again";
}
