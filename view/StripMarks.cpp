/*
 * Builds the strip marks' geometry as plain values: the ECG calibration pulse and the CO2 and
 * oscillometric scale steps in strip units, the pixel font size and rect of a scale text, the
 * shifts that keep texts clear of the second ticks and of each other, the spacing of second ticks,
 * and the colour and shape of event and R markers. ScaleTextRect turns strip units into pixels;
 * AboveTicks and ApartFromBaseStep then only move those rects, never resize them.
 */
#include "view/StripMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "link/LiveData.h"
#include "view/ParameterColors.h"
#include "view/StripValues.h"

namespace {

constexpr COLORREF kMarkerColor = 0x0080FF;

// Flat at `base`, up to `top` from 25 to 50, flat again to 75.
std::array<StripPoint, 6> Step(int32_t base, int32_t top)
{
    return {{{0, base}, {25, base}, {25, top}, {50, top}, {50, base}, {75, base}}};
}

}  // namespace

CalibrationPulse EcgCalibrationPulse(int32_t gainIndex)
{
    CalibrationPulse pulse;
    // For example, a gain index whose EcgGain is 4 gives 40; that is above 25, so the pulse is
    // drawn 20 high and labelled "0.5mV".
    pulse.height = static_cast<int32_t>(EcgGain(gainIndex) * 10);
    if (pulse.height > 25) {
        pulse.height /= 2;
        pulse.millivolts = 0.5;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1fmV", pulse.millivolts);
    pulse.step = {Step(0, pulse.height), text, {60, pulse.height}};
    return pulse;
}

ScaleStep Co2ScaleStep(int32_t deviceKind, bool co2Scale, bool co2UnitPercent)
{
    if (deviceKind == kDeviceBrindle)
        return {Step(-25, -20), "30 mmHg", {60, -16}};
    // As high as the Brindle's: one line lower it would run into "seconds".
    if (co2Scale)
        return {Step(-25, -20), co2UnitPercent ? "1.25 %" : "10 mmHg", {60, -16}};
    return {Step(-25, -15), co2UnitPercent ? "1 %" : "8 mmHg", {60, -11}};
}

ScaleStep OscillometricScaleStep()
{
    return {Step(0, 5), "0.2 mmHg", {60, 9}};
}

StripPoint SecondsTextAt(bool co2Strip)
{
    return co2Strip ? StripPoint{60, -21} : StripPoint{10, -21};
}

int32_t ScaleTextPixels(int32_t stripHeight, int32_t units, int32_t largest)
{
    // The units are the line's height, as the platform sized fonts: Arial's
    // line is 1.15 times its letters' size. Smaller than 7 pixels no letter
    // reads; four strips on the shortest view are still high enough for it.
    constexpr int32_t kSmallest = 7;
    // The 20 / 23 divides by 1.15. A 230-pixel strip at 4 units gives 230 * 4 * 20 / 1150 = 16
    // pixels. Integer division truncates, and the result stays between 7 and `largest`.
    return std::max(kSmallest, std::min(stripHeight * units * 20 / (50 * 23), largest));
}

LayoutRect ScaleTextRect(const LayoutRect& strip, StripPoint at, int32_t units, int32_t width, int32_t lineHeight)
{
    const double unitX = strip.Width() / 2000.0;
    const double unitY = strip.Height() / 50.0;
    const int32_t left = strip.left + int32_t(std::lround(at.x * unitX));
    // `at.y` is the line's top in units up from the middle. On a 100-pixel strip, y -16 puts the
    // top 50 + 32 = 82 pixels below the strip's top.
    const double lineTop = strip.top + strip.Height() / 2.0 - at.y * unitY;
    const double centre = lineTop + units * unitY / 2;
    int32_t top = int32_t(std::lround(centre - lineHeight / 2.0));
    // A line taller than the strip has bottom - lineHeight above strip.top, so the outer max pins
    // it to the top.
    top = std::max(strip.top, std::min(top, strip.bottom - lineHeight));
    return RectAt(left, top, width, lineHeight);
}

LayoutRect AboveTicks(const LayoutRect& strip, LayoutRect text)
{
    // The ticks' tops are at y -23 (kTickLineY + 2); the limit leaves one clear pixel row above
    // them.
    const double tickTop = strip.top + strip.Height() / 2.0 - (kTickLineY + 2) * strip.Height() / 50.0;
    const int32_t limit = int32_t(std::floor(tickTop)) - 1;
    const int32_t up = text.bottom - limit;
    if (up > 0) {
        text.top -= up;
        text.bottom -= up;
    }
    return text;
}

bool StepOnTickLine(const ScaleStep& step)
{
    return step.line.front().y == kTickLineY;
}

ScaleTextRects ApartFromBaseStep(const LayoutRect& strip, const ScaleStep& step, LayoutRect stepText,
                                 LayoutRect seconds)
{
    const int32_t gap = std::max(2, seconds.Height() / 4);
    const int32_t stepEnd = strip.left + int32_t(std::lround(step.line.back().x * strip.Width() / 2000.0));
    // The max only ever moves "seconds" right: one already past the step's end plus the gap stays
    // put.
    const int32_t right = std::max(seconds.left, stepEnd + gap) - seconds.left;
    seconds.left += right;
    seconds.right += right;
    // The step's text rises by its overlap with "seconds" plus the gap, but never above the
    // strip's top.
    const int32_t up = std::min(stepText.bottom + gap - seconds.top, stepText.top - strip.top);
    if (up > 0) {
        stepText.top -= up;
        stepText.bottom -= up;
    }
    return {stepText, seconds};
}

int32_t SecondTickSpacing(bool gasStrip, int32_t deviceKind, int32_t ecgSweep, int32_t co2Sweep)
{
    if (!gasStrip)
        return EcgSweepStep(ecgSweep, kDeviceUnknown) * 250;
    if (deviceKind == kDeviceBrindle)
        return 62;
    // On the Brindle the spacing is a fixed 62, whatever the sweep.
    return static_cast<int32_t>(GasSweepStep(co2Sweep, deviceKind) * 62.5);
}

std::optional<COLORREF> EventMarkerColor(uint8_t code, int32_t deviceKind, uint16_t featureBits)
{
    if (deviceKind == kDeviceBrindle)
        return std::nullopt;
    if (code == CEcgEvent::kMarker)
        return kMarkerColor;
    // Codes below kAlarmLow, other than the marker, draw nothing. Alarm codes choose their colour
    // by their low five bits.
    if (code < CEcgEvent::kAlarmLow)
        return std::nullopt;
    switch (code & 0x1F) {
    case kParamHeartRate: return kHeartRateColor;
    case kParamTemperature: return kTemperatureColor;
    // Respiration takes the CO2 colour when the CO2 feature bit is set.
    case kParamRespRate: return (featureBits & kFeatureCO2) != 0 ? kCO2Color : kRespColor;
    case kParamSpO2: return kSpO2Color;
    default: return std::nullopt;
    }
}

std::array<StripPoint, 7> EventMarkerOutline(int32_t x)
{
    // A downward arrow: a stem 12 wide from y 2000 to 1875, then a head 40 wide whose tip is at
    // (x, 1750).
    return {{{x + 6, 2000}, {x - 6, 2000}, {x - 6, 1875}, {x - 20, 1875}, {x, 1750}, {x + 20, 1875}, {x + 6, 1875}}};
}

std::array<StripPoint, 3> RMarkerTriangle(int32_t x)
{
    // The apex (x - 20, 2000) lies below a base from x - 40 to x at y 2250, so the triangle stands
    // left of x.
    return {{{x, 2250}, {x - 40, 2250}, {x - 20, 2000}}};
}
