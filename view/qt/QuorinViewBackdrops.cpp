// The strips' backdrops: each strip's label, grid and scale marks, drawn
// once into an image of the screen's density and copied under the traces
// by every paint.
#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <optional>

#include "app/QuorinAppCore.h"
#include "link/LiveData.h"
#include "view/StripLabels.h"
#include "view/StripMarks.h"
#include "view/qt/QuorinView.h"
#include "view/qt/ViewMapping.h"

namespace {

// The rows under a strip that its marks reach into (the second ticks end on
// the separator's first row).
constexpr int kBackdropOverhang = 4;

// Only these three gas status codes have a text; every other code, 0 included, gives null, so a
// stored code of 0 means no probe text is drawn.
const char* ProbeTextOf(int32_t code)
{
    switch (code) {
    case 4:
        return "Capnostat in Sleep Mode...";
    case 5:
        return "Zero in Progress...";
    case 6:
        return "Sensor Warm Up...";
    default:
        return nullptr;
    }
}

}  // namespace

// Gathers every input that shapes the backdrop images into one value, so that PrepareBackdrops can
// compare it with the last one and redraw the images only when something has changed.
BackdropState CQuorinView::CurrentBackdropState(const StripLayout& strips) const
{
    const RemoteConfiguration& config = m_app.m_config;
    const LiveData& live = g_liveData;
    BackdropState state;
    state.count = strips.count;
    std::copy(std::begin(strips.strips), std::end(strips.strips), state.strips.begin());
    std::copy(std::begin(strips.labels), std::end(strips.labels), state.labels.begin());
    state.separators = strips.separators;
    state.separatorColor = config.separatorColor;
    state.labelFontPixels = m_plan.fonts[kFontLabel].pixelSize();
    state.pixelRatio = devicePixelRatio();
    state.layerRefreshes = m_repaint.layerRefreshes;
    state.roles = m_strips.roles;
    state.deviceKind = live.deviceKind;
    state.featureBits = live.featureBits;
    state.gainIndex = m_gainIndex;
    state.grid = LoadRelaxed(config.grid);
    state.ecgSweep = LoadRelaxed(config.ecgSweep);
    state.co2Sweep = LoadRelaxed(config.co2Sweep);
    state.co2Scale = LoadRelaxed(config.co2Scale);
    state.co2Unit = LoadRelaxed(config.units[kUnitCO2]);
    const int32_t probe = g_gasStatus[8];
    // The probe code is kept only when the status word at index 9 equals 2 and the code has a
    // text; otherwise 0 is stored, so a code without a text does not count as a change.
    state.probeText = g_gasStatus[9] == 2 && ProbeTextOf(probe) != nullptr ? probe : 0;
    return state;
}

// The union of the strip and its label, extended kBackdropOverhang rows down. For example, a strip
// at top 10 with height 100 gives an area reaching row 114, so the second ticks on the separator's
// first row fall inside the image.
QRect CQuorinView::BackdropRect(const StripLayout& strips, int k)
{
    const LayoutRect& s = strips.strips[k];
    const LayoutRect& l = strips.labels[k];
    const QRect area = QRect(s.left, s.top, s.Width(), s.Height()) | QRect(l.left, l.top, l.Width(), l.Height());
    return area.adjusted(0, 0, 0, kBackdropOverhang);
}

bool CQuorinView::PrepareBackdrops(const StripLayout& strips)
{
    const BackdropState state = CurrentBackdropState(strips);
    // Nothing is redrawn when the state is unchanged and the first image exists; the null check
    // forces the first build.
    if (state == m_strips.backdropState && !m_strips.backdrops[0].isNull())
        return false;
    m_strips.backdropState = state;
    // The colour starts at 0 and is carried from strip to strip in index order, so the loop must
    // run from strip 0 upward.
    COLORREF color = 0;
    for (int k = 0; k < int(m_strips.backdrops.size()); ++k) {
        QImage& backdrop = m_strips.backdrops[k];
        m_strips.backdropTexts[std::size_t(k)].clear();
        m_strips.backdropMarks[std::size_t(k)].clear();
        // Slots past the strip count are emptied, so stale images and recorded boxes from an
        // earlier layout are not copied.
        if (k >= strips.count) {
            backdrop = QImage();
            continue;
        }
        const QRect area = BackdropRect(strips, k);
        // The size is in device pixels, rounded up. A width of 301 at a ratio of 1.5 gives 451.5,
        // so 452 pixels. setDevicePixelRatio then lets painting go on in view units.
        backdrop = QImage(int(std::ceil(area.width() * state.pixelRatio)),
                          int(std::ceil(area.height() * state.pixelRatio)), QImage::Format_RGB32);
        backdrop.setDevicePixelRatio(state.pixelRatio);
        backdrop.fill(Qt::black);
        QPainter painter(&backdrop);
        // Shifting by the area's corner lets every rectangle below be given in view coordinates.
        painter.translate(-area.topLeft());
        // What lies under the rows below the strip.
        for (const LayoutRect& r : strips.separators)
            painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(state.separatorColor));
        // This may change color for the next strip.
        DrawBackdrop(painter, k, strips, color, state);
    }
    return true;
}

// Draws the label box and text, the grid and the scale marks. It records the label text, with its
// bounding rect and box, in backdropTexts.
void CQuorinView::DrawBackdrop(QPainter& painter, int k, const StripLayout& strips, COLORREF& color,
                               const BackdropState& state)
{
    const LayoutRect& s = strips.strips[k];
    const LayoutRect& l = strips.labels[k];
    // The label's colour passes on to the next strip without one.
    const StripLabel label = StripLabelFor(k, state.roles, state.deviceKind, state.featureBits, color);
    color = label.color;
    const QRect labelRect(l.left, l.top, l.Width(), l.Height());
    painter.fillRect(labelRect, ToQColor(color));
    if (!label.text.empty()) {
        painter.setFont(m_plan.fonts[kFontLabel]);
        painter.setPen(Qt::black);
        QString text = QString::fromStdString(label.text);
        text.remove(QLatin1Char('\r'));
        text = text.trimmed();
        painter.drawText(labelRect, Qt::AlignCenter, text);
        m_strips.backdropTexts[std::size_t(k)].push_back(
            {text, painter.fontMetrics().boundingRect(labelRect, Qt::AlignCenter, text), labelRect});
    }
    // The shared grid image is cut to the strip's size and drawn only when the grid is on and this
    // strip shows one.
    if (state.grid != 0 && StripShowsGrid(k, state.roles, state.deviceKind, state.featureBits))
        painter.drawImage(QPointF(s.left, s.top), m_strips.grid, ImagePixels(m_strips.grid, QRect(0, 0, s.Width(), s.Height())));
    DrawScaleMarks(painter, k, s, state);
}

void CQuorinView::DrawScaleMarks(QPainter& painter, int strip, const LayoutRect& rect, const BackdropState& state)
{
    // An empty strip is skipped, which also avoids a mapping built from a zero height.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const int32_t kind = state.deviceKind;
    const bool co2 = (state.featureBits & kFeatureCO2) != 0;
    const bool brindle = kind == kDeviceBrindle;
    const bool respStrip = strip == state.roles.respStrip;
    const bool gasStrip = respStrip || strip == state.roles.o2Strip;
    const double c = rect.Height();
    // Over whatever places the painter's image on the view.
    const QTransform base = painter.transform();
    // Maps the strip's logical mark units into view coordinates, vertically centred on the strip;
    // the negative height turns the y axis upward.
    const QTransform onView = Anisotropic(2000, 50, rect.Width(), -c, rect.left, rect.top + c / 2);
    // In Qt's order onView applies first, then base, so marks land in the image's pixels.
    const QTransform mapping = onView * base;
    std::vector<BackdropText>& shownTexts = m_strips.backdropTexts[std::size_t(strip)];
    std::vector<QRect>& shownMarks = m_strips.backdropMarks[std::size_t(strip)];
    auto mark = [&](QPointF a, QPointF b) {
        // Marks are recorded in view coordinates and padded by one pixel right and down, so the
        // box covers the hairline.
        shownMarks.push_back(QRectF(onView.map(a), onView.map(b)).normalized().toAlignedRect().adjusted(0, 0, 1, 1));
    };

    painter.save();
    painter.setTransform(mapping);
    painter.setPen(HairlinePen(0xFFFFFF));
    painter.setBrush(Qt::NoBrush);
    // Upright, at most as large as the captions whatever the strip's height.
    const int32_t largest = FontPixelSize(kFontCaption, m_plan.metrics.scale);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(true);
    // The font is sized for `units` and stays so for the drawing.
    auto place = [&](StripPoint at, int32_t units, const QString& text) {
        // The font keeps this size, and drawAt uses it, so place must run before drawAt for each
        // text. Both the seconds text and the step text use kScaleTextUnits, so the font size is
        // the same for both.
        font.setPixelSize(ScaleTextPixels(rect.Height(), units, largest * units / kScaleTextUnits));
        // The box the painter sets the text in, leading and a slanted last
        // letter included.
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, 100000, 100000),
                                                             Qt::AlignLeft | Qt::AlignTop, text);
        return ScaleTextRect(rect, at, units, needed.width(), needed.height());
    };
    auto drawAt = [&](const LayoutRect& r, const QString& text) {
        painter.save();
        // Text is drawn under base, not mapping, so the uneven scaling does not stretch the
        // letters.
        painter.setTransform(base);
        painter.setFont(font);
        const QRect box(r.left, r.top, r.Width(), r.Height());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
        painter.drawText(box, flags, text);
        shownTexts.push_back({text, painter.fontMetrics().boundingRect(box, flags, text), box});
        painter.restore();
    };
    auto drawText = [&](StripPoint at, int32_t units, const QString& text) { drawAt(place(at, units, text), text); };

    std::optional<ScaleStep> step;
    // ECG strips get the gain's calibration pulse. The respiration strip gets a CO2 step when CO2
    // is present or the device is a Brindle, and a Brindle's O2 strip gets the oscillometric step.
    // Other strips get no step.
    if (strip < state.roles.ecgStripCount)
        step = EcgCalibrationPulse(state.gainIndex).step;
    else if (respStrip && (co2 || brindle))
        step = Co2ScaleStep(kind, state.co2Scale != 0, state.co2Unit != 0);
    else if (brindle && strip == state.roles.o2Strip)
        step = OscillometricScaleStep();
    if (step) {
        QPolygonF line;
        for (const StripPoint& p : step->line)
            line.append(QPointF(p.x, p.y));
        painter.drawPolyline(line);
        for (qsizetype i = 1; i < line.size(); ++i)
            mark(line[i - 1], line[i]);
    }

    // Ticks run from 0 to 2000 inclusive: a spacing of 250 gives 9 ticks.
    const int32_t spacing = SecondTickSpacing(gasStrip, kind, state.ecgSweep, state.co2Sweep);
    for (int32_t x = 0; x <= 2000; x += spacing) {
        painter.drawLine(QPointF(x, kTickLineY), QPointF(x, kTickLineY + 2));
        mark(QPointF(x, kTickLineY), QPointF(x, kTickLineY + 2));
    }
    const QString seconds = QStringLiteral("seconds");
    // The seconds text is placed first, so that a step text on the tick line can push both apart
    // before either is drawn.
    LayoutRect secondsRect = AboveTicks(rect, place(SecondsTextAt(respStrip && co2), kScaleTextUnits, seconds));
    if (step) {
        const QString text = QString::fromStdString(step->text);
        LayoutRect stepRect = AboveTicks(rect, place(step->textAt, kScaleTextUnits, text));
        // When the step lies on the tick line, ApartFromBaseStep returns new rects for both texts
        // so that they do not overlap.
        if (StepOnTickLine(*step)) {
            const ScaleTextRects apart = ApartFromBaseStep(rect, *step, stepRect, secondsRect);
            stepRect = apart.step;
            secondsRect = apart.seconds;
        }
        drawAt(stepRect, text);
    }
    drawAt(secondsRect, seconds);

    // The probe text is drawn in red, and only on the respiration strip when CO2 is present.
    if (const char* text = ProbeTextOf(state.probeText); respStrip && co2 && text != nullptr) {
        painter.setPen(Qt::red);
        drawText(kProbeTextAt, kProbeTextUnits, QString::fromLatin1(text));
    }
    // Restores the transform, pen and brush saved above, so the caller's painter is left as it
    // was.
    painter.restore();
}
