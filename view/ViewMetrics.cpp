/*
 * Derives the view's geometry in three steps that must run in order. ViewScale turns the window
 * size and logical DPI into a scale. MeasureBoxes uses that scale and an ITextMeasure to size the
 * text boxes from sample strings. PlanStrips then uses those metrics to place the strips, their
 * labels, the lower band and the separators between them. No call keeps any state between calls.
 */
#include <algorithm>
#include <cmath>

#include "view/ViewLayout.h"

double ViewScale(int32_t width, int32_t height, int32_t logicalDpiY)
{
    // A height of zero or less gives scale 0, which also keeps the aspect division below from
    // dividing by zero.
    if (height <= 0)
        return 0.0;
    double scale = double(height) * logicalDpiY / 63432.0;
    const double aspect = double(width) / double(height);
    // Windows narrower than 1.2:1 shrink the scale in proportion: 1000 by 1000 gives aspect 1.0,
    // so the scale falls to 1/1.2, about 0.83 of its height-based value.
    if (aspect < 1.2)
        scale = scale * aspect / 1.2;
    return scale;
}

int32_t FontPixelSize(int font, double scale)
{
    // An index outside the font table gives 0 rather than reading past kViewFonts.
    if (font < 0 || font >= kViewFontCount)
        return 0;
    return RoundHalfUp(kViewFonts[font].size * scale);
}

BoxMetrics MeasureBoxes(const ITextMeasure& measure, int32_t width, int32_t height, double scale)
{
    BoxMetrics m;
    m.scale = scale;
    // The margin follows the scale: 24 pixels at scale 1.0 and 12 at 0.5. It pads the value, wide
    // value and medium value widths alike.
    const int32_t margin = RoundHalfUp(24 * scale);
    m.valueWidth = measure.TextWidth(kFontMeasure, "888") + margin;
    m.largeValueHeight = measure.TextHeight(kFontMeasure, "88888881");
    // Rounding can leave two thirds a pixel short of the font's own line.
    m.valueHeight = std::max(m.largeValueHeight * 2 / 3, measure.LineHeight(kFontValue));
    m.wideValueWidth = measure.TextWidth(kFontLargeValue, "188.8") + margin;
    m.mediumValueWidth = measure.TextWidth(kFontValue, "188.8") + margin;
    m.captionHeight = measure.LineHeight(kFontCaption);
    m.labelWidth = measure.TextWidth(kFontLabel, "MAP");
    m.labelHeight = measure.TextHeight(kFontLabel, "MAP");
    m.stripLabelWidth = measure.TextWidth(kFontLabel, "88");
    m.smallTextHeight = measure.LineHeight(kFontSmall);
    m.menuItemWidth = measure.TextWidth(kFontMenu, "THIS IS A WORST CASE MENU ITEM");
    m.menuItemHeight = measure.TextHeight(kFontMenu, "THIS IS A WORST CASE MENU ITEM");
    m.limitOffset = measure.TextWidth(kFontLimit, "8") + 2 * RoundHalfUp(4 * scale);
    m.limitBoxWidth = measure.TextWidth(kFontLimit, " 888.8 ");
    m.limitBoxHeight = measure.TextHeight(kFontLimit, " 888.8 ");
    // Views under 151 pixels tall get a fixed 70-pixel pane. Taller ones fit a label, a limit and
    // a value side by side, plus 64.
    m.paneWidth = height < 151 ? 70 : m.labelWidth + m.limitOffset + m.valueWidth + 64;
    // The room right of the pane is split into five band columns, each less 4 pixels: width 1000
    // with pane 200 gives 800 / 5 - 4 = 156.
    m.bandColumnWidth = (width - m.paneWidth) / 5 - 4;
    return m;
}

StripLayout PlanStrips(int32_t width, int32_t height, const BoxMetrics& metrics, int32_t bandHeight,
                       int32_t stripCount)
{
    StripLayout layout;
    const int32_t n = stripCount < 0 ? 0 : stripCount > 4 ? 4 : stripCount;
    layout.count = n;
    const int32_t left = metrics.paneWidth + 4;
    const int32_t right = width - metrics.stripLabelWidth;
    const int32_t free = height - bandHeight;
    // With no strips, one area takes all the height above the band. A free height of 400 gives 200
    // each for two strips, and (400 - 10) / 4 = 97 each for four.
    layout.stripHeight = n == 0 ? free : n <= 2 ? free / n : (free - 10) / n;

    layout.separators.push_back(RectAt(metrics.paneWidth, 0, 4, height));
    for (int32_t k = 0; k < n; ++k) {
        // Each strip starts one strip height and one 4-pixel separator below the one before: with
        // height 97, strip 2 starts at 202.
        const int32_t top = k * (layout.stripHeight + 4);
        // The heights leave the separators out for one or two strips, so
        // the last strip would reach up to 4 pixels under the band.
        const int32_t bottom = std::min(top + layout.stripHeight, free);
        layout.strips[k] = LayoutRect{left, top, right, bottom};
        layout.labels[k] = LayoutRect{right, top, width, bottom};
        layout.separators.push_back(LayoutRect{left, bottom, width, bottom + 4});
    }
    if (n == 0)
        layout.strips[0] = LayoutRect{left, 0, right, free};  // where the layers are sized from
    if (bandHeight > 0) {
        const int32_t bandTop = height - bandHeight;
        layout.separators.push_back(LayoutRect{left, bandTop, width, bandTop + 4});
        for (int32_t k = 0; k < 5; ++k) {
            // Separator k sits after k + 1 columns and k separators, counted from the pane's right
            // edge plus 4: column width 156 and pane 200 put the first one at x = 360.
            const int32_t x = metrics.bandColumnWidth * (k + 1) + 4 * k + metrics.paneWidth + 4;
            layout.separators.push_back(LayoutRect{x, bandTop, x + 4, height});
        }
    }
    return layout;
}
