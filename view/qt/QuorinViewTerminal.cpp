// The service command and the terminal's reach into the view; the device
// choice before a Bluetooth connection.
#include <QDialog>

#include "app/NorqEventLogger.h"
#include "app/QuorinAppCore.h"
#include "app/SettingsNames.h"
#include "link/LiveData.h"
#include "link/qt/Password.h"
#include "link/qt/SelectDeviceDlg.h"
#include "link/qt/TermDlgWnd.h"
#include "view/qt/QuorinView.h"
#include "zelbex/DeviceListLines.h"

namespace {

constexpr char kServiceTag[] = "CQuorinView::OnServiceTerminal";
constexpr char kRecordingQuestion[] =
    "It is recommended that data recording be stopped when using the service terminal.\n\nPress CANCEL to abort ,OK "
    "to continue.";

}  // namespace

int CQuorinView::RunServiceDialog(QDialog& dialog)
{
    // When a runner was given it decides the dialog's result in place of the dialog's own modal
    // loop; every dialog in this file goes through here, so a caller that wants a result without a
    // modal loop can give one runner.
    return m_services.runServiceDialog ? m_services.runServiceDialog(dialog) : dialog.exec();
}

CTK_TermDlgWnd* CQuorinView::TermDlgWindow() const
{
    return m_term.termWnd;
}

void CQuorinView::OnServiceTerminal()
{
    // The command does nothing while the terminal is already shown, so a second request neither
    // opens another window nor asks for the password again.
    if (m_term.termDlg->IsShown())
        return;
    // The question is asked only while recording; Cancel ends the command, and any other answer
    // goes on to the password.
    if (IsRecording()
        && Prompter().MessageBox(kRecordingQuestion, "Data is Recording", kMbOkCancel | kMbIconQuestion) == kIdCancel)
        return;
    // Today's date goes to the password check, with zeroed fields when Now() gives none.
    const OleDateFields today = Now().Fields().value_or(OleDateFields{});
    CPassword password(m_app.IsServiceMode(), today.year, today.month, today.day, Prompter(), this);
    // The password dialog runs only when the password cannot decide on its own; a dialog that is
    // not accepted ends the command. A decision made without asking still passes the access check
    // below.
    if (!password.DecidedWithoutAsking() && RunServiceDialog(password) != QDialog::Accepted)
        return;
    if (password.Access() == TermAccess::kRefused)
        return;
    // Authority is set before the window opens, so the terminal starts with full or provisional
    // rights as decided here.
    m_term.termDlg->SetFullAuthority(password.Access() == TermAccess::kFull);
    LogEventText(kServiceTag, password.Access() == TermAccess::kFull ? "Service terminal opened (full authority)."
                                                                      : "Service terminal opened (provisional).");
    // The window is made at the first opening and kept for later ones; DestroyTerminal deletes it
    // and nulls the pointer.
    if (m_term.termWnd == nullptr)
        m_term.termWnd = new CTK_TermDlgWnd(*m_term.termDlg, Prompter(), *m_poster,
                                       RegisterWindowMessage("CTK_TERMDLG_NEWSTRING"), this);
    m_term.termWnd->Open();
    (void)RunServiceDialog(*m_term.termWnd);
    g_linkMode = kLinkDecode;
    LogEventText(kServiceTag, "Service terminal closed.");
}

bool CQuorinView::ChooseBluetoothDevice(int& device)
{
    // A given chooser replaces the whole choice: the list logging, the dialog and the storing of
    // the port below are all skipped.
    if (m_services.chooseDevice)
        return m_services.chooseDevice(device);
    const ZelbexApi& zelbex = m_app.Zelbex();
    const DeviceListApi api{zelbex.zlbBuildDeviceList, zelbex.zlbGetDeviceString, zelbex.zlbGetDevicePort};
    RemoteConfiguration& config = m_app.m_config;
    // The dialog starts from the configured port.
    CSelectDeviceDlg dialog(api, LoadRelaxed(config.portNum), this);
    // What the list holds that the library passed over, and why no remote
    // is offered: in the log, and under the dialog's own words.
    const std::string listPath = m_app.BluetoothDeviceListPath();
    for (const std::string& line : DeviceListLinesNotOffered(listPath, kDevicePrefix))
        LogEventText("CQuorinView::ConnectThread", line);
    // With no remote to offer, the reason depends on whether a radio was found, and it is both
    // logged and shown in the dialog.
    if (dialog.NoRemote()) {
        const std::string reason = dialog.NoRadio() ? NoRadioLogText(listPath) : NoRemoteLogText(listPath);
        LogEventText("CQuorinView::ConnectThread", reason);
        dialog.AddReason(reason);
    }
    if (RunServiceDialog(dialog) != QDialog::Accepted)
        return false;
    device = dialog.Position();
    // The chosen port goes into the live configuration and the stored one, so both agree; the
    // profile write below makes it last.
    StoreRelaxed(config.portNum, dialog.Port());
    StoreRelaxed(m_app.m_storedConfig.portNum, dialog.Port());
    // A missing store or a failed write is only logged: the choice still counts and true is
    // returned.
    if (IProfileStore* store = m_app.ProfileStore();
        store == nullptr || !store->WriteProfileInt(kSectionValues, kValuePortNum, dialog.Port()))
        LogEventText("CQuorinView::ConnectThread", "The chosen port could not be stored as \"PortNum\".");
    return true;
}

void CQuorinView::DestroyTerminal()
{
    // The window first: it unregisters, and posts still queued for it are
    // freed. The link's threads have stopped.
    delete m_term.termWnd;
    // Nulled so that the next OnServiceTerminal builds a new window; the link and connect port
    // then drop their terminal references before the dialog itself is destroyed.
    m_term.termWnd = nullptr;
    m_wire.link.SetTerminal(nullptr);
    m_wire.link.SetProgrammingFeed(nullptr);
    m_wire.connectPort.SetTerminal(nullptr);
    CTK_TermDlg::Destroy();
}

// ---- ITermDlgOwner ----

bool CQuorinView::LinkLive() const
{
    return m_connection.live != 0;
}

CSerial& CQuorinView::LinkPort()
{
    return m_wire.link;
}

CWriteQueue& CQuorinView::LinkQueue()
{
    return m_wire.writeQueue;
}

bool CQuorinView::RecordingRuns() const
{
    return IsRecording();
}

uint32_t CQuorinView::ProbeConnectedMs() const
{
    // Written after each paint: the time since the CO2 probe's feature bit last appeared, or zero
    // time while it is absent.
    return m_gasProbe.probeConnectedMs;
}

void CQuorinView::LogTerminal(const std::string& text)
{
    LogEventText(kTermLogTag, text);
}
