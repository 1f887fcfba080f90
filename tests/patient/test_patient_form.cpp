// The patient dialog's logic: what it shows from a record and a species
// file, each field's rule as the user types, and what OK hands back.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "patient/DateFields.h"
#include "patient/PatientDates.h"
#include "patient/PatientFiling.h"
#include "patient/PatientForm.h"
#include "patient/PatientInfo.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Tests CPatientForm, the dialog's logic without widgets. Open builds a form over a temporary data
// folder, a fixed clock and a configuration, puts a record in its members and calls Initialise;
// after that, Controls() gives what the widgets would show. Event methods stand for the user's
// edits and choices, and some of them return a WarningText when a box should appear. OnOk checks
// and normalises the values and copies them into members, and returns a warning when it refuses.
// The last test covers FillDialogMembers and FileDialogMembers, which move data between a patient
// record and the dialog's members.
const COleDate kNow = COleDate::FromDate(2026, 12, 9, 15, 30);

class PatientFormTest : public ::testing::Test {
protected:
    // Call this before Open, since the form reads the species file from the folder it is given.
    void WriteSpecies(const std::string& text)
    {
        std::ofstream(m_folder / CSpeciesList::kFileName, std::ios::binary) << text;
    }
    // emplace rebuilds the form in place, so a loop gets a fresh form for each case. The members
    // are set before Initialise so that the controls are filled from them.
    CPatientForm& Open(const PatientDialogMembers& members = {})
    {
        m_form.emplace([] { return kNow; }, ProgramFolders{{}, m_folder.Path(), {}, {}}, m_config);
        m_form->members = members;
        m_form->Initialise();
        return *m_form;
    }
    static std::string Selected(const std::vector<std::string>& items, int index)
    {
        return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : "<none>";
    }

    TempFolder m_folder;
    RemoteConfiguration m_config;
    std::optional<CPatientForm> m_form;
};

// Two species with two breeds each; each species' first row is its Unknown breed.
constexpr char kSpecies[] =
    "Species\tBreed\tNumber\n"
    "Canine\tUnknown\t1000\nCanine\tBeagle\t1001\n"
    "Feline\tUnknown\t2000\nFeline\tSiamese\t2001\n";

TEST_F(PatientFormTest, TheRecordIsSelectedInTheListsOrAddedToThem)
{
    struct Case {
        const char* species;
        const char* breed;
        const char* sex;
        const char* shownSpecies;
        const char* shownBreed;
        const char* shownNumber;
        const char* shownSex;
    };
    // An empty record takes the first species and its first breed. A known breed shows its number,
    // and a breed not in the file is kept with no number. A species not in the file is added, with
    // Unknown as its breed when the record has none and ... as its number.
    const Case cases[] = {
        {"", "", "", "Canine", "Unknown", "1000", "Unknown"},
        {"Feline", "Siamese", "Male", "Feline", "Siamese", "2001", "Male"},
        {"Feline", "Manx", "Neuter", "Feline", "Manx", "", "Neuter"},
        {"Lizard", "", "Female", "Lizard", "Unknown", "...", "Female"},
        {"Lizard", "Gecko", "Female", "Lizard", "Gecko", "...", "Female"},
    };
    WriteSpecies(kSpecies);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.species) + "/" + c.breed);
        PatientDialogMembers members;
        members.species = c.species;
        members.breed = c.breed;
        members.sex = c.sex;
        const PatientControls& shown = Open(members).Controls();
        EXPECT_EQ(Selected(shown.species, shown.speciesSel), c.shownSpecies);
        EXPECT_EQ(shown.breedText, c.shownBreed);
        EXPECT_EQ(shown.numberText, c.shownNumber);
        EXPECT_EQ(Selected(shown.sexes, shown.sexSel), c.shownSex);
        // OK files what the controls show, so defaults picked at open become part of the record.
        m_form->OnOk();
        EXPECT_EQ(m_form->members.species, c.shownSpecies);
        EXPECT_EQ(m_form->members.breed, c.shownBreed);
        EXPECT_EQ(m_form->members.breedNumber, c.shownNumber);
    }
}

TEST_F(PatientFormTest, TheSpeciesFileDecidesTheNumberListAndTooManySpeciesFillNoList)
{
    const auto speciesFile = [](int count, bool numbers) {
        std::string text = numbers ? "Species\tBreed\tNumber\n" : "Species\tBreed\n";
        for (int i = 0; i < count; ++i)
            text += "S" + std::to_string(i) + "\tB\t1000\n";
        return text;
    };
    struct Case {
        int species;
        bool numbers;
        bool numbersShown;
        bool stopped;
    };
    // Up to 24 species fill the list. At 25 or more the form stops early and leaves the species
    // list empty.
    for (const Case c : {Case{3, true, true, false}, Case{3, false, false, false}, Case{24, false, false, false},
                         Case{25, false, false, true}, Case{40, false, false, true}}) {
        SCOPED_TRACE(c.species);
        WriteSpecies(speciesFile(c.species, c.numbers));
        PatientDialogMembers record;
        record.species = "Equine";
        record.breed = "Shire";
        record.sex = "Male";
        record.breedNumber = "77";
        CPatientForm& form = Open(record);
        EXPECT_EQ(form.Controls().numbersShown, c.numbersShown);
        EXPECT_EQ(form.StoppedEarly(), c.stopped);
        EXPECT_EQ(form.Controls().species.empty(), c.stopped);
        form.OnOk();
        // An empty species text would make the patient "Other".
        EXPECT_EQ(form.members.species, "Equine");
        EXPECT_EQ(form.members.sex, "Male");
        EXPECT_EQ(form.members.breed, "Shire");
        // A form that stopped early keeps the record's number. Otherwise Equine is not in the
        // file, so its number shows as ... with a Number column and as empty without one.
        EXPECT_EQ(form.members.breedNumber, c.stopped ? "77" : c.numbers ? "..." : "");
    }
}

TEST_F(PatientFormTest, ChoosingASpeciesBreedOrNumberTakesTheSamePositionOfTheOtherList)
{
    WriteSpecies(kSpecies);
    CPatientForm& form = Open();
    // Index 1 is Feline; its breed and number are taken from the same position, the Unknown row
    // with 2000.
    form.OnSpeciesSelected(1);
    EXPECT_EQ(form.members.species, "Feline");
    EXPECT_EQ(form.members.breed, "Unknown");
    EXPECT_EQ(form.members.breedNumber, "2000");
    EXPECT_FALSE(form.members.breedTouched);
    // Choosing from the number list or the species list leaves breedTouched false; only choosing
    // from the breed list sets it.
    form.OnNumberSelected(1);
    EXPECT_EQ(form.members.breed, "Siamese");
    EXPECT_FALSE(form.members.breedTouched);
    form.OnBreedSelected(0);
    EXPECT_EQ(form.members.breedNumber, "2000");
    EXPECT_TRUE(form.members.breedTouched);
}

TEST_F(PatientFormTest, WeightsMustBeginWithADigitOrAPointAndOkNormalisesThem)
{
    struct Case {
        const char* typed;
        const char* shown;
        const char* filed;
    };
    // a12 is refused and the field goes back to the record's 7, while 12a is kept because it
    // starts with a digit. OK files empty text or a lone point as 0 and puts a 0 before a leading
    // point.
    const Case cases[] = {
        {"12a", "12a", "12a"}, {"a12", "7", "7"}, {".5", ".5", "0.5"}, {"", "", "0"}, {".", ".", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PatientDialogMembers record;
        record.weight = "7";
        CPatientForm& form = Open(record);
        form.OnWeightChanged(c.typed);
        EXPECT_EQ(form.Controls().weight, c.shown);
        form.OnOk();
        EXPECT_EQ(form.members.weight, c.filed);
    }
}

TEST_F(PatientFormTest, NamesAreTrimmedAndARefusedOneGivesBackTheLastAcceptedWithItsBox)
{
    struct Case {
        NameField field;
        const char* typed;
        const char* caption;  // "" when accepted
        const char* shown;
        const char* filed;
    };
    // Spaces stay in the edit but are trimmed when filed, so a name of only spaces is filed empty.
    // Letters, digits, spaces, hyphens and underscores pass, while !, / and an apostrophe are
    // refused.
    const Case cases[] = {
        {NameField::patientName, "  Rex  ", "", "  Rex  ", "Rex"},
        {NameField::patientName, "   ", "", "   ", ""},
        {NameField::patientName, "Rex!", "Invalid Patient Name", "Old", "Old"},
        {NameField::clientFirstName, "Ann/", "Invalid Client First Name", "Old", "Old"},
        {NameField::clientLastName, "O'Neil", "Invalid Client Last Name", "Old", "Old"},
        {NameField::clientLastName, "Smith-Jones_2", "", "Smith-Jones_2", "Smith-Jones_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PatientDialogMembers record;
        record.name = record.clientFirstName = record.clientLastName = "Old";
        CPatientForm& form = Open(record);
        // A refused name returns its caption and puts back the last accepted text, here the
        // record's Old.
        const std::optional<WarningText> warning = form.OnNameChanged(c.field, c.typed);
        EXPECT_EQ(warning ? warning->caption : "", std::string(c.caption));
        const PatientControls& shown = form.Controls();
        const std::string& control = c.field == NameField::patientName       ? shown.name
                                     : c.field == NameField::clientFirstName ? shown.clientFirstName
                                                                             : shown.clientLastName;
        EXPECT_EQ(control, c.shown);
        form.OnOk();
        const std::string& filed = c.field == NameField::patientName       ? form.members.name
                                   : c.field == NameField::clientFirstName ? form.members.clientFirstName
                                                                           : form.members.clientLastName;
        EXPECT_EQ(filed, c.filed);
    }
}

TEST_F(PatientFormTest, AnAgeInAgeModeSetsTheBirthDateAndCapsTheEditThatChanged)
{
    struct Case {
        const char* years;
        const char* months;
        bool monthsLast;
        const char* shownYears;
        const char* shownMonths;
        int daysBack;
    };
    // Only the edit that changed last is capped: years at 200 and months at 18. The 1234 years
    // stay shown and add no days, so the date goes back just 2*30 = 60 days.
    const Case cases[] = {
        {"3", "6", true, "3", "6", 3 * 365 + 6 * 30},
        {"201", "0", false, "200", "0", 200 * 365},
        {"1", "25", true, "1", "18", 365 + 18 * 30},
        {"1234", "2", true, "1234", "2", 2 * 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.years) + "y" + c.months + "m");
        CPatientForm& form = Open();
        form.OnAgeMode();
        if (c.monthsLast) {
            form.OnYearsChanged(c.years);
            form.OnMonthsChanged(c.months);
        } else {
            form.OnMonthsChanged(c.months);
            form.OnYearsChanged(c.years);
        }
        EXPECT_EQ(form.Controls().years, c.shownYears);
        EXPECT_EQ(form.Controls().months, c.shownMonths);
        // Days back from kNow at 365 a year and 30 a month, for example 3*365 + 6*30 = 1275 for
        // three years and six months.
        const COleDate expected = kNow.AddDays(-c.daysBack);
        EXPECT_EQ(form.members.birthDate, expected);
        EXPECT_EQ(form.Controls().date, expected);
        EXPECT_EQ(form.members.birthDateText, FormatBirthDateText(expected));
        EXPECT_TRUE(form.members.birthDateTouched);
    }
}

TEST_F(PatientFormTest, TheAgeEditsFollowTheDateOnlyInBirthDateMode)
{
    PatientDialogMembers record;
    record.birthDate = COleDate::FromDate(2020, 1, 1);
    CPatientForm& form = Open(record);
    // The record's date is shown as MM/DD/YYYY at open, and birthDateTouched stays false until the
    // date is changed.
    EXPECT_EQ(form.members.birthDateText, "01/01/2020");
    EXPECT_FALSE(form.members.birthDateTouched);
    // Birth-date mode: a typed age is not taken.
    form.OnYearsChanged("2");
    EXPECT_EQ(form.members.birthDate, record.birthDate);

    const COleDate chosen = COleDate::FromDate(2023, 12, 9);
    form.OnDateChanged("9 12 2023", chosen);
    // In birth-date mode a date sets the age edits: three whole years up to kNow and no months
    // left over.
    EXPECT_EQ(form.Controls().years, "3");
    EXPECT_EQ(form.Controls().months, "0");
    // No warning means OK accepted the values.
    EXPECT_FALSE(form.OnOk().has_value());
    EXPECT_EQ(form.members.birthDate, chosen);
    EXPECT_EQ(form.members.birthDateText, "12/09/2023");
}

// Typed key by key over a record's date, in the field's "d M yyyy": the
// date stored is the one the whole text names, or none; anything else is
// refused on leaving the field (once) and at OK, never replaced by what an
// earlier part of the text read as. A date taken is written back into the
// field on leaving it, so that the field shows the date stored.
TEST_F(PatientFormTest, ATypedBirthDateIsStoredWholeOrRefused)
{
    // The cases cover a leap day, impossible days, a two-digit year, the printed slash form, today
    // and the day after it, the last day that is not too far back and the one before it, text that
    // is no date, and empty text, which stores no date and is not refused.
    struct Case {
        const char* typed;
        const char* stored;  // birthDateText after OK; nullptr: refused
    } const cases[] = {
        {"29 2 2024", "02/29/2024"},
        {"29 2 2025", nullptr},  // "29 2 20" reads as 2020 on the way
        {"31 4 2020", nullptr},
        {"1 1 20", "01/01/2020"},
        {"03/10/2020", "03/10/2020"},  // the printed form
        {"1/2/25", nullptr},
        {"1 1 9999", nullptr},
        {"9 12 2026", "12/09/2026"},  // today
        {"10 12 2026", nullptr},
        {"8 12 1826", "12/08/1826"},  // 73050 days back
        {"7 12 1826", nullptr},
        {"12a", nullptr},
        {"", ""},
    };
    // Each prefix is parsed as the dialog's date control would parse it, against the same today as
    // kNow.
    const CDateFields field(u"d M yyyy");
    const auto today = std::chrono::year_month_day{std::chrono::year(2026), std::chrono::December, std::chrono::day(9)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        PatientDialogMembers record;
        record.birthDate = COleDate::FromDate(2019, 5, 5);
        CPatientForm& form = Open(record);
        const int revision = form.Controls().dateRevision;
        const std::string text = c.typed;
        // Every prefix is fed in turn, so the form sees partial texts that parse to other dates
        // along the way.
        for (std::size_t length = text.empty() ? 0 : 1; length <= text.size(); ++length) {
            const std::string typed = text.substr(0, length);
            const ParsedDate read = field.Parse(std::u16string(typed.begin(), typed.end()), today);
            const std::chrono::year_month_day d = read.date;
            // Only a valid parse passes a date; anything else passes none.
            form.OnDateChanged(typed, read.status == DateStatus::kValid
                                          ? std::optional<COleDate>(COleDate::FromDate(
                                                int(d.year()), int(unsigned(d.month())), int(unsigned(d.day()))))
                                          : std::nullopt);
        }
        const bool refused = c.stored == nullptr;
        const bool dated = !refused && *c.stored != '\0';
        // Leaving the field warns only for refused text, and a second leave of the same text stays
        // silent.
        const std::optional<WarningText> left = form.OnDateLeft();
        ASSERT_EQ(left.has_value(), refused);
        EXPECT_FALSE(form.OnDateLeft().has_value()) << "said once for each text";
        // A taken date is written back into the field, which changes dateRevision. Refused or
        // empty text leaves dateRevision as it was.
        EXPECT_EQ(form.Controls().dateRevision != revision, dated);
        const std::optional<WarningText> atOk = form.OnOk();
        ASSERT_EQ(atOk.has_value(), refused);
        EXPECT_EQ(form.members.birthDate.IsValid(), dated);
        // The control's date always equals the stored one, and both are invalid when the text was
        // refused or empty.
        EXPECT_EQ(form.Controls().date, form.members.birthDate);
        if (refused)
            EXPECT_STREQ(atOk->caption, "Invalid Birth Date");
        else
            EXPECT_EQ(form.members.birthDateText, c.stored);
    }
}

// A bad date left behind in the date field does not hold up OK in age mode,
// and holds it up again once the field is back in use.
TEST_F(PatientFormTest, ARefusedDateCountsOnlyInBirthDateMode)
{
    CPatientForm& form = Open();
    // A refused date is left in the field. In age mode OK ignores it and files no birth date; back
    // in birth-date mode OK refuses it again.
    form.OnDateChanged("31 4 2020", std::nullopt);
    ASSERT_TRUE(form.OnDateLeft().has_value());
    form.OnAgeMode();
    EXPECT_FALSE(form.OnOk().has_value());
    EXPECT_FALSE(form.members.birthDate.IsValid());
    EXPECT_TRUE(form.members.birthDateText.empty());
    form.OnBirthDateMode();
    const std::optional<WarningText> atOk = form.OnOk();
    ASSERT_TRUE(atOk.has_value());
    EXPECT_STREQ(atOk->caption, "Invalid Birth Date");
}

TEST_F(PatientFormTest, ARecentEntryRefillsTheDialogAndKeepsTheRecentList)
{
    WriteSpecies(kSpecies);
    // A complete ten-field entry and a broken one; only the complete entry is listed.
    m_config.recent[3] = "Tom|Ann|Lee|Feline|2001|Siamese|Male|02/29/2016|4.5|kgs";
    m_config.recent[4] = "broken|entry";  // left out of the list
    m_config.recentPointer = 4;
    CPatientForm& form = Open();
    ASSERT_EQ(form.Controls().recent.size(), 1u);
    // InitialRecord holds the record as it was opened, and choosing an entry does not change it.
    const std::string initialRecord = form.InitialRecord();

    // Index 1 lies past the single listed entry.
    form.OnRecentSelected(1);  // none: nothing happens
    EXPECT_FALSE(form.RecentApplied());
    form.OnRecentSelected(0);
    EXPECT_TRUE(form.RecentApplied());
    EXPECT_EQ(form.Controls().name, "Tom");
    EXPECT_EQ(Selected(form.Controls().species, form.Controls().speciesSel), "Feline");
    EXPECT_EQ(form.Controls().breedText, "Siamese");
    EXPECT_EQ(Selected(form.Controls().sexes, form.Controls().sexSel), "Male");
    EXPECT_EQ(form.members.birthDate, COleDate::FromDate(2016, 2, 29));
    EXPECT_EQ(form.Controls().recent.size(), 1u);
    EXPECT_EQ(form.InitialRecord(), initialRecord);
    // Any later edit clears RecentApplied.
    form.OnWeightChanged("5");
    EXPECT_FALSE(form.RecentApplied());
}

TEST_F(PatientFormTest, TheRecentListShowsWhatWasTyped)
{
    WriteSpecies(kSpecies);
    CPatientInfo typed;
    typed.name = "Rex";
    // These fields hold the pipe separator and the backslash. FormatRecentEntry escapes them for
    // storage, the list shows them unescaped, and choosing the entry restores the typed values.
    typed.breed = "Beagle|Mix";
    typed.weight = "12|5\\x";
    typed.sex = "\\";
    m_config.recent[0] = FormatRecentEntry(typed);
    ASSERT_NE(m_config.recent[0].find("\\|"), std::string::npos);  // stored escaped
    CPatientForm& form = Open();
    ASSERT_EQ(form.Controls().recent.size(), 1u);
    EXPECT_EQ(form.Controls().recent[0], "Rex|||||Beagle|Mix|\\||12|5\\x|");
    form.OnRecentSelected(0);
    EXPECT_EQ(form.members.breed, typed.breed);
    EXPECT_EQ(form.Controls().weight, typed.weight);
}

TEST_F(PatientFormTest, FilingSetsTheEnteredFlagsAndTheSpeciesCode)
{
    struct Case {
        const char* name;
        bool touched;
        bool avimark;
        const char* species;
        bool nameEntered;
        bool birthDateEntered;
        int32_t code;
    };
    // The patient record is named Rex. nameEntered is set when the name changed or when avimark is
    // true, and birthDateEntered when the date was touched or when avimark is true. The species
    // codes are Canine 0, Feline 1, Equine 2, and 3 for any other or empty species.
    const Case cases[] = {
        {"Rex", false, false, "Canine", false, false, 0},
        {"Max", false, false, "Feline", true, false, 1},
        {"Rex", true, false, "Equine", false, true, 2},
        {"Rex", false, true, "Lizard", true, true, 3},
        {"Rex", false, false, "", false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.species);
        PatientData patient;
        patient.info.name = "Rex";
        patient.info.weightUnit = "";
        PatientDialogMembers members;
        FillDialogMembers(members, patient, 1);
        // A record with an empty weight unit opens with lbs.
        EXPECT_EQ(members.weightUnit, "lbs");
        members.name = c.name;
        members.birthDateTouched = c.touched;
        members.species = c.species;
        const FiledFlags run = FileDialogMembers(members, c.avimark, patient);
        EXPECT_EQ(run.nameEntered, c.nameEntered);
        EXPECT_EQ(run.birthDateEntered, c.birthDateEntered);
        EXPECT_EQ(patient.nameEntered, c.nameEntered);
        EXPECT_EQ(patient.info.speciesCode, c.code);
        EXPECT_EQ(patient.info.species, c.species);
    }
}

}  // namespace
