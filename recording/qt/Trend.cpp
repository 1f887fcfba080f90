/*
 * Shows the trend plot in a fixed-size dialog. DrawTrends paints the grid, labels and curves into
 * m_image using the numbers from TrendDrawing, and paintEvent only copies that image to ImageRect.
 * Three timers drive it: a 100 ms tick asks m_plot whether to close, a one-shot 10 ms tick makes
 * the first drawing, and a 2 s tick rescales and redraws while live. Scroll-bar actions become
 * CTrendPlot scroll codes, after which OnCtlColor switches the notes, the rescale timer and the
 * bar colour between live and past. The constructor creates every control before FitTo places
 * them, and each drawing records its texts and marks in image pixels.
 */
#include "recording/qt/Trend.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <optional>

#include "app/ValueHelpers.h"
#include "link/LiveData.h"
#include "platform/qt/PushPinButton.h"
#include "platform/qt/ViewTimers.h"
#include "recording/TrendDrawing.h"

namespace {

constexpr int kPlotLeft = TrendWindowLayout::kPlotLeft;
constexpr int kPlotTop = TrendWindowLayout::kPlotTop;
constexpr int kPlotWidth = TrendWindowLayout::kPlotWidth;
// A wide caption may reach a little past the label strip.
constexpr int kLabelOverhang = 12;
// The title bar, until the owner's frame tells its height.
constexpr int kFrameGuess = 32;
constexpr char kDashes[] = "------";
// Below this no label reads.
constexpr int kSmallestLabelPixels = 6;
// The ticks rise this far from their band's lower line.
constexpr int kTickHeight = 10;

QColor Color(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QString Text(const std::string& text)
{
    // Two-line texts keep the window system's line ends.
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The height of a line of text as the painter sets it, leading included.
int LineHeight(const QFont& font)
{
    // The box is far larger than one line, so the measured height is the font's own line height
    // and is not cut by the box.
    const QRect plenty(0, 0, 1000, 1000);
    return QFontMetrics(font).boundingRect(plenty, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0")).height();
}

// The label is parented to the form, which owns and deletes it. The object name is what lookups by
// name find.
QLabel* MakeLabel(QWidget* parent, const char* id, const char* text, const QRect& where)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(id));
    label->setGeometry(where);
    return label;
}

}  // namespace

CTrend::CTrend(ITrendView& view, QWidget* parent) : QDialog(parent), m_view(view)
{
    setObjectName(QStringLiteral("540"));
    setWindowTitle(QStringLiteral("Trend Information"));

    m_pin = new CPushPinButton(this);
    m_pin->setObjectName(QStringLiteral("1470"));
    m_pin->move(8, 8);
    m_endsAt = MakeLabel(this, "3640", "Displayed trend plot ends at", QRect(kPlotLeft, 10, 200, 20));
    m_endTime = new QLineEdit(this);
    m_endTime->setObjectName(QStringLiteral("3630"));
    m_endTime->setReadOnly(true);
    m_endTime->setAlignment(Qt::AlignCenter);
    m_endTime->setGeometry(kPlotLeft + 205, 8, 110, 24);
    m_afterConnection =
        MakeLabel(this, "3660", "after connection of Wireless Remote.", QRect(kPlotLeft + 325, 10, 300, 20));
    // Mouse events pass through to the dialog. The curves come from paintEvent's image, not from
    // this widget.
    m_plotArea = new QWidget(this);
    m_plotArea->setObjectName(QStringLiteral("3600"));
    m_plotArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setObjectName(QStringLiteral("3650"));
    m_bar->setAutoFillBackground(true);
    m_pastNote = MakeLabel(this, "3620",
                           "Displaying past trend information. Move bottom\n"
                           "bar to the right to display real time trend.",
                           QRect());
    m_liveNote = MakeLabel(this, "3670",
                           "Displaying real time trend. Move bottom\n"
                           "bar to the left to display past trend.",
                           QRect());
    // Only a drag reports the thumb's position; every other action passes 0 and leaves the
    // position to CTrendPlot.
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnHScroll(CTrendPlot::kLineLeft, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: OnHScroll(CTrendPlot::kLineRight, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnHScroll(CTrendPlot::kPageLeft, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnHScroll(CTrendPlot::kPageRight, 0); break;
        case QAbstractSlider::SliderMove: OnHScroll(CTrendPlot::kThumbTrack, m_bar->sliderPosition()); break;
        default: OnHScroll(CTrendPlot::kOtherCode, 0); break;
        }
    });
    m_timers = new CViewTimers([this](int id) { OnTimer(id); }, this);
    // Without a screen, the rect is exactly the full layout plus the guessed frame. That gives
    // LayOutTrendWindow a spare of 706 - 32 - 674 = 0, and so the full 560-pixel plot.
    const QScreen* where = parent != nullptr ? parent->screen() : screen();
    if (where != nullptr)
        FitTo(where->availableGeometry());
    else
        FitTo(QRect(0, 0, TrendWindowLayout::kWidth, TrendWindowLayout{}.Height() + kFrameGuess));
    OnInitDialog();
}

void CTrend::FitTo(const QRect& available)
{
    // The owner's frame tells how high the window system's title bar is.
    int frame = kFrameGuess;
    // The frame height is the owner's outer height less its client height. It is read only from a
    // visible owner and is never negative.
    if (const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        owner != nullptr && owner->isVisible())
        frame = std::max(owner->frameGeometry().height() - owner->height(), 0);
    m_layout = LayOutTrendWindow(available.height(), frame);
    setFixedSize(TrendWindowLayout::kWidth, m_layout.Height());
    m_plotArea->setGeometry(kPlotLeft, kPlotTop, kPlotWidth, m_layout.plotHeight);
    m_bar->setGeometry(kPlotLeft, m_layout.BarTop(), kPlotWidth, 18);
    const QRect note(kPlotLeft, m_layout.NoteTop(), kPlotWidth, 40);
    m_pastNote->setGeometry(note);
    m_liveNote->setGeometry(note);
    // Centred on the screen with its frame, whose corner a move places.
    const QPoint corner = available.center() - QPoint(width() / 2, (height() + frame) / 2);
    move(std::max(corner.x(), available.left()), std::max(corner.y(), available.top()));
    // Redraw only once a first drawing exists, since the plot height may just have changed.
    if (!m_image.isNull())
        DrawTrends();
}

CTrend::~CTrend() = default;

void CTrend::OnInitDialog()
{
    // The plot is set up from the live link's device kind and feature bits before anything asks it
    // for channels.
    m_plot.Init(g_liveData.deviceKind, g_liveData.featureBits);
    m_endTime->setText(QString::fromLatin1(kDashes));
    // The bar spans 0 to kLivePosition and starts at the live end. It stays hidden until a drawing
    // shows a full plot.
    m_bar->setRange(0, CTrendPlot::kLivePosition);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(CTrendPlot::kPageStep);
    m_bar->setValue(CTrendPlot::kLivePosition);
    m_endsAt->show();
    m_afterConnection->show();
    m_endTime->show();
    m_pastNote->hide();
    m_liveNote->hide();
    m_bar->hide();
    // The three timers start here. The redraw timer makes the first drawing and stops itself in
    // OnTimer.
    m_timers->SetTimer(kCloseTimer, 100);
    m_timers->SetTimer(kRedrawTimer, 10);
    m_timers->SetTimer(kRescaleTimer, 2000);
    m_pin->SetOrientation(!m_pin->GetOrientation());
    m_pin->SetPinState();
    // 16 pixels matches kTrendLabelLine, the value line height that TrendGeometry assumes by
    // default.
    m_valueFont = QFont(QStringLiteral("Arial"));
    m_valueFont.setPixelSize(16);
    m_valueFont.setBold(true);
    m_noteFont = QFont(QStringLiteral("Arial"));
    m_noteFont.setPixelSize(14);
    m_noteFont.setBold(true);
    m_noteFont.setItalic(true);
    setWindowTitle(QString::fromStdString(m_view.WindowTitle() + " - Trend information"));
}

bool CTrend::TimerRunning(int id) const
{
    return m_timers->IsRunning(id);
}

QRect CTrend::ImageRect() const
{
    // The image starts 87 pixels (label strip plus overhang) left of the plot, at x 13, and is 763
    // wide.
    const int left = kTrendLabelStrip + kLabelOverhang;
    return QRect(kPlotLeft - left, kPlotTop, left + kPlotWidth, m_layout.plotHeight);
}

void CTrend::OnTimer(int id)
{
    switch (id) {
    case kCloseTimer:
        // When the plot answers true, the dialog ends through OnOK, which also stops the redraw
        // and rescale timers.
        if (m_plot.OnCloseTick(m_pin->IsPinned(), m_view.TrendOpen()))
            OnOK();
        break;
    case kRedrawTimer:
        DrawTrends();
        // Killed after one run, so this timer only makes the first drawing.
        m_timers->KillTimer(kRedrawTimer);
        break;
    case kRescaleTimer:
        if (!m_view.TrendTimerOn())
            break;
        {
            // The view's scaled index goes in and is written back only when Rescale reports true.
            // The plot is redrawn either way.
            int32_t scaled = m_view.TrendScaledIndex();
            if (m_plot.Rescale(m_view.TrendStore(), scaled))
                m_view.SetTrendScaledIndex(scaled);
        }
        DrawTrends();
        break;
    default: break;
    }
}

void CTrend::OnHScroll(CTrendPlot::ScrollCode code, int thumb)
{
    // The plot decides the resulting position, and the bar is set to whatever position the plot
    // ends at.
    m_plot.Scroll(code, thumb);
    m_bar->setSliderPosition(m_plot.Position());
    // Each move repaints the bar, which asks for its colours: the mode
    // follows the position there.
    OnCtlColor();
}

void CTrend::OnCtlColor()
{
    // Past mode stops rescaling and draws once now. m_pastShown records that the image shows the
    // past.
    if (!m_plot.Live()) {
        m_pastNote->show();
        m_liveNote->hide();
        m_timers->KillTimer(kRescaleTimer);
        m_pastShown = true;
        DrawTrends();
        PaintBar(false);
        return;
    }
    m_pastNote->hide();
    m_liveNote->show();
    // Live mode sets the 2 s rescale timer on every call.
    m_timers->SetTimer(kRescaleTimer, 2000);
    PaintBar(true);
    // Back from the past: show the live plot now, not at the next rescale.
    if (m_pastShown) {
        m_pastShown = false;
        DrawTrends();
    }
}

void CTrend::PaintBar(bool live)
{
    // Only the trough takes the mode's colour; arrows and thumb keep the style's.
    const QColor color = Color(live ? kTrendLiveBarColor : kTrendPastBarColor);
    // Each call replaces the bar's whole style sheet, so only the current mode's colour is set.
    m_bar->setStyleSheet(QStringLiteral("QScrollBar:horizontal { background: %1; }").arg(color.name()));
}

void CTrend::ShowFullPlotControls()
{
    m_endsAt->show();
    m_afterConnection->show();
    m_endTime->show();
    // Only the first full plot shows the bar and runs OnCtlColor for its colour and note; later
    // drawings skip this.
    if (m_bar->isHidden()) {
        m_bar->show();
        OnCtlColor();
    }
}

void CTrend::DrawTrends()
{
    const TrendChannels& channels = m_plot.Channels();
    // The geometry follows the current plot height, so a refit changes the bands.
    const TrendGeometry geometry = MakeTrendGeometry(kPlotWidth, m_layout.plotHeight, channels.count);
    QImage image(ImageRect().size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // This moves x 0 to the plot's left edge, so the labels draw at negative x, from -87 on.
    painter.translate(kPlotLeft - ImageRect().left(), 0);
    // The records describe only the latest drawing.
    m_drawnTexts.clear();
    m_drawnMarks.clear();
    DrawGrid(painter, geometry);
    if (channels.count > 0) {
        DrawLabels(painter, geometry);
        // Select picks the samples for the view's store and elapsed time, and its seconds fill the
        // end-time box.
        const CTrendPlot::Shown shown = m_plot.Select(m_view.TrendStore(), m_view.ElapsedSeconds());
        m_endTime->setText(QString::fromStdString(FormatTimeSpan(shown.seconds)));
        if (shown.full)
            ShowFullPlotControls();
        DrawCurves(painter, geometry, shown);
    }
    // Ending the painter first finishes the image before it is kept.
    painter.end();
    m_image = image;
    // The plot is then told the drawing is done, and only the image's area is repainted.
    m_plot.DrawDone();
    update(ImageRect());
}

void CTrend::DrawText(QPainter& painter, const QRect& box, int flags, const QString& text)
{
    painter.drawText(box, flags, text);
    const QTransform& at = painter.transform();
    // Both rects are mapped out of the translated painter into image pixels: the lines the font
    // actually sets, and the box given.
    m_drawnTexts.push_back({text, at.mapRect(painter.fontMetrics().boundingRect(box, flags, text)), at.mapRect(box)});
}

void CTrend::DrawMark(QPainter& painter, const QLine& line)
{
    painter.drawLine(line);
    // The pen's square ends reach half its width past each end.
    const int half = std::max(painter.pen().width(), 1) / 2;
    const QRect covered = QRect(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half);
    m_drawnMarks.push_back(painter.transform().mapRect(covered));
}

void CTrend::DrawGrid(QPainter& painter, const TrendGeometry& g)
{
    const QColor grey = Color(kTrendFrameColor);
    painter.setPen(QPen(grey, 4));
    // These are the frame's four sides, each drawn and recorded as a width-4 mark.
    const QPoint corners[] = {QPoint(0, 0), QPoint(0, g.height), QPoint(g.width, g.height), QPoint(g.width, 0)};
    for (std::size_t k = 0; k < 4; ++k)
        DrawMark(painter, QLine(corners[k], corners[(k + 1) % 4]));
    painter.setFont(m_noteFont);
    const QString minutes = QStringLiteral("minutes");
    const QFontMetrics metrics(m_noteFont);
    // Each band gets a thick lower line, kTrendTicks thin ticks col apart starting at x 0, and the
    // word minutes. With band 79, band 1's line is at 162, its ticks reach 152, and the word ends
    // at 150.
    for (int i = 0; i < g.count; ++i) {
        const int y = g.LowerLine(i);
        painter.setPen(QPen(grey, 4));
        DrawMark(painter, QLine(0, y, g.width, y));
        painter.setPen(QPen(grey, 1));
        for (int t = 0; t < kTrendTicks; ++t)
            DrawMark(painter, QLine(t * g.col, y, t * g.col, y - kTickHeight));
        // Above the ticks' tops, so that no tick stands in the word.
        const int bottom = y - kTickHeight - 2;
        const int line = LineHeight(m_noteFont);
        DrawText(painter, QRect(4, bottom - line, metrics.horizontalAdvance(minutes) + 4, line),
                 Qt::AlignLeft | Qt::AlignTop, minutes);
    }
}

namespace {

// How a band's labels fit: the values' font, the caption's font and which
// of its forms (two lines, one line), the values' line height.
struct LabelFit {
    int valuePixels = 0;
    int captionPixels = 0;
    int form = 0;
    int line = 0;
};

// Captions this large still read well; a band that gives its caption less
// lets the values shrink first.
constexpr int kReadableCaptionPixels = 9;

}  // namespace

void CTrend::DrawLabels(QPainter& painter, const TrendGeometry& g)
{
    // The values and caption align right in the strip from x -75, 73 wide, which ends 2 pixels
    // before the plot.
    const int left = -kTrendLabelStrip;
    const int width = kTrendLabelStrip - kTrendLabelGap;
    const auto align = Qt::AlignRight | Qt::AlignVCenter;
    // The caption takes the room between the values, reaching a little past
    // the label strip.
    auto captionRoom = [&](int band, int line) {
        return QRect(left - kLabelOverhang, g.CaptionTop(band, line), width + kLabelOverhang,
                     g.CaptionHeight(band, line));
    };
    auto sized = [](const QFont& base, int pixels) {
        QFont font = base;
        font.setPixelSize(pixels);
        return font;
    };
    const TrendChannels& channels = m_plot.Channels();
    for (int i = 0; i < channels.count; ++i) {
        const TrendChannel& channel = channels.channel[std::size_t(i)];
        const TrendLabel label = TrendLabels(channel.type, channel.top, channel.bottom, g_liveData.heartRateSource,
                                             m_view.Units(), g_liveData.ambientPressure);
        const QString forms[] = {Text(label.caption), Text(label.OneLineCaption())};

        // The values keep their font while the caption, at a smaller one,
        // still reads; the caption never gets a box it does not fit.
        std::optional<LabelFit> best;
        // Value sizes go from 16 down to 6. At each size, the caption's room is whatever lies
        // between the two value lines at that line height. Caption sizes are tried from the value
        // size downward, the two-line form before the one-line form, and the first fit wins for
        // that value size.
        for (int value = m_valueFont.pixelSize(); value >= kSmallestLabelPixels; --value) {
            const int line = LineHeight(sized(m_valueFont, value));
            const QRect room = captionRoom(i, line);
            std::optional<LabelFit> fit;
            for (int caption = value; caption >= kSmallestLabelPixels && !fit; --caption) {
                const QFontMetrics metrics(sized(m_valueFont, caption));
                for (int form = 0; form < 2 && !fit; ++form)
                    if (room.contains(metrics.boundingRect(room, align, forms[form])))
                        fit = LabelFit{value, caption, form, line};
            }
            // This keeps the largest caption found. On a tie the earlier, larger value size stays,
            // and a caption of 9 or more ends the search.
            if (fit && (!best || fit->captionPixels > best->captionPixels))
                best = fit;
            if (best && best->captionPixels >= kReadableCaptionPixels)
                break;
        }
        // If no caption fits at any size, the values keep their full font and the caption is left
        // out (captionPixels 0).
        const LabelFit fit = best.value_or(
            LabelFit{m_valueFont.pixelSize(), 0, 0, LineHeight(m_valueFont)});

        painter.setPen(Color(TrendChannelColor(channel.type)));
        painter.setFont(sized(m_valueFont, fit.valuePixels));
        DrawText(painter, QRect(left, g.TopLabelY(i), width, fit.line), align, Text(label.top));
        DrawText(painter, QRect(left, g.BottomLabelY(i, fit.line), width, fit.line), align, Text(label.bottom));
        if (fit.captionPixels > 0) {
            painter.setFont(sized(m_valueFont, fit.captionPixels));
            DrawText(painter, captionRoom(i, fit.line), align, forms[fit.form]);
        }
    }
}

void CTrend::DrawCurves(QPainter& painter, const TrendGeometry& g, const CTrendPlot::Shown& shown)
{
    // Nothing shown means no curve. A single sample draws no segment either, since segments start
    // at the second point.
    if (shown.count <= 0)
        return;
    const auto first = std::size_t(shown.first);
    const auto count = std::size_t(shown.count);
    // The flags and each channel's samples are cut to the same shown range, so index k is the same
    // moment in both.
    const std::span<const uint8_t> flags = m_plot.SnapshotFlags().subspan(first, count);
    const TrendChannels& channels = m_plot.Channels();
    for (int i = 0; i < channels.count; ++i) {
        const TrendChannel& channel = channels.channel[std::size_t(i)];
        const std::span<const int16_t> samples = m_plot.Snapshot(channel.type).subspan(first, count);
        const std::vector<TrendPoint> points = TrendCurve(i, channel, samples, flags, g);
        // The channel colour and magenta, both 2 wide, are built once per channel.
        const QPen pens[] = {QPen(Color(TrendChannelColor(channel.type)), 2), QPen(Color(kTrendMagenta), 2)};
        for (std::size_t k = 1; k < points.size(); ++k) {
            painter.setPen(pens[points[k].pen == TrendPen::kMagenta ? 1 : 0]);
            painter.drawLine(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
        }
    }
}

void CTrend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Before the first drawing, the dialog paints nothing here.
    if (!m_image.isNull())
        painter.drawImage(ImageRect().topLeft(), m_image);
}

void CTrend::OnSysColorChange()
{
    m_pin->SetPinState();
}

void CTrend::changeEvent(QEvent* event)
{
    // A palette change re-sets the pin button's state.
    if (event->type() == QEvent::PaletteChange)
        OnSysColorChange();
    QDialog::changeEvent(event);
}

void CTrend::OnOK()
{
    // The close timer is stopped in done, which accept reaches.
    m_timers->KillTimer(kRedrawTimer);
    m_timers->KillTimer(kRescaleTimer);
    QDialog::accept();
}

void CTrend::OnCancel()
{
    QDialog::reject();
}

void CTrend::reject()
{
    // Escape and the window's close button both arrive here and go through OnCancel.
    OnCancel();
}

// accept and reject both end in done, so every way of closing passes here.
void CTrend::done(int result)
{
    // A closed window's timers end with it.
    m_timers->KillTimer(kCloseTimer);
    m_timers->KillTimer(kRedrawTimer);
    m_timers->KillTimer(kRescaleTimer);
    QDialog::done(result);
}
