/*
 * Converts between birth dates and the ages the dialog shows, prints and reads the "%m/%d/%Y" text
 * form, and judges a date typed into the date field. AgeFromBirthDate and BirthDateFromAge work on
 * whole days counted from `now`. ReadTypedBirthDate takes the field's own reading first, falls
 * back to ParseBirthDateText, and then checks the day against a range of whole days that ends on
 * now's day.
 */
#include "patient/PatientDates.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kDaysPerAgeYear = 365;
constexpr int kDaysPerAgeMonth = 30;
// Half a second expressed as a fraction of a day (86400 seconds).
constexpr double kHalfSecond = 0.5 / 86400.0;

// Digits only, `minDigits` to `maxDigits` of them, up to `separator` (or the
// end when it is 0); advances `text` past the separator.
std::optional<int> TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, char separator)
{
    // Counts the leading digits; any other character ends the number.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // Zero digits or too many fails, so "123/4/2020" is refused as a month. Every caller asks for
    // at least one digit.
    if (digits < minDigits || digits > maxDigits)
        return std::nullopt;
    int value = 0;
    // At most four digits always fit an int, so the result of from_chars is not checked.
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    // With no separator the number may end anywhere; ParseBirthDateText then requires the text to
    // be used up.
    if (separator != '\0') {
        if (text.empty() || text.front() != separator)
            return std::nullopt;
        text.remove_prefix(1);
    }
    return value;
}

} // namespace

std::optional<PatientAge> AgeFromBirthDate(const COleDate& birthDate, const COleDate& now)
{
    const std::optional<double> span = COleDate::SpanDays(birthDate, now);
    if (!span)
        return std::nullopt;
    // A span that floating error leaves just under a whole day, such as 364.9999999, is nudged to
    // 365 before it is cut.
    const double rounded = *span + (*span < 0 ? -kHalfSecond : kHalfSecond);
    const auto days = static_cast<int64_t>(std::trunc(rounded));
    // Whole numbers throughout: the same cut as the fraction of days / 365
    // times 12, without a fraction that rounding could push below a month.
    PatientAge age;
    age.years = static_cast<int>(days / kDaysPerAgeYear);
    // For example, 400 days gives 1 year and 35 * 12 / 365 = 1 month. Integer division cuts toward
    // zero, so -400 days gives -1 year and -1 month.
    age.months = static_cast<int>(days % kDaysPerAgeYear * 12 / kDaysPerAgeYear);
    return age;
}

COleDate BirthDateFromAge(int years, int months, const COleDate& now)
{
    // The products are 64-bit, so large inputs do not overflow int. For example, 2 years and 3
    // months go back 730 + 90 = 820 days.
    return now.AddDays(-(static_cast<int64_t>(years) * kDaysPerAgeYear + static_cast<int64_t>(months) * kDaysPerAgeMonth));
}

COleDate NewPatientBirthDate(const COleDate& oldBirthDate)
{
    const std::optional<OleDateFields> fields = oldBirthDate.Fields();
    if (!fields)
        return {};
    // A birth date in year Y becomes 1 January of year Y - 1.
    return COleDate::FromDate(fields->year - 1, 1, 1);
}

std::string FormatBirthDateText(const COleDate& birthDate)
{
    return birthDate.Format("%m/%d/%Y");
}

COleDate ParseBirthDateText(std::string_view text)
{
    const std::optional<int> month = TakeNumber(text, 1, 2, '/');
    const std::optional<int> day = month ? TakeNumber(text, 1, 2, '/') : std::nullopt;
    // The year is tried only when the month and the day have been read.
    const std::optional<int> year = day ? TakeNumber(text, 1, 4, '\0') : std::nullopt;
    // Text left after the year, as in "1/2/2020x", makes the date invalid.
    if (!year || !text.empty())
        return {};
    return COleDate::FromDate(*year, *month, *day);
}

namespace {

// Midnight of the date's day; invalid stays invalid.
COleDate DayOf(const COleDate& date)
{
    const std::optional<OleDateFields> f = date.Fields();
    return f ? COleDate::FromDate(f->year, f->month, f->day) : COleDate();
}

}  // namespace

TypedBirthDate ReadTypedBirthDate(std::string_view text, const std::optional<COleDate>& fieldReading,
                                  const COleDate& now)
{
    // Empty or all-space text gives {false, invalid}: no date, and no refusal.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return {};
    // A valid reading from the field wins and is cut to midnight; the text is parsed only when
    // there is no valid reading.
    COleDate day = DayOf(fieldReading ? *fieldReading : COleDate());
    if (!day.IsValid())
        day = ParseBirthDateText(text);
    // Both bounds are cut to midnight, so a day typed as today passes whatever time `now` holds.
    const COleDate first = DayOf(now.AddDays(-kBirthDateRangeDays));
    const COleDate last = DayOf(now);
    if (!day.IsValid() || !first.IsValid() || !last.IsValid() || day.Value() < first.Value()
        || day.Value() > last.Value())
        return {true, COleDate()};
    return {false, day};
}

std::string DateStamp(const COleDate& now)
{
    return now.Format("%Y%m%d");
}
