/*
 * Works out, in plain numbers, what the trend window paints: a channel type's colour, the plot
 * height that fits a screen, the band geometry, each sample's point and pen, and the label texts.
 * TrendCurve joins MakeTrendGeometry's result with TrendY and TrendPenFor, and carries each
 * point's pen on to the next sample. TrendLabels formats a channel's top and bottom scale values
 * in the units chosen.
 */
#include "recording/TrendDrawing.h"

#include <algorithm>
#include <array>
#include <cstdio>

COLORREF TrendChannelColor(int channelType)
{
    static constexpr std::array<COLORREF, kTrendChannelTypes> kColors = {
        0x59FF3C, 0x67C4FF, 0xFDFD2F, 0x03B1FC, 0x40FFFF, 0xFFF7EA, 0xFC9283,
    };
    // The table is indexed by channel type. A type outside 0..kTrendChannelTypes-1 gets the
    // frame's grey.
    if (channelType < 0 || channelType >= kTrendChannelTypes)
        return kTrendFrameColor;
    return kColors[std::size_t(channelType)];
}

TrendWindowLayout LayOutTrendWindow(int32_t availableHeight, int32_t frameHeight)
{
    TrendWindowLayout layout;
    // The full layout is 674 high. With 600 free and a 30 frame, spare is -104, so the plot
    // shrinks from 560 to 456. It never goes below kLeastPlotHeight (284) and never grows when
    // spare is positive.
    const int32_t spare = availableHeight - frameHeight - layout.Height();
    if (spare < 0)
        layout.plotHeight = std::max(layout.plotHeight + spare, TrendWindowLayout::kLeastPlotHeight);
    return layout;
}

TrendGeometry MakeTrendGeometry(int32_t width, int32_t height, int channelCount)
{
    TrendGeometry g;
    g.width = width;
    g.height = height;
    g.count = std::max(channelCount, 0);
    // A negative count counts as no channels, and with no channels band is 0 rather than a
    // division by zero. For 676 x 560 with seven channels: band is 556 / 7 = 79, col is 672 / 16 =
    // 42 and span is 629, so the last shown sample's x is 629.
    g.band = g.count > 0 ? (height - 4) / g.count : 0;
    g.col = (width - 4) / kTrendTicks;
    g.span = 15 * g.col - 1;
    return g;
}

int32_t TrendY(int32_t value, uint16_t top, uint16_t bottom, int band, const TrendGeometry& geometry)
{
    const int32_t low = geometry.BottomLimit(band);
    const int32_t high = geometry.TopLimit(band);
    // An empty or inverted scale puts every value on the band's bottom limit.
    if (top <= bottom)
        return low;
    // The mapping is linear between the limits. Band 1 of 79 has limits 86 and 159, so 100 on a
    // 0..200 scale gives 159 - 100 x 73 / 200 = 122.5, which truncates to 122. The inner clamp
    // keeps the double in int range for the cast; the outer clamp pins out-of-scale values to the
    // band.
    const double y = low - double(value - bottom) * double(low - high) / double(top - bottom);
    return std::clamp(int32_t(std::clamp(y, -1e9, 1e9)), high, low);
}

TrendPen TrendPenFor(int channelType, uint8_t flag, TrendPen previous)
{
    switch (channelType) {
    case kTrendTypeResp:
        if ((flag & 0x80) != 0)
            return previous;
        [[fallthrough]];
    case kTrendTypeHr:
        return (flag & 0x7F) == 0 ? TrendPen::kMagenta : TrendPen::kChannel;
    default:
        return TrendPen::kChannel;
    }
}

std::vector<TrendPoint> TrendCurve(int band, const TrendChannel& channel, std::span<const int16_t> samples,
                                   std::span<const uint8_t> flags, const TrendGeometry& geometry)
{
    std::vector<TrendPoint> points;
    points.reserve(samples.size());
    TrendPen pen = TrendPen::kChannel;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        // Samples beyond the flags read flag 0, so HR points and RESP points without bit 7 draw in
        // magenta there.
        pen = TrendPenFor(channel.type, k < flags.size() ? flags[k] : 0, pen);
        points.push_back({geometry.X(int(k)), TrendY(samples[k], channel.top, channel.bottom, band, geometry), pen});
    }
    return points;
}

namespace {

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", value);
    return text;
}

}  // namespace

std::string TrendLabel::OneLineCaption() const
{
    std::string line = caption;
    // Only the first line break becomes a space; each caption built below holds exactly one.
    if (const std::size_t at = line.find("\r\n"); at != std::string::npos)
        line.replace(at, 2, " ");
    return line;
}

TrendLabel TrendLabels(int channelType, uint16_t top, uint16_t bottom, uint8_t heartRateSource,
                       const TrendUnits& units, float ambientPressure)
{
    TrendLabel label;
    auto whole = [&](const char* caption) {
        label.caption = caption;
        label.top = std::to_string(top);
        label.bottom = std::to_string(bottom);
    };
    auto decimal = [&](const char* caption, auto convert) {
        label.caption = caption;
        label.top = OneDecimal(convert(top));
        label.bottom = OneDecimal(convert(bottom));
    };
    const double mmHg = 0.075 * double(ambientPressure);
    switch (channelType) {
    case kTrendTypeHr: whole(heartRateSource == 0 ? "HR\r\n(BPM)" : "PR\r\n(BPM)"); break;
    case kTrendTypeMap: whole("MAP\r\n(mmHg)"); break;
    case kTrendTypeSpO2: whole("SPO2\r\n(%)"); break;
    case kTrendTypeResp: whole("RESP\r\n(BPM)"); break;
    // In mmHg, CO2 and O2 scale the stored value by 0.075 times the ambient pressure. In percent,
    // and in degrees F, the stored value is tenths.
    case kTrendTypeCo2:
        if (units.co2 != 0)
            decimal("CO2[Exp]\r\n(%)", [](uint16_t v) { return v / 10.0; });
        else
            decimal("CO2[Exp]\r\n(mmHg)", [mmHg](uint16_t v) { return v * mmHg; });
        break;
    // Celsius comes from tenths of a degree F, for example 986 gives (986 - 320) x 5 / 90.0 =
    // 37.0.
    case kTrendTypeTemp:
        if (units.temp != 0)
            decimal("TEMP\r\n(\u00B0F)", [](uint16_t v) { return v / 10.0; });
        else
            decimal("TEMP\r\n(\u00B0C)", [](uint16_t v) { return (v - 320) * 5 / 90.0; });
        break;
    case kTrendTypeO2:
        if (units.o2 != 0)
            decimal("O2[Exp]\r\n(%)", [](uint16_t v) { return v / 10.0; });
        else
            decimal("O2[Exp]\r\n(mmHg)", [mmHg](uint16_t v) { return v * mmHg; });
        break;
    // Any other type leaves all three texts empty.
    default: break;
    }
    return label;
}
