// The patient record in the view: the dialog's outcome filed into the
// record, title and recent list; the new-patient command around a
// recording; AVImark before a new patient's dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app/SettingsNames.h"
#include "patient/PatientDates.h"
#include "app/MenuCommands.h"
#include "patient/qt/PatientInfoDlg.h"
#include "patient/qt/VetInfoDlg.h"
#include "platform/MemoryProfileStore.h"
#include "tests/view/qt/StripStream.h"
#include "tests/view/qt/ViewFixture.h"
#include "view/ViewLayout.h"
#include "view/qt/ColorStatic.h"

namespace {

// Tests how the view files a patient record: the outcome of the patient dialog, the new-patient
// command around a recording, a colour profile reloaded with a new patient, a patient record read
// from the IAVImark service, and the vet details. The fixture opens views with a fixed clock and
// settings held in memory. Every patient dialog is run by a scripted answer, and the fixture
// counts the runs and keeps the name the dialog showed. With the clock fixed, kToday is a known
// stamp, and a record with a blank name falls back to it for both name and ID.
const COleDate kNow = COleDate::FromDate(2026, 12, 9, 10, 0);
const std::string kToday = DateStamp(kNow);

class ViewPatient : public QuorinViewTest {
protected:
    void SetUp() override
    {
        QuorinViewTest::SetUp();
        // Points the app's settings at the in-memory keys, so whatever the view writes can be read
        // back through Store().
        m_app.SetRegistryKey(m_keys, kCompanyKey);
    }
    // A view whose patient dialogs run `answer` (true: OK).
    CQuorinView& OpenWith(std::function<bool(CPatientInfoDlg&)> answer, ViewServices services = {})
    {
        services.now = [] { return kNow; };
        // Runs OnInitDialog before the answer, so the form is filled from the record, and keeps
        // the shown name before the answer edits it.
        services.runPatientDialog = [this, answer](CPatientInfoDlg& dialog) {
            ++m_dialogs;
            dialog.OnInitDialog();
            m_shownName = dialog.Form().members.name;
            return answer(dialog);
        };
        return Open(800, 600, std::move(services));
    }
    std::shared_ptr<CMemoryProfileStore> Store() { return m_keys.Key(SettingsScope::User, kProgramKey); }
    std::string StoredRecent(int slot)
    {
        return Store()->GetProfileString(kSectionValues, kValueRecentPrefix + std::to_string(slot), "");
    }

    CMemorySettingsKeys m_keys;
    int m_dialogs = 0;
    std::string m_shownName;
};

// Types the name through the form's change handler and confirms, so the form's own trimming and
// defaults apply; it returns true, and the cancelled case negates that.
bool Name(CPatientInfoDlg& dialog, const char* name)
{
    (void)dialog.Form().OnNameChanged(NameField::patientName, name);
    dialog.Form().OnOk();
    return true;
}

TEST_F(ViewPatient, OkFilesTheRecordTitleAndRecentEntryAndCancelFilesNothing)
{
    struct Case {
        const char* what;
        std::function<bool(CPatientInfoDlg&)> answer;
        std::string name;
        std::string patientId;
        bool stored;
    };
    // A name of only spaces counts as none, so name and ID both become today's stamp. A cancel
    // keeps today's stamp as the name but stores no weight and leaves the recent list alone.
    const Case cases[] = {
        {"a name", [](CPatientInfoDlg& d) { return Name(d, "Rex"); }, "Rex", kToday, true},
        {"no name", [](CPatientInfoDlg& d) { return Name(d, "  "); }, kToday, kToday, true},
        {"cancelled", [](CPatientInfoDlg& d) { return !Name(d, "Rex"); }, kToday, kToday, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQuorinView& view = OpenWith(c.answer);
        // The pointer is taken before filing, so a change in it shows whether a recent entry was
        // added; in every case the stored slot must match the config's.
        const int32_t pointer = m_app.m_config.recentPointer;
        view.FilePatientInfo(false);
        view.UpdateTitle();
        EXPECT_EQ(view.m_patient.info.name, c.name);
        EXPECT_EQ(view.m_patient.info.patientId, c.patientId);
        EXPECT_EQ(view.Title(), "Patient ID: " + c.name + "  [ Disconnected ]");
        EXPECT_EQ(view.SingleBoxAt(kBoxPatient)->text().toStdString(), "Patient: " + c.name);
        EXPECT_EQ(view.m_patient.info.weight, c.stored ? "0" : "");
        EXPECT_EQ(m_app.m_config.recentPointer != pointer, c.stored);
        EXPECT_EQ(StoredRecent(m_app.m_config.recentPointer), m_app.m_config.recent[m_app.m_config.recentPointer]);
        EXPECT_FALSE(view.m_rec.startupPending);
        // Drops the view so the next case opens a fresh one with a fresh record.
        m_view.reset();
    }
}

TEST_F(ViewPatient, NewPatientAsksBeforeStoppingARecordingAndFilesANewRecord)
{
    // The answer comes after the closed episode is saved, as it does when
    // somebody types.
    CQuorinView* shown = nullptr;
    // shown stays null until Open returns, so any dialog run while opening does not wait; later
    // dialogs answer only once the closed episode is saved.
    CQuorinView& view = OpenWith([&shown](CPatientInfoDlg& d) {
        if (shown != nullptr) {
            EXPECT_TRUE(WaitForIdleRecorder(shown->Recorder()));
        }
        return Name(d, "Tom");
    });
    shown = &view;
    // A remote is connected and has said what it is.
    view.m_connection.live = 1;
    g_liveData.deviceKind = kDeviceTarvik;
    view.m_patient.info.name = "Rex";
    view.m_patient.info.weight = "12";
    view.m_patient.birthDate = COleDate::FromDate(2019, 6, 1);
    view.m_patient.nameEntered = true;
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));
    view.StartRecording();
    ASSERT_TRUE(view.IsRecording());
    const std::size_t before = m_prompter.Prompts().size();

    // A cancelled question must leave the recording, the record and the dialog count as they were.
    m_prompter.QueueAnswer(kIdCancel);
    view.OnNewPatient();
    ASSERT_EQ(m_prompter.Prompts().size(), before + 1);
    EXPECT_EQ(m_prompter.Prompts().back().text,
              "Specifying a new patient will stop the current recording.\n\nPress 'Cancel' to abort, 'OK' to proceed.");
    EXPECT_EQ(m_prompter.Prompts().back().caption, "New Patient");
    EXPECT_EQ(m_prompter.Prompts().back().type, kMbOkCancel | kMbIconWarning);
    EXPECT_TRUE(view.IsRecording());
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(view.m_patient.info.name, "Rex");

    // "Auto Save" as stored: the command reloads the settings, closes the
    // episode and starts the new patient's.
    ASSERT_TRUE(Store()->WriteProfileInt(kSectionValues, kValueAutoSave, 1));
    m_prompter.QueueAnswer(kIdOk);
    view.OnNewPatient();
    EXPECT_EQ(m_dialogs, 1);
    // The dialog showed today's stamp, not "Rex", so the new record started blank.
    EXPECT_EQ(m_shownName, kToday);
    EXPECT_EQ(view.m_patient.info.name, "Tom");
    EXPECT_EQ(view.m_patient.info.weight, "0");
    // The birth date falls back to the default record's, not the old patient's.
    EXPECT_EQ(view.m_patient.birthDate, COleDate::FromDate(2018, 1, 1));
    EXPECT_TRUE(view.m_patient.nameEntered);
    EXPECT_TRUE(view.IsRecording());
    EXPECT_EQ(m_prompter.Prompts().size(), before + 2);  // the two questions, no other box

    // Connecting ends the recording and its patient.
    view.OnFileConnect();
    EXPECT_FALSE(view.IsRecording());
    EXPECT_EQ(view.m_patient.info.name, kToday);
}

// A new patient reloads the stored settings; a stored "Sound Profile" of
// another colour scheme shows on the strips at once: the grid in its grid
// colour, the strip in its background, nothing left of the old grid.
TEST_F(ViewPatient, ANewPatientsColourProfileRecoloursTheStripGridAtOnce)
{
    // The dialog is never run here; its answer only has to exist.
    CQuorinView& view = ShowFourStrips(OpenWith([](CPatientInfoDlg&) { return false; }), m_app.m_config, true);
    ASSERT_TRUE(Store()->WriteProfileInt(kSectionValues, kValueGrid, 1));
    auto count = [&](COLORREF color) {
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const StripLayout strips = PlanStrips(view.width(), view.height(), view.Metrics(),
                                              view.Layout().bandHeight, view.Roles().stripCount);
        const LayoutRect& s = strips.strips[0];
        const QColor wanted = ToQColor(color);
        // The composition may round a channel by one.
        auto near = [&](QRgb p) {
            return std::abs(qRed(p) - wanted.red()) <= 1 && std::abs(qGreen(p) - wanted.green()) <= 1 &&
                   std::abs(qBlue(p) - wanted.blue()) <= 1;
        };
        int n = 0;
        // Scans only the first strip's rectangle, so controls and other strips do not add to the
        // counts.
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = s.left; x < s.right; ++x)
                n += near(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    const RemoteConfiguration before = m_app.m_config;
    ASSERT_GT(count(before.gridColor), 0);

    // Picks whichever of profiles 1 and 2 is not current: a current 2 gives 1, and anything else
    // gives 2.
    const int32_t other = before.soundProfile == 2 ? 1 : 2;
    ASSERT_TRUE(Store()->WriteProfileInt(kSectionValues, kValueSoundProfile, other));
    view.OnNewPatient();
    const RemoteConfiguration& after = m_app.m_config;
    ASSERT_EQ(after.soundProfile, other);
    ASSERT_NE(after.gridColor, before.gridColor);
    ASSERT_NE(after.backgroundColor, before.backgroundColor);
    Paint();
    // No pixel of the old grid colour may survive the repaint.
    EXPECT_EQ(count(before.gridColor), 0);
    const int grid = count(after.gridColor);
    const int background = count(after.backgroundColor);
    EXPECT_GT(grid, 0);
    // The background fills most of the strip, so it must outnumber the grid lines if it was
    // recoloured.
    EXPECT_GT(background, grid) << "the strip's background is the new one";
}

class FakeAVImark : public IAVImark {
public:
    explicit FakeAVImark(int result, bool throws = false) : m_result(result), m_throws(throws) {}
    // Fills the same feline record whatever the result code, so only the code decides whether the
    // view takes it up.
    int ReadCurrentPatient(CAVImarkData& data) override
    {
        if (m_throws)
            throw std::runtime_error("logged out");
        data.name = "Bella";
        data.species = "Feline";
        data.speciesCode = 1;
        data.birthDate = COleDate::FromDate(2015, 5, 5);
        return m_result;
    }

private:
    int m_result;
    bool m_throws;
};

TEST_F(ViewPatient, ANewPatientTakesAVImarksRecordAndAFailureIsToldButTheDialogStillRuns)
{
    struct Case {
        int result;
        bool throws;
        std::string shownName;
        std::size_t boxes;
    };
    // Result 0 shows the read name and marks the name as entered. Results 1 and 2 keep "Rex" with
    // no box. A throw keeps "Rex", raises exactly one error box, and the dialog still runs.
    for (const Case& c : {Case{0, false, "Bella", 0}, Case{1, false, "Rex", 0}, Case{2, false, "Rex", 0},
                          Case{0, true, "Rex", 1}}) {
        // Result plus 10 for a throw, so the four cases trace as 0, 1, 2 and 10.
        SCOPED_TRACE(c.result + (c.throws ? 10 : 0));
        FakeAVImark avimark(c.result, c.throws);
        ViewServices services;
        services.avimark = &avimark;
        // A prompter for each case, so the count of error boxes starts at zero each time.
        CScriptedPrompter prompter;
        services.prompter = &prompter;
        CQuorinView& view = OpenWith([](CPatientInfoDlg& d) { return d.Form().OnOk(), true; }, services);
        view.m_patient.info.name = "Rex";
        // Set after opening, so that only the explicit FilePatientInfo(true) asks the fake.
        m_app.m_config.autoAVImark = 1;
        view.FilePatientInfo(true);
        EXPECT_EQ(m_shownName, c.shownName);
        EXPECT_EQ(view.m_patient.nameEntered, c.result == 0 && !c.throws);
        const std::vector<CScriptedPrompter::Prompt> prompts = prompter.Prompts();
        const auto told = std::count_if(prompts.begin(), prompts.end(), [](const CScriptedPrompter::Prompt& p) {
            return p.caption == "AVImark Communication Error";
        });
        EXPECT_EQ(static_cast<std::size_t>(told), c.boxes);
        m_view.reset();
    }
}

TEST_F(ViewPatient, VetInformationIsStoredAtOnceWhenConfirmedAndCancelLeavesItAlone)
{
    const VetInfoStrings typed{"Kay Vets", "1 Main St", "Suite 2", "Austin", "TX", "78701", "555 0100", "desk@kay.example"};
    const char* const names[] = {kValueClinic, kValueAddress1, kValueAddress2, kValueCity,
                                 kValueState,  kValueZip,      kValuePhone,    kValueEmail};
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        ViewServices services;
        VetInfoStrings shown;
        // Captures what the dialog was given before overwriting it with the typed strings; the
        // result then decides whether those reach the config.
        services.runVetInfoDialog = [&](CVetInfoDlg& dialog) {
            shown = dialog.Strings();
            dialog.Strings() = typed;
            return ok;
        };
        CQuorinView& view = Open(800, 600, std::move(services));
        m_app.m_config.clinic = "Old Clinic";
        m_app.m_config.email = "old@example";
        // A confirmed dialog must add store writes, and a cancelled one none.
        const std::size_t writes = Store()->WriteCount();
        view.OnCommand(menu::kVetInformation);
        EXPECT_EQ(shown[kVetClinic], "Old Clinic");
        EXPECT_EQ(shown[kVetEmail], "old@example");
        EXPECT_EQ(ReadVetInfo(m_app.m_config), ok ? typed : shown);
        EXPECT_EQ(Store()->WriteCount() > writes, ok);
        for (int i = 0; i < kVetInfoCount; ++i)
            EXPECT_EQ(Store()->GetProfileString(kSectionValues, names[i], "-"), ok ? typed[i] : "-") << names[i];
        m_view.reset();
    }
}

}  // namespace
