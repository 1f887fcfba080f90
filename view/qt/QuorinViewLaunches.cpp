// The Help commands that open the manual, the guidelines, the support page
// and the remote-support program, each on a thread of its own; and the
// export and import of the settings files on the UI thread.
#include <filesystem>

#include "app/NorqEventLogger.h"
#include "app/QuorinAppCore.h"
#include "app/SettingsNames.h"
#include "platform/qt/QtFileChooser.h"
#include "view/qt/QuorinView.h"
#include "view/qt/ViewLaunchHost.h"

namespace {

// These tags name the source of each log line written by export and import.
constexpr char kExportTag[] = "CQuorinView::OnExportSettings";
constexpr char kImportTag[] = "CQuorinView::OnImportSettings";

}  // namespace

void CQuorinView::StartLaunch(LaunchKind kind)
{
    // The documents ship with the program.
    StartLaunchThread(kind, m_app.Folders().data.string(), m_launchHost);
}

void CQuorinView::OnViewManual()
{
    StartLaunch(LaunchKind::Manual);
}

void CQuorinView::OnSupportWebsite()
{
    StartLaunch(LaunchKind::SupportPage);
}

void CQuorinView::OnMonitoringGuidelines()
{
    StartLaunch(LaunchKind::Guidelines);
}

void CQuorinView::OnQuickSupport()
{
    StartLaunch(LaunchKind::QuickSupport);
}

void CQuorinView::ShowLaunchBox(CPostedEvent& event)
{
    // The posted event's lParam carries the LaunchBoxPost. The modal box is closed by the user
    // before EndLaunchBox receives the post.
    auto* post = reinterpret_cast<LaunchBoxPost*>(event.TakePayload().lParam);
    Prompter().MessageBox(post->text, post->caption, kMbOk | kMbIconWarning);
    EndLaunchBox(post);
}

IFileChooser& CQuorinView::FileChooser()
{
    // An injected chooser is used when there is one. Otherwise one Qt chooser is made on first use
    // and kept in m_own after that.
    if (m_services.fileChooser != nullptr)
        return *m_services.fileChooser;
    if (!m_own.ownFileChooser)
        m_own.ownFileChooser = std::make_unique<CQtFileChooser>(this);
    return *m_own.ownFileChooser;
}

namespace {

// The start folder is the parent of the last settings path: "/a/b.Quorin" gives "/a". With no last
// path, no start folder is set.
FileRequest SettingsFileRequest(const std::string& lastPath)
{
    FileRequest request;
    request.types = {{"Settings Type Files", "*.Quorin"}, {"All Files", "*"}};
    request.defaultSuffix = "Quorin";
    if (!lastPath.empty())
        request.startFolder = std::filesystem::path(lastPath).parent_path().string();
    return request;
}

}  // namespace

void CQuorinView::OnExportSettings()
{
    // If the chooser is cancelled, it returns no path and nothing changes, including the
    // remembered path.
    const auto path = FileChooser().ChooseFileToSave(SettingsFileRequest(m_settingsFilePath));
    if (!path)
        return;
    // The path is kept before the export is tried, so the next chooser opens in that folder even
    // if the export fails.
    m_settingsFilePath = *path;
    if (m_app.BackupSettings("HKCU", kProgramKey, *path))
        return;
    LogEvent(kExportTag, "The settings could not be exported to %s.", path->c_str());
    Prompter().MessageBox("The settings could not be written to the file\n" + *path +
                              "\n\nNothing was written; a file already there is left as it was.",
                          "Export Settings Error", kMbOk | kMbIconWarning);
}

void CQuorinView::OnImportSettings()
{
    const auto path = FileChooser().ChooseFileToOpen(SettingsFileRequest(m_settingsFilePath));
    if (!path)
        return;
    m_settingsFilePath = *path;
    std::string refusal;
    CQuorinAppCore::ImportNotes notes;
    if (!m_app.RestoreSettings("HKCU", *path, kProgramKey, &refusal, &notes)) {
        // Failures are reported in one order only. A save failure comes first. Next, an empty
        // refusal means the file could not be read. Any other refusal has its reason shown.
        if (!notes.notSaved.empty()) {
            LogEvent(kImportTag, "The settings from %s could not be saved: %s; the settings are unchanged.",
                     path->c_str(), notes.notSaved.c_str());
            Prompter().MessageBox("The settings could not be saved: " + notes.notSaved +
                                      ".\n\nThe settings were not changed.",
                                  "Import Settings Error", kMbOk | kMbIconWarning);
        } else if (refusal.empty()) {
            LogEvent(kImportTag, "The settings could not be imported from %s; they are unchanged.", path->c_str());
            Prompter().MessageBox("The settings could not be read from the file\n" + *path +
                                      "\n\nIt is missing, unreadable or not a Quorin settings file. The settings "
                                      "were not changed.",
                                  "Import Settings Error", kMbOk | kMbIconWarning);
        } else {
            LogEventText(kImportTag,
                         "The settings file " + *path + " was refused: " + refusal + "; the settings are unchanged.");
            Prompter().MessageBox("The settings file\n" + *path + "\nwas refused:\n\n" + refusal +
                                      ".\n\nThe settings were not changed.",
                                  "Import Settings Error", kMbOk | kMbIconWarning);
        }
        return;
    }
    // After a successful restore, the settings are loaded again, and the stored image is copied
    // from the loaded configuration so the two agree.
    m_app.LoadSettings();
    m_app.m_storedConfig = m_app.m_config;
    // The imported limits are in force from now: the boxes show them and
    // the alarms follow them without waiting for the next values.
    SetAlarmSilence(LoadRelaxed(m_app.m_config.alarms));
    if (!notes.kept.empty()) {
        // An export of an older version lacks what it did not have yet.
        // The box names the first few; the log keeps them all.
        constexpr std::size_t kNamed = 12;
        std::string kept, named;
        // kept collects every name. named freezes after the first kNamed names: with 15 names, the
        // box shows 12 plus "and 3 more", and the log shows all 15.
        for (std::size_t i = 0; i < notes.kept.size(); ++i) {
            kept += (i == 0 ? "" : ", ") + notes.kept[i];
            if (i < kNamed)
                named = kept;
        }
        if (notes.kept.size() > kNamed)
            named += " and " + std::to_string(notes.kept.size() - kNamed) + " more (listed in the log)";
        LogEventText(kImportTag, "The settings were imported from " + *path +
                                     "; not in the file and kept as they were: " + kept + ".");
        Prompter().MessageBox("The settings were imported from\n" + *path +
                                  "\n\nThese settings were not in the file and were kept as they were: " + named +
                                  ".",
                              "Import Settings", kMbOk | kMbIconInformation);
    }
}
