// The patient dialog's window offscreen: the user's typing and choices in
// its controls, the boxes it shows, and what OK hands back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <fstream>

#include "patient/qt/DateTimeEditCtrl.h"
#include "patient/qt/DateTimeEditCtrlEditCtrl.h"
#include "patient/qt/PatientInfoDlg.h"
#include "patient/qt/QtDates.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Drives CPatientInfoDlg offscreen through its real Qt controls, which are found by object name,
// and checks three things: what the controls show, which boxes the scripted prompter records, and
// what the form's members hold after accept. Each test calls Open, which writes a species file
// into a temporary folder, builds the dialog with a fixed clock and this fixture's prompter,
// configuration and locale, loads a record into the form and shows the window. Typing goes through
// QTest key clicks, so an edit sees each keystroke as a user's typing would. A list choice also
// emits activated, as a user's click does. Prompts are counted before and after an action to tell
// whether that action raised a box.
const COleDate kNow = COleDate::FromDate(2026, 12, 9, 15, 30);

// Tests that need another locale or other recent entries change m_locale or m_config before
// calling Open. Open assigns the locale into the setup and passes the configuration by address.
class PatientInfoDlgTest : public ::testing::Test {
protected:
    // The species file is written before the dialog is made, so it is already in the folder the
    // dialog is given. The clock always returns kNow, so ages and two-digit years are worked out
    // against one fixed day. The record goes into the form before show, so the controls display
    // it. Each call replaces m_dialog and destroys the previous dialog, which lets a loop open one
    // dialog per case.
    CPatientInfoDlg& Open(const char* speciesFile, const PatientDialogMembers& members = {})
    {
        std::ofstream(m_folder / CSpeciesList::kFileName, std::ios::binary) << speciesFile;
        CPatientInfoDlg::Setup setup;
        setup.prompter = &m_prompter;
        setup.config = &m_config;
        setup.now = [] { return kNow; };
        setup.folders.data = m_folder.Path();
        setup.locale = m_locale;
        m_dialog = std::make_unique<CPatientInfoDlg>(setup);
        m_dialog->Form().members = members;
        m_dialog->show();
        return *m_dialog;
    }
    // Finds a child by object name. It gives null when no child of type T has that name, so
    // callers that dereference the result assume the id exists.
    template <class T>
    T* Control(const char* id) const
    {
        return m_dialog->findChild<T*>(QString::fromLatin1(id));
    }
    // Selecting everything first makes the keys replace the text instead of adding to it. Each key
    // is its own edit, so a per-key check runs on every prefix: M, Ma, Max, then Max!.
    void Type(const char* id, const QString& text)
    {
        QLineEdit* edit = Control<QLineEdit>(id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // setCurrentIndex alone does not emit activated, and handlers for a user's choice may listen
    // only to that signal, so it is emitted by hand. A failing ASSERT_GE returns from this helper,
    // not from the calling test.
    void Choose(const char* id, const QString& item)
    {
        QComboBox* list = Control<QComboBox>(id);
        const int index = list->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    TempFolder m_folder;
    QLocale m_locale{QLocale::English, QLocale::UnitedStates};
    RemoteConfiguration m_config;
    CScriptedPrompter m_prompter;
    // The fixture owns the dialog, so the reference Open returns stays valid until the next Open
    // or the end of the test.
    std::unique_ptr<CPatientInfoDlg> m_dialog;
};

// This file is quoted, ends its lines with CRLF and has a Number header column. kWithoutNumbers is
// unquoted, LF-ended and has two header columns, although its rows carry a third value.
constexpr char kWithNumbers[] = "\"Species\"\t\"Breed\"\t\"Number\"\r\n\"Canine\"\t\"Unknown\"\t\"1000\"\r\n"
                                "\"Feline\"\t\"Unknown\"\t\"2000\"\r\n\"Feline\"\t\"Siamese\"\t\"2001\"\r\n";
constexpr char kWithoutNumbers[] = "Species\tBreed\nCanine\tUnknown\t1000\nFeline\tSiamese\t2001\n";

TEST_F(PatientInfoDlgTest, TheControlsShowTheRecordAndTheNumberListOnlyWithItsColumn)
{
    for (const char* file : {kWithNumbers, kWithoutNumbers}) {
        PatientDialogMembers record;
        record.name = "Rex";
        record.species = "Feline";
        record.breed = "Siamese";
        record.weightUnit = "g";
        record.birthDate = COleDate::FromDate(2020, 3, 4);
        CPatientInfoDlg& dialog = Open(file, record);
        EXPECT_EQ(dialog.windowTitle(), "Patient Information");
        EXPECT_EQ(Control<QLineEdit>("1160")->text(), "Rex");
        EXPECT_EQ(Control<QComboBox>("1035")->currentText(), "Feline");
        EXPECT_EQ(Control<QComboBox>("1083")->currentText(), "Siamese");
        // The number list is visible only for the file whose header has the Number column.
        EXPECT_EQ(Control<QComboBox>("1000")->isVisible(), file == kWithNumbers);
        EXPECT_EQ(Control<QComboBox>("1085")->currentText(), "Unknown");
        EXPECT_EQ(Control<QComboBox>("1036")->currentText(), "g");
        // The en-US locale's short date has month first and no leading zeros.
        EXPECT_EQ(Control<CDateTimeEditCtrl>("1350")->GetWindowText(), "3/4/2020");
        // The age at kNow is six whole years and nine whole months; the remaining days are
        // dropped.
        EXPECT_EQ(Control<QLineEdit>("1033")->text(), "6");
        EXPECT_EQ(Control<QLineEdit>("1034")->text(), "9");
        // The record has a birth date, so radio 3940 starts checked and the age edit is read-only.
        // The next test clicks 3970, which disables the date control.
        EXPECT_TRUE(Control<QRadioButton>("3940")->isChecked());
        EXPECT_TRUE(Control<QLineEdit>("1033")->isReadOnly());
        // These caps sit on the edits themselves, so Qt drops extra keys before any check of the
        // text runs.
        EXPECT_EQ(Control<QLineEdit>("1160")->maxLength(), 39);
        EXPECT_EQ(Control<QLineEdit>("1031")->maxLength(), 19);
        // Opening the breed list counts as looking at the breed.
        EXPECT_FALSE(dialog.Form().members.breedTouched);
        Control<QComboBox>("1083")->showPopup();
        EXPECT_TRUE(dialog.Form().members.breedTouched);
        // The popup is closed again before the next case replaces the dialog.
        Control<QComboBox>("1083")->hidePopup();
    }
}

TEST_F(PatientInfoDlgTest, ARefusedNameShowsItsBoxAndTheEditGetsTheOldNameBack)
{
    PatientDialogMembers record;
    record.name = "Rex";
    Open(kWithNumbers, record);
    // M, Ma and Max pass the check. Max! is refused, which raises exactly one box and puts back
    // the last accepted text.
    Type("1160", QStringLiteral("Max!"));
    const std::vector<CScriptedPrompter::Prompt> prompts = m_prompter.Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text,
              "Please enter only alphabetic letters, numbers, spaces, hyphens and underscores for the Patient Name");
    EXPECT_EQ(prompts[0].caption, "Invalid Patient Name");
    EXPECT_EQ(prompts[0].type, kMbOk | kMbIconWarning);
    // "Max" was accepted letter by letter before the "!".
    EXPECT_EQ(Control<QLineEdit>("1160")->text(), "Max");
}

TEST_F(PatientInfoDlgTest, AgeModeTakesTheAgeAndOkHandsBackTheNormalisedRecord)
{
    CPatientInfoDlg& dialog = Open(kWithNumbers);
    // The species is chosen first so that the breed list holds Siamese, which kWithNumbers lists
    // only under Feline.
    Choose("1035", QStringLiteral("Feline"));
    Choose("1083", QStringLiteral("Siamese"));
    // Age mode disables the date control; from then on the age edits drive the birth date.
    Control<QRadioButton>("3970")->click();
    EXPECT_FALSE(Control<CDateTimeEditCtrl>("1350")->isEnabled());
    Type("1033", QStringLiteral("3"));
    // Months are capped at 18 as they are typed, so 25 becomes 18.
    Type("1034", QStringLiteral("25"));
    EXPECT_EQ(Control<QLineEdit>("1034")->text(), "18");
    // A weight may start with a point; OK files it with a leading zero, as 0.5.
    Type("1040", QStringLiteral(".5"));
    Choose("1036", QStringLiteral("oz"));
    // accept runs OK's checks and copies the controls into the form's members.
    dialog.accept();

    const PatientDialogMembers& filed = dialog.Form().members;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(filed.species, "Feline");
    EXPECT_EQ(filed.breed, "Siamese");
    // The number comes from the species file row that matches Feline and Siamese.
    EXPECT_EQ(filed.breedNumber, "2001");
    // The breed was chosen from its own list, which sets breedTouched.
    EXPECT_TRUE(filed.breedTouched);
    // The age becomes days back from kNow at 365 a year and 30 a month: 3*365 + 18*30 = 1095 + 540
    // = 1635 days.
    EXPECT_EQ(filed.birthDate, kNow.AddDays(-(3 * 365 + 18 * 30)));
    // The date control is rewritten from the stored date in the locale's short form.
    EXPECT_EQ(Control<CDateTimeEditCtrl>("1350")->GetWindowText().toStdString(),
              filed.birthDate.Format("%-m/%-d/%Y"));
    EXPECT_EQ(filed.weight, "0.5");
    EXPECT_EQ(filed.weightUnit, "oz");
}

TEST_F(PatientInfoDlgTest, ABirthDateWithATwoDigitYearIsTakenNeverInTheFuture)
{
    struct Case {
        const char* typed;
        int year;  // as the vet means it, seen on the dialog's today
    };
    // The cases are built from the dialog's clock rather than the system clock, so they hold for
    // whatever year kNow names.
    const int thisYear = ToQDate(kNow).year();
    const int shortYear = thisYear % 100;
    // past is seven years back, written as two digits. ahead is next year's two digits, which
    // would lie in the future, so it must be read as a century earlier.
    const std::string past = "3/5/" + std::to_string(shortYear - 7);
    const std::string ahead = "12/31/" + std::to_string(shortYear + 1);
    for (const Case& c : {Case{past.c_str(), thisYear - 7}, Case{ahead.c_str(), thisYear + 1 - 100}}) {
        SCOPED_TRACE(c.typed);
        PatientDialogMembers record;
        record.birthDate = COleDate::FromDate(2020, 1, 2);
        CPatientInfoDlg& dialog = Open(kWithNumbers, record);
        // The edit inside the date control is typed into directly, as a user would type in it.
        QLineEdit* edit = Control<CDateTimeEditCtrl>("1350")->EditCtrl();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        dialog.accept();
        EXPECT_EQ(ToQDate(dialog.Form().members.birthDate).year(), c.year);
        // birthDateText is MM/DD/YYYY, so from index 6 it holds the four-digit year.
        EXPECT_EQ(dialog.Form().members.birthDateText.substr(6), std::to_string(c.year));
    }
}

// OK with a text that names no date keeps the dialog open with its box; the
// text mended, OK takes it.
TEST_F(PatientInfoDlgTest, OkRefusesABirthDateThatIsNoWholeDate)
{
    m_locale = QLocale::c();  // the field reads "d M yyyy"
    PatientDialogMembers record;
    record.birthDate = COleDate::FromDate(2019, 5, 5);
    CPatientInfoDlg& dialog = Open(kWithNumbers, record);
    QLineEdit* edit = Control<CDateTimeEditCtrl>("1350")->EditCtrl();
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } steps[] = {{"29 2 2025", nullptr}, {"29 2 2024", "02/29/2024"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        // Prompts are counted before each step, so each step checks only the boxes it raised
        // itself.
        const std::size_t boxes = m_prompter.Prompts().size();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(step.typed));
        dialog.accept();
        const std::vector<CScriptedPrompter::Prompt> prompts = m_prompter.Prompts();
        ASSERT_EQ(prompts.size(), boxes + (step.stored == nullptr ? 1 : 0));
        // A refused OK leaves the dialog shown, while an accepted one hides it.
        EXPECT_EQ(dialog.isVisible(), step.stored == nullptr);
        if (step.stored == nullptr) {
            EXPECT_EQ(prompts.back().caption, "Invalid Birth Date");
            // The refused text stays in the field for the user to mend.
            EXPECT_EQ(edit->text().toStdString(), step.typed);
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.Form().members.birthDateText, step.stored);
        }
    }
}

// A bad birth date left for another field is told at once; left for
// Cancel, which keeps nothing, it asks nothing.
TEST_F(PatientInfoDlgTest, LeavingABadBirthDateForCancelAsksNothing)
{
    m_locale = QLocale::c();  // the field reads "d M yyyy"
    PatientDialogMembers record;
    record.birthDate = COleDate::FromDate(2019, 5, 5);
    CPatientInfoDlg& dialog = Open(kWithNumbers, record);
    // The dialog is made the active window so that setFocus takes effect offscreen and focus
    // changes reach the dialog.
    QApplication::setActiveWindow(&dialog);
    QLineEdit* edit = Control<CDateTimeEditCtrl>("1350")->EditCtrl();
    // Focus leaves the date field for these two targets in turn: the name edit and the Cancel
    // button.
    QWidget* const nextFields[] = {Control<QLineEdit>("1160"), dialog.findChild<QWidget*>(QStringLiteral("IDCANCEL"))};
    for (QWidget* next : nextFields) {
        ASSERT_NE(next, nullptr);
        SCOPED_TRACE(next->objectName().toStdString());
        const std::size_t boxes = m_prompter.Prompts().size();
        // Focus goes back to the date field before each round, so that leaving it again is a fresh
        // leave.
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("29 2 2025"));
        next->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), next);
        // The check runs once the focus has moved, from the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const bool cancel = next->objectName() == QStringLiteral("IDCANCEL");
        // Moving to Cancel raises no box, and moving to the name edit raises exactly one.
        ASSERT_EQ(m_prompter.Prompts().size(), boxes + (cancel ? 0 : 1));
        if (!cancel) {
            EXPECT_EQ(m_prompter.Prompts().back().caption, "Invalid Birth Date");
        }
    }
}

TEST_F(PatientInfoDlgTest, RecentEntriesShowNoChoiceUntilOneIsMade)
{
    // Each entry is a line of fields separated by pipes. recentPointer marks the slot written most
    // recently.
    m_config.recent[0] = "Rex|Ann|Kay|Canine||Unknown|Male|03/04/2020|12|kgs";
    m_config.recent[1] = "Tom|Bo|Lee|Feline||Siamese|Female|01/02/2019|4|kgs";
    m_config.recentPointer = 1;  // Tom is the newest
    PatientDialogMembers record;  // a new patient's, none of the two
    // The name matches neither entry, so the list must not preselect either of them.
    record.name = "20261209";
    Open(kWithNumbers, record);
    QComboBox* recent = Control<QComboBox>("1351");
    ASSERT_EQ(recent->count(), 2);
    // The list holds two entries but shows no choice: the index is -1 and the text is empty.
    EXPECT_EQ(recent->currentIndex(), -1);
    EXPECT_TRUE(recent->currentText().isEmpty());
    EXPECT_EQ(Control<QLineEdit>("1160")->text().toStdString(), record.name);

    // Choosing an entry refills the controls from its fields, and its first field goes into the
    // edit that showed the record's name.
    Choose("1351", QString::fromStdString(m_config.recent[0]));
    EXPECT_EQ(recent->currentText().toStdString(), m_config.recent[0]);
    EXPECT_EQ(Control<QLineEdit>("1160")->text(), "Rex");
}

}  // namespace
