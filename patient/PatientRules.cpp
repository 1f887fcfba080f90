/*
 * Implements the patient dialog's field rules as free functions that keep no state. Each function
 * takes the typed text, plus the last accepted or exchanged text where a refusal needs something
 * to fall back on. It returns a small struct saying whether to refuse and what the edit should
 * show. Names are checked against the shared file-name filter, weights only by their first
 * character, and ages by length, with a cap on the edit that changed.
 */
#include "patient/PatientRules.h"

#include <charconv>
#include <regex>

#include "app/ProcessObjects.h"
#include "app/ValueHelpers.h"

namespace {

// The characters that the file-name filter would remove, each once.
std::string RefusedCharacters(std::string_view text)
{
    // Collects every character of every filter match, skipping any already collected, so the
    // result keeps the order of first appearance.
    std::string refused;
    using Iterator = std::regex_iterator<std::string_view::const_iterator>;
    for (Iterator match(text.begin(), text.end(), g_fileNameFilter), end; match != end; ++match) {
        for (const char c : match->str()) {
            if (refused.find(c) == std::string::npos)
                refused += c;
        }
    }
    return refused;
}

bool BeginsWithDigitOrPoint(std::string_view text)
{
    // Only the first character is judged, so "5x" passes here while "" does not.
    return !text.empty() && ((text.front() >= '0' && text.front() <= '9') || text.front() == '.');
}

// The leading digits of an edit's text of `minLength` to `maxLength`
// characters, else 0.
int ReadNumber(std::string_view text, std::size_t minLength, std::size_t maxLength)
{
    // A text outside the length window counts as nothing typed: years "1234" gives 0, not 1234
    // capped to 200.
    if (text.size() < minLength || text.size() > maxLength)
        return 0;
    int value = 0;
    const char* digitsEnd = text.data();
    // Only the leading run of digits is converted; with none, from_chars leaves value at 0, so
    // "x5" gives 0 and "12a" gives 12.
    while (digitsEnd != text.data() + text.size() && *digitsEnd >= '0' && *digitsEnd <= '9')
        ++digitsEnd;
    std::from_chars(text.data(), digitsEnd, value);
    return value;
}

} // namespace

NameCheck CheckName(std::string_view typed, std::string_view lastAccepted)
{
    NameCheck check;
    // Outer spaces are trimmed before the check, so they never refuse a name, and an accepted text
    // never keeps them.
    const std::string_view trimmed = TrimSpaces(typed);
    check.refusedCharacters = RefusedCharacters(trimmed);
    check.refused = !check.refusedCharacters.empty();
    // On a refusal the edit falls back to the last accepted text only when that text passes the
    // filter itself; otherwise text stays empty.
    if (!check.refused)
        check.text = trimmed;
    else if (RefusedCharacters(lastAccepted).empty())
        check.text = lastAccepted;
    return check;
}

WarningText InvalidNameWarning(NameField field)
{
    // The patient-name warning is also what any value outside the enum gets, since it lies after
    // the switch.
    switch (field) {
    case NameField::clientFirstName:
        return {"Please enter only alphabetic letters, numbers, spaces, hyphens and underscores for the Client First Name",
                "Invalid Client First Name"};
    case NameField::clientLastName:
        return {"Please enter only alphabetic letters, numbers, spaces, hyphens and underscores for the Client Last Name",
                "Invalid Client Last Name"};
    case NameField::patientName:
        break;
    }
    return {"Please enter only alphabetic letters, numbers, spaces, hyphens and underscores for the Patient Name",
            "Invalid Patient Name"};
}

WarningText InvalidBirthDateWarning()
{
    return {"Please enter the birth date as a whole date, as the calendar writes it or as month/day/year "
            "(12/31/2019), no later than today and no more than 200 years ago.",
            "Invalid Birth Date"};
}

WeightCheck CheckWeight(std::string_view typed, std::string_view lastExchanged)
{
    WeightCheck check;
    // Empty input is accepted, so the field can be cleared.
    if (typed.empty() || BeginsWithDigitOrPoint(typed))
        return check;
    check.refused = true;
    // The fallback is checked too, so an earlier bad weight is never restored.
    if (BeginsWithDigitOrPoint(lastExchanged))
        check.text = lastExchanged;
    return check;
}

std::string NormaliseWeight(std::string_view weight)
{
    // Only a leading point is padded, so "5." stays "5.".
    if (weight.empty() || weight == ".")
        return "0";
    if (weight.front() == '.')
        return "0" + std::string(weight);
    return std::string(weight);
}

AgeInput ReadAge(std::string_view yearsText, std::string_view monthsText, AgeEdit changed)
{
    AgeInput age;
    age.years = ReadNumber(yearsText, 1, 3);
    age.months = ReadNumber(monthsText, 1, 2);
    // Only the edit that changed is capped. Years "250" become 200 with capped set, while months
    // over 18 left from an earlier edit pass through unchanged.
    if (changed == AgeEdit::years && age.years > kMaxAgeYears) {
        age.years = kMaxAgeYears;
        age.capped = true;
    } else if (changed == AgeEdit::months && age.months > kMaxAgeMonths) {
        age.months = kMaxAgeMonths;
        age.capped = true;
    }
    return age;
}

int32_t SpeciesCodeFromText(std::string_view species)
{
    // The comparison is exact and case-sensitive, so "canine" gives 3.
    if (species == "Canine")
        return 0;
    if (species == "Feline")
        return 1;
    if (species == "Equine")
        return 2;
    return 3;
}

std::string SpeciesTextFromCode(int32_t speciesCode, const std::string& recordSpecies)
{
    // Codes 0 to 2 ignore recordSpecies; any other code, negatives included, returns the record's
    // text unchanged.
    switch (speciesCode) {
    case 0:
        return "Canine";
    case 1:
        return "Feline";
    case 2:
        return "Equine";
    default:
        return recordSpecies;
    }
}

std::string DefaultWeightUnit(int32_t defaultWtUnit)
{
    // The setting value 1 and every unknown value both give "lbs".
    switch (defaultWtUnit) {
    case 0:
        return kWeightUnits[0];
    case 2:
        return kWeightUnits[2];
    case 3:
        return kWeightUnits[3];
    default:
        return kWeightUnits[1];
    }
}
