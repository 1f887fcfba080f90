/*
 * Builds the main window and serves the view's frame-control calls. CreateMainFrame constructs the
 * frame and runs OnCreate, which makes the tool bar, the status bar with its indicator panes, a
 * coloured connection box in the connection pane and a hidden standing-notice box. The view's
 * toggle setters go through m_buttonStates, which returns a new tool-bar image only when a state
 * changes. The other setters update menu actions, the tool bar or the status bar, and each checks
 * its widget is still present through its QPointer.
 */
#include "app/qt/MainFrame.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>

#include "app/qt/EXStatusBar.h"
#include "app/qt/ToolBar24.h"
#include "view/qt/ColorStatic.h"

namespace {

// Passed with its count to SetIndicators. The connection pane's index is then found by command ID
// through CommandToIndex rather than assumed from this order.
const std::uint32_t kIndicators[] = {0, kIndicatorConnection, kIndicatorCaps, kIndicatorNum, kIndicatorScroll};

// Sets the connection pane's minimum width, so the known messages fit without the pane changing
// size.
const char* const kWidestConnectionText = "WIRELESS REMOTE DISCONNECTED";

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    // With this attribute the widget deletes itself once a close is accepted, which is why OnClose
    // only accepts.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(windowState() | Qt::WindowMaximized);
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate()
{
    m_wndToolBar = new CMainToolBar(this);
    if (!m_wndToolBar->CreateEx(this, kToolBarId) || !m_wndToolBar->LoadToolBar(kToolBarResource))
        return -1;

    m_wndStatusBar = new CEXStatusBar(this);
    if (!m_wndStatusBar->Create(this, kStatusBarId) ||
        !m_wndStatusBar->SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    setStatusBar(m_wndStatusBar);

    const int connectionPane = m_wndStatusBar->CommandToIndex(kIndicatorConnection);
    const QFontMetrics metrics(m_wndStatusBar->font());
    // The pane is sized before the box is attached, so the box takes the full measured width.
    m_wndStatusBar->ResizePane(connectionPane, metrics.horizontalAdvance(QString::fromLatin1(kWidestConnectionText)));

    m_wndConnection = new CColorStatic(m_wndStatusBar);
    m_wndConnection->setObjectName(QString::number(kIndicatorConnection));
    m_wndConnection->setAlignment(Qt::AlignCenter);
    if (!m_wndStatusBar->AttachPaneWindow(m_wndConnection))
        return -1;
    m_wndConnection->setFont(m_wndStatusBar->font());
    m_wndConnection->setText(QString());

    // Left of the panes, where no message reaches it.
    m_wndStandingNotice = new CColorStatic(m_wndStatusBar);
    m_wndStandingNotice->setObjectName("standingNotice");
    m_wndStandingNotice->setAlignment(Qt::AlignCenter);
    m_wndStandingNotice->setFont(m_wndStatusBar->font());
    m_wndStandingNotice->m_textColor = RGB(255, 255, 255);
    m_wndStandingNotice->hide();
    // Index 0 places the notice before the other permanent widgets.
    m_wndStatusBar->insertPermanentWidget(0, m_wndStandingNotice);

    m_wndToolBar->LoadImages();

    setDockNestingEnabled(true);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    CreateMainMenu();
    m_buttonStates.Reset();
    return 0;
}

CColorStatic* CMainFrame::GetConnectionWindow() const
{
    return m_wndConnection;
}

CMainToolBar* CMainFrame::GetToolBar() const
{
    return m_wndToolBar;
}

CEXStatusBar* CMainFrame::GetStatusBar() const
{
    return m_wndStatusBar;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose(event);
}

void CMainFrame::OnClose(QCloseEvent* event)
{
    // Deleted on close (see the constructor).
    event->accept();
}

void CMainFrame::ApplyButton(FrameButton button, bool on)
{
    // Update gives nullopt when the state matches the cached one, so a repeated call leaves the
    // tool bar alone.
    const std::optional<int> image = m_buttonStates.Update(button, on);
    if (image && m_wndToolBar)
        m_wndToolBar->SetButtonImage(GetFrameButtonInfo(button).commandId, *image);
}

void CMainFrame::SetRWaveMarkerButton(bool on)
{
    ApplyButton(FrameButton::RWaveMarker, on);
}

void CMainFrame::SetQrsToneButton(bool on)
{
    ApplyButton(FrameButton::QrsTone, on);
}

void CMainFrame::SetSilenceAlarmButton(bool on)
{
    ApplyButton(FrameButton::SilenceAlarm, on);
}

void CMainFrame::SetAlarmsButton(bool on)
{
    ApplyButton(FrameButton::Alarms, on);
}

void CMainFrame::SetRecordingButton(bool idle)
{
    ApplyButton(FrameButton::Recording, idle);
}

void CMainFrame::SetTracingsButton(bool running)
{
    ApplyButton(FrameButton::Tracings, running);
}

CMainFrame* CreateMainFrame()
{
    auto* frame = new CMainFrame;
    // A frame whose bars could not be built is deleted here, so callers only ever get a complete
    // frame or null.
    if (frame->OnCreate() != 0) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CMainFrame::SetCommandState(std::uint32_t command, bool enabled, bool checked)
{
    if (QAction* action = CommandAction(command)) {
        action->setEnabled(enabled);
        // A mark only when checked, as the menu shows it; a button's image
        // tells the rest.
        action->setCheckable(checked);
        action->setChecked(checked);
    }
    // Shortcut-key actions are kept apart from menu actions, so they must be greyed too or a key
    // would still run a disabled command.
    if (auto key = m_keyActions.find(command); key != m_keyActions.end())
        key->second->setEnabled(enabled);
}

void CMainFrame::SetCommandImage(std::uint32_t command, int image)
{
    if (m_wndToolBar)
        m_wndToolBar->SetButtonImage(command, image);
}

void CMainFrame::SetStatusMessage(const std::string& text)
{
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(QString::fromStdString(text));
}

void CMainFrame::SetStandingNotice(const std::string& text, COLORREF background)
{
    if (!m_wndStandingNotice)
        return;
    m_wndStandingNotice->setText(QString::fromStdString(text));
    // The extra 8 pixels leave a margin around the text.
    m_wndStandingNotice->setMinimumWidth(m_wndStandingNotice->fontMetrics().horizontalAdvance(m_wndStandingNotice->text()) + 8);
    m_wndStandingNotice->SetBkColor(background);
    // Empty text hides the notice instead of showing an empty coloured box.
    m_wndStandingNotice->setVisible(!text.empty());
}

void CMainFrame::SetConnectionPane(const std::string& text, std::optional<COLORREF> background)
{
    if (!m_wndConnection)
        return;
    const QString shown = QString::fromStdString(text);
    // Wide enough for what it says: a long one ("Waiting for
    // /dev/rfcomm0: no such device") is read whole.
    const QFontMetrics metrics(m_wndStatusBar->font());
    // Uses whichever is wider: the widest known text, or this text plus about two characters of
    // margin. For example, text measuring 300 pixels with an average character width of 7 needs
    // 314 pixels.
    const int width = std::max(metrics.horizontalAdvance(QString::fromLatin1(kWidestConnectionText)),
                               metrics.horizontalAdvance(shown) + 2 * metrics.averageCharWidth());
    m_wndStatusBar->ResizePane(m_wndStatusBar->CommandToIndex(kIndicatorConnection), width);
    m_wndConnection->setText(shown);
    // With no colour given, the pane uses the window's button colour.
    m_wndConnection->SetBkColor(background ? *background : ToColorRef(palette().color(QPalette::Button)));
}
