/*
 * Builds the main frame through CreateMainFrame and checks the widgets it makes: the object names
 * its controls carry, the tool bar's shape and starting button states, the status bar's panes and
 * the connection window hosted in one of them, the standing notice, the cached button setters and
 * the three image lists cut from the tool bar strip. Every test makes its own frame and destroys
 * it at the end, so no state passes from one test to the next. Tests that read geometry or pixels
 * first show the frame and call processEvents, so that queued layout and resize handling has run
 * before anything is measured.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "app/FrameButtons.h"
#include "app/MenuCommands.h"
#include "app/qt/EXStatusBar.h"
#include "app/qt/MainFrame.h"
#include "app/qt/ToolBar24.h"
#include "view/qt/ColorStatic.h"

namespace {

// Destroys the frame with a plain delete. Qt deletes every child with it, so pointers taken from
// GetToolBar, GetStatusBar or GetConnectionWindow are dangling once the FramePtr is reset or goes
// out of scope.
struct FrameDeleter {
    void operator()(CMainFrame* frame) const { delete frame; }
};
using FramePtr = std::unique_ptr<CMainFrame, FrameDeleter>;

// Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros can only be used in functions
// returning void. The failure is recorded and the test goes on, so each caller follows with
// ASSERT_TRUE(frame) to stop before the null frame is used.
FramePtr MakeFrame()
{
    FramePtr frame(CreateMainFrame());
    EXPECT_NE(frame, nullptr);
    return frame;
}

// A pixel counts as grey only when red, green and blue are exactly equal; alpha is ignored. For
// example, qRgb(128, 128, 128) is grey and qRgb(128, 128, 129) is not.
bool IsGrey(QRgb pixel)
{
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
}

} // namespace

// Controls are found by object name, which is the decimal form of their id. Each tool bar command
// must have both a QAction and a QToolButton carrying the same name, and a missing one is reported
// by its command id.
TEST(MainFrame, EveryControlCarriesItsId)
{
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    EXPECT_NE(frame->findChild<QToolBar*>("59392"), nullptr);
    EXPECT_NE(frame->findChild<QStatusBar*>("59393"), nullptr);
    EXPECT_NE(frame->findChild<CColorStatic*>("9080"), nullptr);
    for (const char* pane : {"59137", "59138", "59139"})
        EXPECT_NE(frame->findChild<QWidget*>(pane), nullptr) << pane;
    for (const ToolBarCommand& command : ToolBarCommands()) {
        const QString id = QString::number(command.id);
        EXPECT_NE(frame->findChild<QAction*>(id), nullptr) << command.id;
        EXPECT_NE(frame->findChild<QToolButton*>(id), nullptr) << command.id;
    }
}

// The tool bar is built with all eleven actions disabled, each with an icon already set. The
// blood-pressure button uses one text for both its tool tip and its status tip, while the record
// button has two different texts. The connect command gets no button at all.
TEST(MainFrame, ToolBarButtonsWaitForTheViewAndCarryTheirTexts)
{
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    CMainToolBar* bar = frame->GetToolBar();
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_TRUE(bar->isMovable());
    EXPECT_EQ(bar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
    // Asserting the count first stops the test before the loop, so the loop always checks exactly
    // the eleven expected actions.
    ASSERT_EQ(bar->actions().size(), 11);
    for (QAction* action : bar->actions()) {
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
    QAction* bp = bar->FindButton(menu::kBloodPressure);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->toolTip(), "Start and Stop BP");
    EXPECT_EQ(bp->statusTip(), "Start and Stop BP");
    QAction* recording = bar->FindButton(menu::kRecord);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->toolTip(), "Toggle Continuous Recording");
    EXPECT_EQ(recording->statusTip(), "Start and Stop Continuous Recording");
    EXPECT_EQ(bar->FindButton(menu::kConnect), nullptr) << "connect lives in the menu only";
}

// Pane order is fixed by the id table below. The connection pane sits at index 1, and its width is
// the advance of its longest expected text in the bar's own font, so a short port name fits
// easily.
TEST(MainFrame, StatusBarPanesAndTheConnectionWindow)
{
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    CEXStatusBar* bar = frame->GetStatusBar();
    ASSERT_EQ(bar->GetCount(), 5);
    const std::uint32_t order[] = {0, 9080, 0xE701, 0xE702, 0xE703};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetItemID(i), order[i]) << i;

    std::uint32_t id = 0, style = 0;
    int width = 0;
    ASSERT_TRUE(bar->GetPaneInfo(1, id, style, width));
    EXPECT_EQ(id, 9080u);
    EXPECT_EQ(width, QFontMetrics(bar->font()).horizontalAdvance("WIRELESS REMOTE DISCONNECTED"));
    EXPECT_GT(width, QFontMetrics(bar->font()).horizontalAdvance("COM88"));

    CColorStatic* connection = frame->GetConnectionWindow();
    ASSERT_NE(connection, nullptr);
    // The connection window is a child of the status bar and is registered under the connection
    // pane's id. It uses the bar's font and starts out empty with centred text.
    EXPECT_EQ(connection->parentWidget(), bar);
    EXPECT_EQ(bar->GetPaneWindow(9080), connection);
    EXPECT_EQ(connection->font(), bar->font());
    EXPECT_TRUE(connection->text().isEmpty());
    EXPECT_EQ(connection->alignment(), Qt::AlignCenter);
}

// A standing notice is no message: none that comes after covers it.
TEST(MainFrame, AStandingNoticeOutlastsEveryMessageUntilItIsEmptied)
{
    // Uses a wide, shown frame so that the notice is laid out and painted, which makes its
    // visibility, width and pixels meaningful.
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    frame->resize(1200, 600);
    frame->show();
    CEXStatusBar* bar = frame->GetStatusBar();
    auto* notice = bar->findChild<CColorStatic*>("standingNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible()) << "nothing stands at the start";
    const COLORREF red = RGB(255, 0, 0);
    frame->SetStandingNotice("No audio output: alarm sounds are silent", red);
    // Covers a file name, an empty message and a plain word, because none of them, including the
    // empty one, may hide or cover the notice.
    for (const char* message : {"DEMO_20261212_223651.qre", "", "Connecting"}) {
        frame->SetStatusMessage(message);
        // Lets queued relayout and paint events run before visibility is checked and the bar is
        // grabbed.
        QCoreApplication::processEvents();
        ASSERT_TRUE(notice->isVisible()) << message;
        EXPECT_EQ(notice->text(), "No audio output: alarm sounds are silent");
        const QImage shot = bar->grab().toImage();
        // Samples one pixel inside the notice's top-left corner, so the painted background must be
        // the colour given to SetStandingNotice and not the colour of the bar behind it.
        EXPECT_EQ(shot.pixel(notice->geometry().topLeft() + QPoint(1, 1)), QColor(255, 0, 0).rgb()) << message;
        EXPECT_GE(notice->width(), notice->fontMetrics().horizontalAdvance(notice->text())) << "the text fits";
    }
    // Setting empty text is the only way the test removes the notice, and doing so hides it.
    frame->SetStandingNotice("", red);
    EXPECT_FALSE(notice->isVisible());
}

TEST(MainFrame, ConnectionWindowFollowsItsPane)
{
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    // A maximised window's size is not the requested one, so the state is cleared first; without
    // that, the two resizes below might not change the pane's position.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(900, 500);
    frame->show();
    QCoreApplication::processEvents();
    CEXStatusBar* bar = frame->GetStatusBar();
    CColorStatic* connection = frame->GetConnectionWindow();

    // Checks three things: the window lies inside the pane's rectangle, its horizontal centre
    // matches the pane's, and it is at most 4 pixels narrower in total. That bounds a bordered
    // pane's inset to a few pixels.
    auto expectInsidePane = [&] {
        const QRect pane = bar->GetItemRect(1);
        ASSERT_FALSE(pane.isEmpty());
        const QRect window = connection->geometry();
        EXPECT_TRUE(pane.contains(window)) << "window outside its pane";
        EXPECT_EQ(window.center().x(), pane.center().x());
        EXPECT_GE(window.width(), pane.width() - 4);
    };
    expectInsidePane();
    const QRect before = connection->geometry();
    frame->resize(700, 500);
    QCoreApplication::processEvents();
    expectInsidePane();
    // Narrowing the frame from 900 to 700 shifts the pane left, so the window has to move with it
    // and not only keep its size.
    EXPECT_NE(connection->geometry().left(), before.left()) << "the pane moved with the bar's right edge";

    // Pane 1 is narrowed to 40 pixels while it keeps its borders. The window must still fit inside
    // it, so it ends up narrower than before and smaller than the pane's rectangle.
    bar->ResizePane(1, 40);
    QCoreApplication::processEvents();
    expectInsidePane();
    EXPECT_LT(connection->width(), before.width());
    EXPECT_NE(connection->geometry(), bar->GetItemRect(1)) << "a bordered pane insets its window";

    // A pane without borders gives its window the whole rectangle.
    bar->SetPaneInfo(1, 9080, kPaneNoBorders, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->geometry(), bar->GetItemRect(1));
}

// What the connection waits for is read whole; the usual texts keep the
// pane's own width.
TEST(MainFrame, TheConnectionPaneWidensForALongText)
{
    // A 1600-pixel frame leaves room for the pane to grow, so the widening is not hidden by a lack
    // of space.
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    frame->resize(1600, 500);
    frame->show();
    QCoreApplication::processEvents();
    CEXStatusBar* bar = frame->GetStatusBar();
    CColorStatic* connection = frame->GetConnectionWindow();
    frame->SetConnectionPane("Wireless Remote Connected", 0x64FF64);
    QCoreApplication::processEvents();
    // The usual width is measured after the usual text has been set, so the final check compares
    // against the width that text produces.
    const int usual = bar->GetItemRect(1).width();
    const std::string waiting = "Waiting for /dev/serial/by-id/usb-Norq_Remote_0042-if00-port0: no such device";
    frame->SetConnectionPane(waiting, 0x00FFFF);
    QCoreApplication::processEvents();
    // The pane grows past its usual width, and the window's contentsRect, which is the area inside
    // its frame, is wide enough for the whole text.
    EXPECT_GT(bar->GetItemRect(1).width(), usual);
    EXPECT_GE(connection->contentsRect().width(),
              connection->fontMetrics().horizontalAdvance(QString::fromStdString(waiting)))
        << "the whole text fits";
    frame->SetConnectionPane("Wireless Remote Connected", 0x64FF64);
    QCoreApplication::processEvents();
    // Setting the usual text again brings the pane back to exactly its earlier width, not merely
    // narrower.
    EXPECT_EQ(bar->GetItemRect(1).width(), usual) << "back to its width";
}

TEST(MainFrame, SecondPaneWindowIsRefusedAndTheFirstKept)
{
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    CEXStatusBar* bar = frame->GetStatusBar();
    // QPointer lets the test keep the first window's address until it is deleted.
    QPointer<CColorStatic> first = frame->GetConnectionWindow();
    auto* second = new CColorStatic(bar);
    // While the pane already hosts a live window, any second window is refused, and so is nullptr.
    // The first window stays registered.
    EXPECT_FALSE(bar->AttachPaneWindow(second));
    EXPECT_EQ(bar->GetPaneWindow(9080), first.data());
    EXPECT_FALSE(bar->AttachPaneWindow(nullptr));

    // Once the hosted window is gone the pane takes another.
    delete first.data();
    EXPECT_TRUE(bar->AttachPaneWindow(second));
    EXPECT_EQ(bar->GetPaneWindow(9080), second);

    QPointer<CColorStatic> watched = second;
    // The second window was created with the bar as parent, so destroying the frame destroys it as
    // well, and the QPointer becomes null.
    frame.reset();
    EXPECT_TRUE(watched.isNull()) << "the hosted window goes with its bar";
}

TEST(MainFrame, BarWithoutConnectionPaneRefusesWindows)
{
    // Builds a status bar on its own, with an indicator table that has no connection pane, so
    // there is nowhere to host a window.
    CEXStatusBar bar;
    const std::uint32_t ids[] = {0, 0xE701};
    ASSERT_TRUE(bar.SetIndicators(ids, 2));
    CColorStatic window(&bar);
    EXPECT_FALSE(bar.AttachPaneWindow(&window));
    const std::uint32_t unknown[] = {0, 4242};
    // A table containing an id the bar does not know is refused as a whole, and the panes set
    // earlier remain.
    EXPECT_FALSE(bar.SetIndicators(unknown, 2));
    EXPECT_EQ(bar.GetCount(), 2) << "a refused table leaves the panes";
}

TEST(MainFrame, EachSetterUpdatesFirstAndIgnoresARepeat)
{
    // Pairs each setter, as a pointer to a CMainFrame member, with the button whose images it
    // switches.
    struct Setter {
        void (CMainFrame::*set)(bool);
        FrameButton button;
    };
    const Setter setters[] = {
        {&CMainFrame::SetRWaveMarkerButton, FrameButton::RWaveMarker},
        {&CMainFrame::SetQrsToneButton, FrameButton::QrsTone},
        {&CMainFrame::SetSilenceAlarmButton, FrameButton::SilenceAlarm},
        {&CMainFrame::SetAlarmsButton, FrameButton::Alarms},
        {&CMainFrame::SetRecordingButton, FrameButton::Recording},
        {&CMainFrame::SetTracingsButton, FrameButton::Tracings},
    };
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    CMainToolBar* bar = frame->GetToolBar();
    // Every cached state starts at -1, which matches neither true nor false, so the first call to
    // each setter always updates its button.
    for (int i = 0; i < CFrameButtonStates::kCount; ++i)
        EXPECT_EQ(frame->CachedButtonState(i), -1);

    for (const Setter& setter : setters) {
        const FrameButtonInfo& info = GetFrameButtonInfo(setter.button);
        // The resting image is the "on" image: the first call must still act.
        (frame.get()->*setter.set)(true);
        EXPECT_EQ(bar->GetButtonImage(info.commandId), info.imageOn);
        (frame.get()->*setter.set)(false);
        EXPECT_EQ(bar->GetButtonImage(info.commandId), info.imageOff);

        // Puts image 0 on the button by hand. Repeating false afterwards must leave 0 in place,
        // which shows the setter skips a state equal to the one it cached.
        ASSERT_TRUE(bar->SetButtonImage(info.commandId, 0));
        (frame.get()->*setter.set)(false);
        EXPECT_EQ(bar->GetButtonImage(info.commandId), 0) << "a repeated state leaves the button alone";
    }
    // A command whose rule names its image (the blood-pressure button).
    for (const int image : {22, 15}) {
        frame->SetCommandImage(menu::kBloodPressure, image);
        EXPECT_EQ(bar->GetButtonImage(menu::kBloodPressure), image);
    }
}

TEST(MainFrame, ShownMaximisedAndClosedWithoutAPrompt)
{
    // A QPointer is used instead of FramePtr because closing the frame destroys it, and an owning
    // pointer would then delete it a second time.
    QPointer<CMainFrame> frame = CreateMainFrame();
    ASSERT_FALSE(frame.isNull());
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized());
    // close returns true only when the close was not refused, which shows no prompt stopped it.
    EXPECT_TRUE(frame->close());
    // The frame's deletion is posted as a deferred delete, so those events are sent here before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull()) << "closing destroys the frame";
}

// Each of the three lists holds kToolBarImageCount images of 32 by 32 pixels. A few sampled
// indices are compared pixel by pixel: magenta pixels stay magenta in all lists, the Disabled list
// is grey elsewhere, the Hot list has some colour, the Normal list has at least one pixel no
// darker than Hot, and Hot's white pixels stay white in Normal.
TEST(ToolBarImages, ThreeListsFromTheStrip)
{
    FramePtr frame = MakeFrame();
    ASSERT_TRUE(frame);
    CMainToolBar* bar = frame->GetToolBar();
    using List = CToolBar24::ImageList;
    ASSERT_EQ(bar->ImageCount(List::Hot), kToolBarImageCount);
    ASSERT_EQ(bar->ImageCount(List::Disabled), kToolBarImageCount);
    ASSERT_EQ(bar->ImageCount(List::Normal), kToolBarImageCount);

    const QRgb magenta = qRgb(255, 0, 255);
    for (int index : {3, 10, 15, 25}) {
        const QImage hot = bar->ListImage(List::Hot, index);
        const QImage disabled = bar->ListImage(List::Disabled, index);
        const QImage normal = bar->ListImage(List::Normal, index);
        ASSERT_EQ(hot.size(), QSize(32, 32));
        int coloured = 0, lighter = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb plain = hot.pixel(x, y);
                const QRgb off = disabled.pixel(x, y);
                const QRgb lit = normal.pixel(x, y);
                // Magenta pixels are carried over unchanged into every list and are left out of
                // the grey and brightness checks.
                if (plain == magenta) {
                    EXPECT_EQ(off, magenta);
                    EXPECT_EQ(lit, magenta);
                    continue;
                }
                EXPECT_TRUE(IsGrey(off)) << index << " at " << x << "," << y;
                if (!IsGrey(plain))
                    ++coloured;
                // qGray gives a weighted brightness, so this counts the pixels where the Normal
                // image is at least as bright as the Hot one.
                if (qGray(lit) >= qGray(plain))
                    ++lighter;
                if (plain == qRgb(255, 255, 255)) {
                    EXPECT_EQ(lit, plain);
                }
            }
        EXPECT_GT(coloured, 0) << "image " << index << " has colour to grey";
        EXPECT_GT(lighter, 0);
    }
}
