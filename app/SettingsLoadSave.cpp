/*
 * Loads, saves, exports and imports the program's settings through the profile store that
 * SetRegistryKey opens, so it must be called first; with no store open, reads return their
 * defaults and writes report failure. LoadSettings walks the settings table, keeps each stored
 * value its entry accepts, puts the factory value (or, for a flag, 0 or 1) in place of any other
 * and logs it, then resets crossed alarm limits and copies the result into the working and
 * confirmed configurations. SaveSettings writes the save-written entries from the stored
 * configuration, while the recent list and clinic details have their own savers. RestoreSettings
 * reads and checks a whole file with PlanSettingsImport before it touches the key.
 */
#include <cerrno>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

#include "app/NorqEventLogger.h"
#include "app/QuorinAppCore.h"
#include "app/SettingsFileCheck.h"
#include "app/SettingsNames.h"
#include "app/SettingsTable.h"
#include "link/LiveData.h"
#include "platform/Privilege.h"
#include "platform/SettingsFile.h"

namespace {

// Index 3 gives "Recent3", the spelling the table uses for its recent-file entries.
std::string RecentName(int index)
{
    return kValueRecentPrefix + std::to_string(index);
}

// Only the root "HKCU", in any letter case, selects the user scope; any other root, empty or
// unknown ones included, selects the system scope.
SettingsScope ScopeOfRoot(const std::string& rootName)
{
    return ::strcasecmp(rootName.c_str(), "HKCU") == 0 ? SettingsScope::User : SettingsScope::System;
}

// The start-up save then overwrites what was stored, so the log keeps it.
void LogReplaced(const std::string& entry, const std::string& found, const std::string& allowed,
                 const std::string& used)
{
    LogEvent("CQuorinApp::LoadSettings", "%s held \"%s\", not %s; \"%s\" is used instead.", entry.c_str(),
             found.c_str(), allowed.c_str(), used.c_str());
}

} // namespace

// Creates only the last folder, owner-only (0700). A missing parent or any other mkdir error gives
// false, and so does an existing path that is not a directory.
bool MakeRecordFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    // EEXIST is also reported when a plain file holds the name, so the directory test below is
    // still needed.
    if (errno != EEXIST)
        return false;
    // The error_code overload makes is_directory return false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Keeps the keys object for BackupSettings and RestoreSettings and opens the program's own key in
// the user scope. With kCompanyKey as the company, the path built equals kProgramKey.
void CQuorinAppCore::SetRegistryKey(ISettingsKeys& keys, const std::string& company)
{
    m_settingsKeys = &keys;
    m_store = keys.OpenKey(SettingsScope::User, "Software\\" + company + "\\" + kProgramName, true);
}

uint32_t CQuorinAppCore::ReadInt(const char* section, const std::string& name, int32_t defaultValue) const
{
    // The default comes back cast to unsigned: a default of -1 is returned as 0xFFFFFFFF.
    if (!m_store)
        return static_cast<uint32_t>(defaultValue);
    return m_store->GetProfileInt(section, name, defaultValue);
}

std::string CQuorinAppCore::ReadString(const char* section, const std::string& name,
                                       const std::string& defaultValue) const
{
    if (!m_store)
        return defaultValue;
    return m_store->GetProfileString(section, name, defaultValue);
}

bool CQuorinAppCore::WriteInt(const char* section, const std::string& name, int32_t value)
{
    // False with no store, so callers that chain results with && see the failure.
    return m_store && m_store->WriteProfileInt(section, name, value);
}

bool CQuorinAppCore::WriteString(const char* section, const std::string& name, const std::string& value)
{
    return m_store && m_store->WriteProfileString(section, name, value);
}

void CQuorinAppCore::LoadSettings()
{
    RemoteConfiguration& s = m_storedConfig;
    RemoteConfiguration& f = m_factoryConfig;
    // Entries with neither an integer nor a text accessor (launcher values, the port map, the last
    // update check) are skipped and keep whatever the configuration already holds.
    for (const SettingEntry& e : SettingsTable()) {
        // Empty when no store is open or the value is absent; the factory value is then used
        // without a log entry.
        const std::optional<std::string> stored = m_store ? m_store->ReadValue(e.Path()) : std::nullopt;
        if (e.integer) {
            // The factory configuration supplies the fallback, which is never checked against the
            // entry's bounds.
            const int32_t factory = LoadRelaxed(*e.integer(f));
            int32_t value = factory;
            if (stored) {
                // Accepted means parsed, within bounds and, where the entry has one, in its list
                // of allowed values.
                if (const auto accepted = e.AcceptInt(*stored)) {
                    value = *accepted;
                } else if (const auto number = ParseProfileInt(*stored); number && e.type == SettingType::Flag) {
                    // Any other number is on.
                    value = *number != 0 ? 1 : 0;
                    // Only entries typed Flag take this path: a stored "5" becomes 1 and the
                    // change is logged.
                    LogReplaced(e.Shown(), *stored, e.AllowedText(), std::to_string(value));
                } else {
                    // Text that does not parse, or a number out of range for a non-flag entry,
                    // falls back to the factory value.
                    LogReplaced(e.Shown(), *stored, e.AllowedText(), std::to_string(factory));
                }
            }
            StoreRelaxed(*e.integer(s), value);
        } else if (e.text) {
            const std::string& factory = *e.text(f);
            std::string value = stored.value_or(factory);
            // Accept refuses a Path not starting with '/' and a badly formed Date; plain Text
            // always passes.
            if (stored && !e.Accept(*stored)) {
                LogReplaced(e.Shown(), *stored, e.AllowedText(), factory);
                value = factory;
            }
            *e.text(s) = value;
        }
    }
    // showResp2 is not in the table, so it follows the loaded showResp.
    StoreRelaxed(s.showResp2, LoadRelaxed(s.showResp));
    // The colours depend on the loaded sound profile, so this must come after the loop.
    s.SetColorsFromProfile(s.soundProfile);
    // Reads recordPath from the stored configuration, so it too must follow the loop.
    ChooseRecordFolder();

    // Limits the dialog would refuse are never in force: a High below its
    // Low would leave an alarm that can never be quiet, or never sound.
    for (int sp = 0; sp < kSpeciesCount; ++sp) {
        for (int p = 0; p < kAlarmParameterCount; ++p) {
            AlarmLimit& limit = s.alarmLimits[sp][p];
            // Apnea has only a High; equal High and Low are kept. High=40 with Low=60 would put
            // the factory pair for both in force.
            if (p == kParamApnea || LoadRelaxed(limit.high) >= LoadRelaxed(limit.low))
                continue;
            const AlarmLimit& factory = f.alarmLimits[sp][p];
            LogEvent("CQuorinApp::LoadSettings",
                     "[%s%s] High=%d is below Low=%d; the factory limits High=%d and Low=%d are used instead.",
                     kAlarmSpeciesPrefixes[sp], kAlarmParameterNames[p], static_cast<int>(LoadRelaxed(limit.high)),
                     static_cast<int>(LoadRelaxed(limit.low)), static_cast<int>(LoadRelaxed(factory.high)),
                     static_cast<int>(LoadRelaxed(factory.low)));
            StoreRelaxed(limit.high, LoadRelaxed(factory.high));
            StoreRelaxed(limit.low, LoadRelaxed(factory.low));
        }
    }

    // Both copies start equal to what was loaded; SaveSettings writes m_storedConfig, not these.
    m_config = m_storedConfig;
    m_confirmedConfig = m_config;
}

void CQuorinAppCore::ChooseRecordFolder()
{
    const std::string& path = m_storedConfig.recordPath;
    // An empty path, or one that cannot be made a directory, falls back to the episode folder
    // while recordPath keeps its stored text.
    if (path.empty())
        m_recordFolder = m_episodeFolder;
    else if (MakeRecordFolder(path))
        m_recordFolder = path;
    else
        m_recordFolder = m_episodeFolder;
}

namespace {

// Every value a save writes; Hospital and RecordPath only when set.
bool WriteSettings(IProfileStore& store, const RemoteConfiguration& config)
{
    // The accessors take the record to fill; saving only reads it.
    RemoteConfiguration& s = const_cast<RemoteConfiguration&>(config);
    // Each write comes before && ok, so every value is still attempted after a failure.
    bool ok = true;
    for (const SettingEntry& e : SettingsTable()) {
        if (e.writer != SettingWriter::Save)
            continue;
        if (e.integer) {
            int32_t value = LoadRelaxed(*e.integer(s));
            // A flag held as 5 in memory is written as "1".
            if (e.type == SettingType::Flag)
                value = value != 0 ? 1 : 0;
            ok = store.WriteValue(e.Path(), std::to_string(value)) && ok;
        } else if (e.text) {
            const std::string& value = *e.text(s);
            // An empty Hospital or RecordPath is not written, so whatever the store holds for it
            // stays.
            const bool onlyWhenSet = e.name == kValueHospital || e.name == kValueRecordPath;
            if (!onlyWhenSet || !value.empty())
                ok = store.WriteValue(e.Path(), value) && ok;
        }
    }
    return ok;
}

} // namespace

bool CQuorinAppCore::SaveSettings()
{
    if (!m_store)
        return false;
    // Flush is attempted even when a write failed; success needs both.
    const bool ok = WriteSettings(*m_store, m_storedConfig);
    return m_store->Flush() && ok;
}

bool CQuorinAppCore::SaveRecentList()
{
    // The recent list and its pointer are copied from the working configuration into the stored
    // one, then only these values are written.
    for (int i = 0; i < kRecentCount; ++i)
        m_storedConfig.recent[i] = m_config.recent[i];
    StoreRelaxed(m_storedConfig.recentPointer, LoadRelaxed(m_config.recentPointer));
    bool ok = true;
    for (int i = 0; i < kRecentCount; ++i)
        ok = WriteString(kSectionValues, RecentName(i), m_storedConfig.recent[i]) && ok;
    ok = WriteInt(kSectionValues, kValueRecentPointer, LoadRelaxed(m_storedConfig.recentPointer)) && ok;
    // Without a store the writes above have already failed; the check keeps Flush from running on
    // a null store.
    return m_store && m_store->Flush() && ok;
}

bool CQuorinAppCore::SaveClinicInfo()
{
    // Writes from the working configuration and leaves the stored configuration as it is.
    const RemoteConfiguration& c = m_config;
    bool ok = WriteString(kSectionValues, kValueClinic, c.clinic);
    ok = WriteString(kSectionValues, kValueAddress1, c.address1) && ok;
    ok = WriteString(kSectionValues, kValueAddress2, c.address2) && ok;
    ok = WriteString(kSectionValues, kValueCity, c.city) && ok;
    ok = WriteString(kSectionValues, kValueState, c.state) && ok;
    ok = WriteString(kSectionValues, kValueZip, c.zip) && ok;
    ok = WriteString(kSectionValues, kValuePhone, c.phone) && ok;
    ok = WriteString(kSectionValues, kValueEmail, c.email) && ok;
    return m_store && m_store->Flush() && ok;
}

// The privileges the settings files ask for need nothing on this platform;
// whether the file or the key could be written is the result reported.
bool CQuorinAppCore::BackupSettings(const std::string& rootName, const std::string& subKey, const std::string& file)
{
    (void)EnablePrivilege(true, "SeBackupPrivilege");
    // False when no keys object is set or the key cannot be opened.
    bool result = false;
    if (m_settingsKeys != nullptr) {
        // SaveSettings reports a store that cannot be written; the export
        // takes what the store holds.
        if (m_store)
            (void)m_store->Flush();
        // The program's own store is flushed first so the export reads pending writes; that
        // flush's result is ignored.
        if (const auto key = m_settingsKeys->OpenKey(ScopeOfRoot(rootName), subKey, false))
            result = ExportSettingsFile(*key, file);
    }
    (void)EnablePrivilege(false, "SeBackupPrivilege");
    return result;
}

bool CQuorinAppCore::RestoreSettings(const std::string& rootName, const std::string& file, const std::string& subKey,
                                     std::string* refusal, ImportNotes* notes)
{
    // Only a refusal a person can act on gets a reason; other failures return false with the
    // reason empty.
    auto refuse = [refusal](std::string why) {
        if (refusal != nullptr)
            *refusal = std::move(why);
        return false;
    };
    if (refusal != nullptr)
        refusal->clear();
    if (m_settingsKeys == nullptr)
        return false;
    if (notes != nullptr)
        *notes = {};
    // The file is read and checked whole first: a bad file leaves the key
    // untouched.
    IProfileStore::Values values;
    std::string duplicate;
    SettingsFileFault fault = SettingsFileFault::None;
    // Any read failure other than TooLarge returns false with no reason given.
    if (!ReadSettingsFile(file, values, &fault, &duplicate)) {
        if (fault == SettingsFileFault::TooLarge)
            return refuse("the file is larger than " + std::to_string(kMaxSettingsFileBytes / 1024) +
                          " KB; an export is far smaller");
        return false;
    }
    // The current values are read from the same key that will be replaced.
    const auto key = m_settingsKeys->OpenKey(ScopeOfRoot(rootName), subKey, true);
    if (!key)
        return false;
    // The plan keeps the key's current values that the table knows and lays the file's values over
    // them.
    SettingsImportPlan plan = PlanSettingsImport(values, duplicate, key->ReadAll());
    if (!plan.refusal.empty())
        return refuse(std::move(plan.refusal));

    (void)EnablePrivilege(true, "SeRestorePrivilege");
    (void)EnablePrivilege(true, "SeBackupPrivilege");
    // Flush runs only if ReplaceAll succeeded.
    const bool result = key->ReplaceAll(plan.values) && key->Flush();
    if (notes != nullptr) {
        // The saved values the file lacks are reported whether or not the write succeeded.
        notes->kept = std::move(plan.kept);
        if (!result) {
            // The store's own fault text is preferred; the fixed wording covers a store that gives
            // none.
            notes->notSaved = key->WriteFault();
            if (notes->notSaved.empty())
                notes->notSaved = "the settings store refused the values";
        }
    }
    (void)EnablePrivilege(false, "SeRestorePrivilege");
    (void)EnablePrivilege(false, "SeBackupPrivilege");
    return result;
}
