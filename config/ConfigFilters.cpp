/*
 * Judges and converts the limit pages' edit texts. JudgeWhole and JudgeDecimal sort a text into
 * invalid, unfinished or complete. The Filter functions turn that verdict into a FilterResult,
 * reading a complete text and converting it from the unit the page shows to the stored one:
 * degrees F, volume percent or a whole number. The Text functions go the other way and format a
 * stored value in the shown unit. The temperature and CO2 filters compare the typed text with the
 * stored value's own display, so a redisplay is not stored back as a re-rounded value.
 */
#include "config/ConfigFilters.h"

#include <charconv>
#include <cmath>

#include "app/ValueHelpers.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A judged whole text: digits only, at most nine of them.
int32_t ReadWhole(std::string_view text)
{
    // Callers reach this only after JudgeWhole accepted the text, so it holds one to nine digits
    // and at most 999999999, which fits an int32_t.
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A judged decimal text: digits around at most one point.
double ReadDecimal(std::string_view text)
{
    // "5." and ".5" are whole values; from_chars wants a digit each side.
    const std::string padded = "0" + std::string(text) + (text.back() == '.' ? "0" : "");
    float value = 0;
    std::from_chars(padded.data(), padded.data() + padded.size(), value);
    return value;
}

// The common tail of the decimal filters.
FilterResult DecimalFilter(std::string_view text, double (*convert)(double))
{
    // An invalid text asks for a refusal, an unfinished one stores nothing (the default
    // FilterResult is kNothing), and only a complete one is read and converted.
    switch (JudgeDecimal(text)) {
    case TextState::kInvalid: return {FilterAction::kRefuse, 0};
    case TextState::kIntermediate: return {};
    case TextState::kAcceptable: break;
    }
    // ReadDecimal needs a non-empty text, which an acceptable verdict guarantees: "5." pads to
    // "05.0" and ".5" to "0.5".
    return {FilterAction::kStore, convert(ReadDecimal(text))};
}

std::string OneDecimal(float value)
{
    std::string text;
    FormatOneDecimal(text, value);
    return text;
}

}  // namespace

TextState JudgeWhole(std::string_view text)
{
    // Nine characters is the edit's limit, so a tenth keystroke is refused rather than left
    // unfinished.
    if (text.size() > kEditTextLength)
        return TextState::kInvalid;
    for (const char c : text)
        if (!IsDigit(c))
            return TextState::kInvalid;
    // An empty text is unfinished, not invalid, so the user can clear an edit before typing a new
    // value.
    return text.empty() ? TextState::kIntermediate : TextState::kAcceptable;
}

TextState JudgeDecimal(std::string_view text)
{
    if (text.size() > kEditTextLength)
        return TextState::kInvalid;
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Example: "12.5" splits into "12" and "5" and is acceptable, "12.55" has two decimals and is
    // invalid, and "1.2.3" leaves "2.3" after the first point and is invalid.
    if (decimals.size() > 1)
        return TextState::kInvalid;
    for (const std::string_view part : {whole, decimals})
        for (const char c : part)
            if (!IsDigit(c))
                return TextState::kInvalid;
    // "." and "" are unfinished, while "5." and ".5" are already complete values.
    return whole.empty() && decimals.empty() ? TextState::kIntermediate : TextState::kAcceptable;
}

double CelsiusFromFahrenheit(double fahrenheit)
{
    // (212 - 32) x 5/9 gives 100 degrees C; FahrenheitFromCelsius below undoes it with x 1.8 + 32.
    return (fahrenheit - 32) * 0.5555555555555556;
}

double FahrenheitFromCelsius(double celsius)
{
    return celsius * 1.8 + 32;
}

FilterResult FilterGas(std::string_view text, bool mmHg)
{
    // The mmHg text is divided into volume percent; in percent mode the value is stored as typed.
    return DecimalFilter(text, mmHg ? +[](double v) { return v / kMmHgPerPercent; } : +[](double v) { return v; });
}

FilterResult FilterInteger(std::string_view text)
{
    switch (JudgeWhole(text)) {
    case TextState::kInvalid: return {FilterAction::kRefuse, 0};
    case TextState::kIntermediate: return {};
    case TextState::kAcceptable: break;
    }
    return {FilterAction::kStore, double(ReadWhole(text))};
}

FilterResult FilterTemperature(std::string_view text, bool celsius, float storedFahrenheit)
{
    // The echo test stops drift. If 99.1 F is shown in Celsius, the one-decimal text reads back as
    // a slightly different Fahrenheit value. Without the test, that value would replace the stored
    // one whenever the page redisplays the edit.
    if (text == OneDecimal(storedFahrenheit) ||
        text == OneDecimal(static_cast<float>(CelsiusFromFahrenheit(storedFahrenheit))))
        return {};
    return DecimalFilter(text, celsius ? +[](double v) { return FahrenheitFromCelsius(v); }
                                       : +[](double v) { return v; });
}

FilterResult FilterCO2(std::string_view text, bool mmHg, float storedPercent)
{
    // Same echo test as the temperature, with the stored percent and its mmHg display.
    if (text == OneDecimal(storedPercent) || text == OneDecimal(static_cast<float>(storedPercent * kMmHgPerPercent)))
        return {};
    return DecimalFilter(text, mmHg ? +[](double v) { return v * kCO2PercentPerMmHg; } : +[](double v) { return v; });
}

std::string GasText(float percent, bool mmHg)
{
    const double shown = mmHg ? percent * kMmHgPerPercent : double(percent);
    // A NaN percent is shown as 0.0 rather than as a NaN text the decimal judge would refuse.
    return FormatPlainOneDecimal(std::isnan(shown) ? 0.0 : shown);
}

std::string TemperatureText(float fahrenheit, bool celsius)
{
    return OneDecimal(celsius ? static_cast<float>(CelsiusFromFahrenheit(fahrenheit)) : fahrenheit);
}

std::string CO2Text(float percent, bool mmHg)
{
    return OneDecimal(mmHg ? static_cast<float>(percent * kMmHgPerPercent) : percent);
}
