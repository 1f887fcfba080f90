/*
 * Drives the patient dialog. Initialise copies the members into PatientControls, loads the species
 * file and the recent list, and each user action updates the controls and, for most actions, the
 * members. Many actions clear m_recentApplied once the user changes something. ReadControls copies
 * the control values back into the members on OK and after a refused weight or name edit. The
 * birth date comes either from the date field, where OnDateChanged records whether the typed text
 * was refused and OnDateLeft and OnOk report that, or, in age mode, from the years and months.
 * Choosing a recent entry rewrites the members and runs Initialise again.
 */
#include "patient/PatientForm.h"

#include <algorithm>
#include <utility>

#include "app/ValueHelpers.h"
#include "patient/PatientDates.h"
#include "patient/PatientInfo.h"

namespace {

// Gives the position of the first exact match, or -1 when there is none.
int IndexOf(const std::vector<std::string>& items, const std::string& text)
{
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// Rejects negative indices, including the -1 that means nothing is selected.
bool InRange(const std::vector<std::string>& items, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

std::string ItemOrEmpty(const std::vector<std::string>& items, int index)
{
    return InRange(items, index) ? items[static_cast<std::size_t>(index)] : std::string();
}

// Copies field by field through the pointer lists that RecentEntryFields gives for each type,
// matched by position. The loop runs over the target's count and reads the source at the same
// index, so the two lists must share their order and length.
template <class From, class To>
void CopyEntryFields(From& from, To& to)
{
    const auto source = RecentEntryFields(from);
    const auto target = RecentEntryFields(to);
    for (std::size_t i = 0; i < target.size(); ++i)
        *target[i] = *source[i];
}

// A recent entry's fields, from the members and back.
CPatientInfo EntryOf(const PatientDialogMembers& m)
{
    CPatientInfo info;
    CopyEntryFields(m, info);
    return info;
}

void TakeEntry(const CPatientInfo& info, PatientDialogMembers& m)
{
    CopyEntryFields(info, m);
}

}  // namespace

CPatientForm::CPatientForm(std::function<COleDate()> now, ProgramFolders folders, const RemoteConfiguration& config)
    : m_now(std::move(now)), m_folders(std::move(folders)), m_config(config)
{
}

void CPatientForm::Initialise()
{
    PatientControls& c = m_controls;
    c.ageMode = false;
    c.name = members.name;
    c.clientFirstName = members.clientFirstName;
    c.clientLastName = members.clientLastName;
    c.weight = members.weight;
    m_speciesList = CSpeciesList::ReadFolders(m_folders);
    c.numbersShown = m_speciesList.HasNumbers();
    // Initialise runs again after a recent entry is applied; without these clears, FillSpecies
    // would append every species a second time.
    c.species.clear();
    c.speciesSel = -1;
    c.breeds.clear();
    c.numbers.clear();
    c.breedText.clear();
    c.numberText.clear();

    c.sexes.assign(kSexes.begin(), kSexes.end());
    c.sexSel = -1;
    // With too many species the lists stay empty and sexSel stays -1. The date, the unit and the
    // recent list are then not set either.
    m_stoppedEarly = m_speciesList.TooManySpecies();
    if (m_stoppedEarly)
        return;

    FillSpecies();

    // A sex that is not in the list is appended and selected so that it survives OK. An empty sex
    // selects "Unknown" when the list has it, and otherwise stays -1.
    c.sexSel = IndexOf(c.sexes, members.sex);
    if (c.sexSel < 0 && !members.sex.empty()) {
        c.sexes.push_back(members.sex);
        c.sexSel = static_cast<int>(c.sexes.size()) - 1;
    } else if (c.sexSel < 0) {
        c.sexSel = IndexOf(c.sexes, "Unknown");
    }

    const COleDate now = m_now();
    // This is the same span that ReadTypedBirthDate enforces for typed dates.
    c.dateMinimum = now.AddDays(-kBirthDateRangeDays);
    c.dateMaximum = now;
    // SetDate raises dateRevision so the window writes this date, and clears any earlier refusal.
    SetDate(members.birthDate);
    ShowAge();
    // The text is rewritten in the printed form from the date just shown.
    members.birthDateText = FormatBirthDateText(members.birthDate);

    // unitSel stays -1 when the member's unit is not one of kWeightUnits.
    c.unitSel = IndexOf(std::vector<std::string>(kWeightUnits.begin(), kWeightUnits.end()), members.weightUnit);
    // OnNameChanged indexes this array by NameField's value, so this order has to follow that
    // enum.
    m_lastAccepted = {c.name, c.clientFirstName, c.clientLastName};
    members.birthDateTouched = false;
    members.breedTouched = false;

    // The record is taken only on the first call, with the weight forced to "0", so applying a
    // recent entry later never changes it; AddRecentEntry skips an entry equal to it.
    if (!m_initialised) {
        m_initialised = true;
        CPatientInfo entry = EntryOf(members);
        entry.weight = "0";
        m_initialRecord = FormatRecentEntry(entry);
    }
    // After a recent entry was applied, the list and its records are kept, so the recentSel set by
    // OnRecentSelected still points at the chosen entry.
    if (!m_recentApplied) {
        m_recentRecords = RecentEntriesNewestFirst(m_config);
        c.recent.clear();
        for (const std::string& record : m_recentRecords)
            c.recent.push_back(ShownRecentEntry(record));
        c.recentSel = -1;
    }
}

void CPatientForm::FillSpecies()
{
    // A species not in the file is added with its breed. An empty species falls back to "Canine"
    // when the file has it; otherwise nothing is selected and FillBreeds leaves both lists empty.
    int selected = m_speciesList.Find(members.species);
    if (selected < 0 && !members.species.empty()) {
        selected = m_speciesList.AddOwnSpecies(members.species, members.breed);
    } else if (selected < 0) {
        selected = m_speciesList.Find("Canine");
        if (selected >= 0)
            members.species = "Canine";
    }
    for (const SpeciesBreeds& species : m_speciesList.Species())
        m_controls.species.push_back(species.name);
    m_controls.speciesSel = selected;
    FillBreeds(selected);
    // This must follow FillBreeds, because SelectBreed searches the list just filled.
    SelectBreed();
}

void CPatientForm::FillBreeds(int species)
{
    m_controls.breeds.clear();
    m_controls.numbers.clear();
    // Any index outside the list, including -1, leaves both lists empty.
    if (species < 0 || static_cast<std::size_t>(species) >= m_speciesList.Species().size())
        return;
    const SpeciesBreeds& chosen = m_speciesList.Species()[static_cast<std::size_t>(species)];
    // Breeds and numbers are copied from the same species, so one position names a breed and its
    // number; TakeBreedAt relies on this.
    m_controls.breeds = chosen.breeds;
    m_controls.numbers = chosen.numbers;
}

void CPatientForm::SelectBreed()
{
    PatientControls& c = m_controls;
    int position = IndexOf(c.breeds, members.breed);
    // A breed not in the list is appended to the breeds only, so when the numbers held one entry
    // per breed, its position has no number and the number text comes out empty.
    if (position < 0 && !members.breed.empty()) {
        c.breeds.push_back(members.breed);
        position = static_cast<int>(c.breeds.size()) - 1;
    } else if (position < 0) {
        position = IndexOf(c.breeds, "Unknown");
        if (position >= 0)
            members.breed = "Unknown";
    }
    c.breedText = ItemOrEmpty(c.breeds, position);
    c.numberText = ItemOrEmpty(c.numbers, position);
    members.breedNumber = c.numberText;
}

void CPatientForm::ShowAge()
{
    // An invalid birth date leaves both age boxes empty.
    const std::optional<PatientAge> age = AgeFromBirthDate(members.birthDate, m_now());
    m_controls.years = age ? std::to_string(age->years) : std::string();
    m_controls.months = age ? std::to_string(age->months) : std::string();
}

void CPatientForm::SetDate(const COleDate& date)
{
    m_controls.date = date;
    ++m_controls.dateRevision;
    // The field now shows a date the form set, so no refusal is pending.
    m_dateRefused = false;
}

void CPatientForm::OnRecentSelected(int index)
{
    if (!InRange(m_recentRecords, index))
        return;
    CPatientInfo entry = EntryOf(members);
    // ApplyRecentEntry overwrites these copies; if the record does not parse, the members stay
    // untouched.
    COleDate birthDate = members.birthDate;
    if (!ApplyRecentEntry(m_recentRecords[static_cast<std::size_t>(index)], entry, birthDate))
        return;
    TakeEntry(entry, members);
    members.birthDate = birthDate;
    // The flag is set before Initialise so that it keeps the recent list and this selection.
    m_recentApplied = true;
    m_controls.recentSel = index;
    Initialise();
}

void CPatientForm::OnSpeciesSelected(int index)
{
    PatientControls& c = m_controls;
    if (!InRange(c.species, index))
        return;
    c.speciesSel = index;
    FillBreeds(index);
    // A new species selects its first breed, or an empty breed when it has none.
    c.breedText = ItemOrEmpty(c.breeds, 0);
    c.numberText = ItemOrEmpty(c.numbers, 0);
    members.species = c.species[static_cast<std::size_t>(index)];
    members.breed = c.breedText;
    members.breedNumber = c.numberText;
    m_recentApplied = false;
}

void CPatientForm::TakeBreedAt(int position)
{
    PatientControls& c = m_controls;
    c.breedText = ItemOrEmpty(c.breeds, position);
    c.numberText = ItemOrEmpty(c.numbers, position);
    members.breed = c.breedText;
    members.breedNumber = c.numberText;
    // The species is stored again from the list's selection, so the breed and the species agree.
    if (InRange(c.species, c.speciesSel))
        members.species = c.species[static_cast<std::size_t>(c.speciesSel)];
    m_recentApplied = false;
}

void CPatientForm::OnBreedSelected(int index)
{
    if (!InRange(m_controls.breeds, index))
        return;
    TakeBreedAt(index);
    // Only a choice from the breed list marks the breed as touched; OnNumberSelected does not.
    members.breedTouched = true;
}

void CPatientForm::OnBreedListOpened()
{
    members.breedTouched = true;
    m_recentApplied = false;
}

void CPatientForm::OnBreedTextEdited(const std::string& text)
{
    // Only the control changes here; the members take this text when ReadControls runs.
    m_controls.breedText = text;
}

void CPatientForm::OnNumberSelected(int index)
{
    if (InRange(m_controls.numbers, index))
        TakeBreedAt(index);
}

void CPatientForm::OnNumberTextEdited(const std::string& text)
{
    m_controls.numberText = text;
}

void CPatientForm::OnSexSelected(int index)
{
    if (!InRange(m_controls.sexes, index))
        return;
    m_controls.sexSel = index;
    members.sex = m_controls.sexes[static_cast<std::size_t>(index)];
    m_recentApplied = false;
}

void CPatientForm::OnUnitSelected(int index)
{
    // This checks against kWeightUnits itself, since the control holds no copy of the units.
    if (index < 0 || static_cast<std::size_t>(index) >= kWeightUnits.size())
        return;
    m_controls.unitSel = index;
    members.weightUnit = kWeightUnits[static_cast<std::size_t>(index)];
}

void CPatientForm::OnBirthDateMode()
{
    m_controls.ageMode = false;
    members.birthDateTouched = true;
}

void CPatientForm::OnAgeMode()
{
    m_controls.ageMode = true;
    members.birthDateTouched = true;
    m_recentApplied = false;
}

void CPatientForm::OnDateChanged(const std::string& text, std::optional<COleDate> reading)
{
    members.birthDateTouched = true;
    // Refused text leaves the members with an invalid date, never the previous one. SetDate is not
    // called, so dateRevision stays the same and the window does not write over the user's typing.
    const TypedBirthDate typed = ReadTypedBirthDate(text, reading, m_now());
    m_dateRefused = typed.refused;
    // A new text may warn again when the field is left.
    m_dateRefusalShown = false;
    members.birthDate = typed.date;
    members.birthDateText = FormatBirthDateText(typed.date);
    m_controls.date = typed.date;
    ShowAge();
}

std::optional<WarningText> CPatientForm::OnDateLeft()
{
    // A refused text warns once; leaving the field again with the same text says nothing.
    if (m_dateRefused) {
        if (m_dateRefusalShown)
            return std::nullopt;
        m_dateRefusalShown = true;
        return InvalidBirthDateWarning();
    }
    // A date typed in another form, or with two year digits, is written
    // back as the field writes it: the field shows the date stored.
    if (members.birthDate.IsValid() && !m_controls.ageMode)
        SetDate(members.birthDate);
    return std::nullopt;
}

void CPatientForm::OnYearsChanged(const std::string& text)
{
    m_controls.years = text;
    AgeChanged(AgeEdit::years);
}

void CPatientForm::OnMonthsChanged(const std::string& text)
{
    m_controls.months = text;
    AgeChanged(AgeEdit::months);
}

void CPatientForm::AgeChanged(AgeEdit changed)
{
    members.birthDateTouched = true;
    // The age boxes still count as touched in birth-date mode, but only age mode derives a date
    // from them.
    if (!m_controls.ageMode)
        return;
    const AgeInput age = ReadAge(m_controls.years, m_controls.months, changed);
    if (age.capped) {
        // When ReadAge caps the value, only the box that was edited is rewritten to its maximum.
        if (changed == AgeEdit::years)
            m_controls.years = std::to_string(kMaxAgeYears);
        else
            m_controls.months = std::to_string(kMaxAgeMonths);
    }
    // For example, 2 years and 3 months set the date 820 days before now; SetDate then shows it
    // and clears any refusal.
    members.birthDate = BirthDateFromAge(age.years, age.months, m_now());
    SetDate(members.birthDate);
    members.birthDateText = FormatBirthDateText(members.birthDate);
}

void CPatientForm::OnWeightChanged(const std::string& text)
{
    m_controls.weight = text;
    m_recentApplied = false;
    const WeightCheck check = CheckWeight(text, members.weight);
    if (!check.refused)
        return;
    // Restores the text from CheckWeight; ReadControls then copies every control into the members,
    // not just the weight.
    m_controls.weight = check.text;
    ReadControls();
}

std::string* CPatientForm::NameControl(NameField field)
{
    switch (field) {
    case NameField::clientFirstName: return &m_controls.clientFirstName;
    case NameField::clientLastName: return &m_controls.clientLastName;
    // The patient name, and any value not listed here, uses the name control.
    case NameField::patientName: break;
    }
    return &m_controls.name;
}

std::optional<WarningText> CPatientForm::OnNameChanged(NameField field, const std::string& text)
{
    std::string& control = *NameControl(field);
    std::string& lastAccepted = m_lastAccepted[static_cast<std::size_t>(field)];
    control = text;
    const NameCheck check = CheckName(text, lastAccepted);
    if (!check.refused) {
        // The text that was accepted becomes the fallback for the next refused edit.
        lastAccepted = check.text;
        m_recentApplied = false;
        return std::nullopt;
    }
    control = check.text;
    ReadControls();
    return InvalidNameWarning(field);
}

void CPatientForm::ReadControls()
{
    const PatientControls& c = m_controls;
    // Names are stored without their surrounding spaces; the controls keep them.
    members.name = std::string(TrimSpaces(c.name));
    members.clientFirstName = std::string(TrimSpaces(c.clientFirstName));
    members.clientLastName = std::string(TrimSpaces(c.clientLastName));
    members.weight = c.weight;
    // A list with nothing chosen (more than 24 species filled none) keeps
    // the member: an empty species would make the patient "Other".
    if (InRange(c.species, c.speciesSel))
        members.species = c.species[static_cast<std::size_t>(c.speciesSel)];
    // When the species lists were never filled, the breed controls are empty, so the members keep
    // their breed.
    if (!m_stoppedEarly) {
        members.breed = c.breedText;
        members.breedNumber = c.numberText;
    }
    if (InRange(c.sexes, c.sexSel))
        members.sex = c.sexes[static_cast<std::size_t>(c.sexSel)];
    // An unchosen or out-of-range unit keeps the member's unit.
    if (c.unitSel >= 0 && static_cast<std::size_t>(c.unitSel) < kWeightUnits.size())
        members.weightUnit = kWeightUnits[static_cast<std::size_t>(c.unitSel)];
}

std::optional<WarningText> CPatientForm::OnOk()
{
    // In age mode the date field is not in use; its text is judged again
    // if the user goes back to it.
    if (m_dateRefused && !m_controls.ageMode) {
        m_dateRefusalShown = true;
        return InvalidBirthDateWarning();
    }
    // The weight is normalised only after ReadControls has copied the control's text.
    ReadControls();
    members.weight = NormaliseWeight(members.weight);
    return std::nullopt;
}
