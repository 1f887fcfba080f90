/*
 * Builds patient IDs and shown names, resets a record for a new patient, and keeps the
 * recent-patient list in the configuration. A recent entry joins the fields that RecentEntryFields
 * lists with '|', escaping '|' and '\' with a backslash. ParseRecentEntry splits an entry back and
 * accepts it only when the field count matches. config.recent is a ring: AddRecentEntry writes to
 * the slot after recentPointer and moves the pointer there, and RecentEntriesNewestFirst walks
 * backwards from the pointer.
 */
#include "patient/PatientInfo.h"

#include <algorithm>
#include <array>

#include "app/NorqEventLogger.h"
#include "patient/PatientDates.h"

namespace {

constexpr char kSeparator = '|';
constexpr char kEscape = '\\';

} // namespace

std::string PatientIdFor(const std::string& name, const COleDate& now)
{
    return name.empty() ? DateStamp(now) : name;
}

const std::string& PatientShownName(const CPatientInfo& info)
{
    return info.name.empty() ? info.patientId : info.name;
}

void ResetForNewPatient(PatientData& patient, const COleDate& now)
{
    CPatientInfo& info = patient.info;
    // The name and the patient ID both become today's stamp.
    info.name = DateStamp(now);
    info.patientId = info.name;
    info.weight.clear();
    info.weightUnit.clear();
    info.birthDateText.clear();
    info.breed.clear();
    info.sex.clear();
    info.clientFirstName.clear();
    info.clientLastName.clear();
    // The birth date moves to 1 January of the year before its own year; an invalid date stays
    // invalid.
    patient.birthDate = NewPatientBirthDate(patient.birthDate);
}

std::string FormatRecentEntry(const CPatientInfo& info)
{
    // A separator or backslash typed into a field is escaped, so that every
    // field reads back as typed.
    const auto fields = RecentEntryFields(info);
    std::string entry;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            entry += kSeparator;
        for (const char c : *fields[i]) {
            // For example, the fields "a|b" and "c" give the entry "a\|b|c".
            if (c == kSeparator || c == kEscape)
                entry += kEscape;
            entry += c;
        }
    }
    return entry;
}

std::optional<std::vector<std::string>> ParseRecentEntry(const std::string& entry)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == kSeparator) {
            fields.emplace_back();
        } else if (c == kEscape && i + 1 < entry.size() && (entry[i + 1] == kSeparator || entry[i + 1] == kEscape)) {
            fields.back() += entry[++i];
        } else {
            // An entry of an older version keeps any other backslash.
            fields.back() += c;
        }
    }
    CPatientInfo probe;
    // The field count is taken from a default record, because RecentEntryFields needs an object to
    // list.
    if (fields.size() != RecentEntryFields(probe).size())
        return std::nullopt;
    return fields;
}

std::string ShownRecentEntry(const std::string& entry)
{
    const auto fields = ParseRecentEntry(entry);
    if (!fields)
        return entry;
    std::string shown;
    for (std::size_t i = 0; i < fields->size(); ++i)
        shown += (i > 0 ? std::string(1, kSeparator) : std::string()) + (*fields)[i];
    return shown;
}

bool ApplyRecentEntry(const std::string& entry, CPatientInfo& info, COleDate& birthDate)
{
    const auto parsed = ParseRecentEntry(entry);
    if (!parsed)
        return false;
    const auto fields = RecentEntryFields(info);
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = (*parsed)[i];
    // The birth date comes from the entry's text and is invalid when that text does not parse.
    birthDate = ParseBirthDateText(info.birthDateText);
    return true;
}

std::vector<std::string> RecentEntriesNewestFirst(const RemoteConfiguration& config)
{
    std::vector<std::string> entries;
    // A stored pointer outside the ring is clamped to it. The loop visits each slot once, stepping
    // down and wrapping from 0 to the last slot; empty slots are skipped without a log.
    int slot = std::clamp(LoadRelaxed(config.recentPointer), 0, kRecentCount - 1);
    for (int step = 0; step < kRecentCount; ++step) {
        const std::string& entry = config.recent[slot];
        if (!entry.empty() && ParseRecentEntry(entry))
            entries.push_back(entry);
        else if (!entry.empty())
            LogEventText("RecentEntriesNewestFirst",
                         "Recent" + std::to_string(slot) + " is no patient record and is left out of the list: " + entry);
        slot = slot == 0 ? kRecentCount - 1 : slot - 1;
    }
    return entries;
}

bool AddRecentEntry(RemoteConfiguration& config, const std::string& entry, const std::string& initialRecord)
{
    // An entry equal to the initial record, or already in any slot, is not added, so the ring
    // holds no duplicates.
    if (entry == initialRecord || std::find(std::begin(config.recent), std::end(config.recent), entry) != std::end(config.recent))
        return false;
    const int32_t pointer = LoadRelaxed(config.recentPointer);
    // A pointer at the last slot, or outside the ring, wraps the write to slot 0.
    const int32_t next = pointer >= 0 && pointer < kRecentCount - 1 ? pointer + 1 : 0;
    config.recent[next] = entry;
    StoreRelaxed(config.recentPointer, next);
    return true;
}
