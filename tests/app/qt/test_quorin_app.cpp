/*
 * Starts the application core through the Qt start-up host with fakes gathered in AppStartup:
 * in-memory settings keys, a scripted prompter, a library loader that loads nothing, a temporary
 * documents folder and no splash pause. The tests then check the main window, demo drawing, the
 * blood-pressure dialog, about texts and stored settings. Other tests cover CQtPrompter message
 * boxes, the file-backed CQtProfileStore, and CQtSettingsKeys opening and importing settings
 * files, with QSettings' user path pointed at a temporary folder. A call that opens a modal dialog
 * blocks until the dialog closes, so each test arms a QTimer or a zero-delay singleShot
 * beforehand. Those run inside the dialog's own event loop, find the dialog through
 * activeModalWidget and answer it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QScrollBar>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../AppTestSupport.h"
#include "app/AboutTexts.h"
#include "app/MenuCommands.h"
#include "app/qt/QuorinApp.h"
#include "link/LiveData.h"
#include "platform/Thread.h"
#include "view/qt/AnimateCtrl.h"
#include "view/qt/ColorStatic.h"
#include "view/qt/QuorinView.h"
#include "../../view/qt/EventLoopWait.h"

namespace {

// Every Load and Symbol call returns nullptr. Started without arguments, the application therefore
// reports the library as missing and stops; the SIMULATE_DATA argument runs it without the
// library.
class NoLibrary : public IDynamicLibraryLoader {
public:
    void* Load(const std::string&) override { return nullptr; }
    void* Symbol(void*, const char*) override { return nullptr; }
    void Free(void*) override {}
};

// The real start-up on the real window host, with fakes for the rest:
// memory settings, a scripted prompter, no Bluetooth library.
struct AppStartup {
    // Starts from the system start-up services and replaces the parts that would reach outside the
    // test: the settings keys, the library loader and the documents folder, which the callback
    // always reports as the temporary folder. A splash pause of zero keeps each start quick.
    explicit AppStartup(std::vector<std::string> arguments = {}) : app(std::move(arguments))
    {
        host.SetPrompter(&prompter);
        services = SystemStartupServices(module);
        services.settingsKeys = &keys;
        services.libraryLoader = &noLibrary;
        services.documentsFolder = [this](std::string& path) {
            path = folder.Path();
            return true;
        };
        services.splashPauseMs = 0;
    }
    // Runs the exit instance even when a test stopped early on a failed ASSERT, so each test shuts
    // down the application core it started.
    ~AppStartup() { app.RunExitInstance(); }
    // A demo start asks for the model first; Escape keeps the demo's own
    // remote, which the tests below look at.
    bool Run()
    {
        // RunInitInstance blocks while the demo model dialog is open. This timer fires every 5 ms
        // inside that dialog's loop, rejects only the dialog named "490" and counts how many times
        // it saw one. It is a local, so it stops as soon as Run returns.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->objectName() == QStringLiteral("490")) {
                ++demoDialogs;
                dialog->reject();
            }
        });
        answer.start(5);
        return app.RunInitInstance(host, services);
    }

    TempFolder folder;
    // The user-scope program key in this store is read at start-up, so a test can fill it before
    // calling Run.
    CMemorySettingsKeys keys;
    CQuorinModule module;
    NoLibrary noLibrary;
    CScriptedPrompter prompter;
    StartupServices services;
    // Before the host: the window the host holds refers to it to the end.
    CQuorinAppCore app;
    CQtStartupHost host;
    // Counts the demo model dialogs answered by Run's timer.
    int demoDialogs = 0;
};

} // namespace

TEST(QuorinApp, DemoStartShowsTheMainWindowMaximised)
{
    // Records the calling thread's name before start-up, so the test can check that start-up
    // leaves it unchanged.
    const std::string threadName = GetThreadName();
    AppStartup s({"SIMULATE_DATA"});
    ASSERT_TRUE(s.Run());

    QMainWindow* window = s.host.MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(s.prompter.Prompts().empty());
    EXPECT_TRUE(s.app.IsDemoMode());
    // Exactly one demo model dialog is shown, and no prompt goes through the scripted prompter.
    EXPECT_EQ(s.demoDialogs, 1);
    EXPECT_EQ(GetThreadName(), threadName);
}

// The frame's minimum is one fixed size below every size it is given: a
// window manager that honours it lets the window shrink, and it fits a
// 1024 x 600 screen with a title bar.
TEST(QuorinApp, TheWindowShrinksToAFixedMinimumThatFitsASmallScreen)
{
    AppStartup s({"SIMULATE_DATA"});
    ASSERT_TRUE(s.Run());
    QMainWindow* window = s.host.MainWindow();
    ASSERT_NE(window, nullptr);
    // Clears the maximised state so that the resizes below are taken as given.
    window->setWindowState(Qt::WindowNoState);
    auto* view = window->findChild<CQuorinView*>();
    ASSERT_NE(view, nullptr);

    // The minimum hint is read once and then used as a fixed reference, since it must not change
    // with the window's size.
    const QSize minimum = window->minimumSizeHint();
    EXPECT_LE(minimum.width(), 1024);
    EXPECT_LE(minimum.height(), 600 - 32);
    // The list ends with the minimum itself, where the view gets exactly kMinViewHeight.
    for (const QSize size : {QSize(1920, 1080), QSize(1600, 900), QSize(1024, 768), QSize(1024, 600), minimum}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        (void)window->grab();  // the paint queues the relayout
        QCoreApplication::processEvents();
        (void)window->grab();
        EXPECT_EQ(window->size(), size);
        // Everything in the window other than the view takes a fixed height, namely the minimum
        // height minus kMinViewHeight. For example, if that difference is 160, a 1080-pixel window
        // gives the view 920 pixels and a 600-pixel window gives it 440.
        EXPECT_EQ(view->size().height(), size.height() - (minimum.height() - kMinViewHeight));
        EXPECT_EQ(window->minimumSizeHint(), minimum) << "the same after a relayout at this size";
    }
}

// With no remote at all the demo generator drives the view: traces in the
// ECG, SpO2 and CO2 strips, numbers in the boxes.
TEST(QuorinApp, DemoModeDrawsTracesAndNumbersWithoutARemote)
{
    // Clears the shared live store, so the ring indexes and the connection state do not carry over
    // from an earlier test.
    ResetLiveStore();
    AppStartup s({"SIMULATE_DATA"});
    ASSERT_TRUE(s.Run());
    auto* view = s.host.MainWindow()->findChild<CQuorinView*>();
    ASSERT_NE(view, nullptr);
    int32_t consumed = 0;
    int32_t last = 0;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const int32_t read = g_liveData.ringReadIndex.load();
            // The read index wraps around the ring, so the step is taken modulo the ring size with
            // the mask. With a mask of 1023, a read index going from 1020 to 4 adds (4 - 1020) &
            // 1023 = 8. This only holds while fewer than a ring's worth of samples are read
            // between two polls.
            consumed += (read - last) & kSampleRingMask;
            last = read;
            return consumed >= 1200;
        },
        60000));

    const QImage image = view->grab().toImage();
    // Recomputes the strip rectangles from the same size, metrics, band height and strip count
    // that the view uses, so each colour is searched for only in its own strip.
    const StripLayout strips = PlanStrips(view->width(), view->height(), view->Metrics(), view->Layout().bandHeight,
                                          view->Roles().stripCount);
    // Thin traces are smoothed onto black, so a trace's pixels are its
    // colour at some intensity: at least half of it, in the same proportions.
    auto ofTrace = [](const QColor& pixel, const QColor& wanted) {
        // A pixel matches a trace when its brightest channel is at least half the trace colour's
        // brightest channel and every channel is within 8 of the trace colour scaled to it. For
        // example, with a wanted colour of (0, 200, 100), the pixel (0, 120, 58) gives scale 0.6
        // and expected values (0, 120, 60), so it matches. The pixel (0, 90, 45) fails, because
        // 180 is less than 200.
        const int pixelMax = std::max({pixel.red(), pixel.green(), pixel.blue()});
        const int wantedMax = std::max({wanted.red(), wanted.green(), wanted.blue()});
        if (2 * pixelMax < wantedMax)
            return false;
        const double scale = double(pixelMax) / wantedMax;
        auto near = [&](int p, int w) { return std::abs(p - w * scale) <= 8; };
        return near(pixel.red(), wanted.red()) && near(pixel.green(), wanted.green()) &&
               near(pixel.blue(), wanted.blue());
    };
    auto carries = [&](int strip, COLORREF color) {
        // A strip index outside the planned strips, such as a negative role index, reports no
        // trace rather than reading outside the strip table.
        if (strip < 0 || strip >= strips.count)
            return false;
        const LayoutRect& r = strips.strips[strip];
        const QColor wanted = ToQColor(color);
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (ofTrace(image.pixelColor(x, y), wanted))
                    return true;
        return false;
    };
    EXPECT_TRUE(carries(0, 0x59FF3C)) << "ECG";
    EXPECT_TRUE(carries(view->Roles().spo2Strip, 0xFDFD2F)) << "pleth";
    EXPECT_TRUE(carries(view->Roles().respStrip, 0x0282B9)) << "capnogram";
    for (const int slot : {kParamTemperature, kParamSystolic, kParamCO2Exp}) {
        ASSERT_NE(view->ValueBox(slot), nullptr) << slot;
        bool number = false;
        view->ValueBox(slot)->text().toDouble(&number);
        EXPECT_TRUE(number) << slot << ": " << view->ValueBox(slot)->text().toStdString();
    }
}

// A demo measurement shows its animation rather than "BP Off", and the
// caption names the cuff the cuff dialog leaves.
TEST(QuorinApp, ADemoMeasurementShowsItsAnimationAndTheCuffChosen)
{
    ResetLiveStore();
    AppStartup s({"SIMULATE_DATA"});
    ASSERT_TRUE(s.Run());
    auto* view = s.host.MainWindow()->findChild<CQuorinView*>();
    ASSERT_NE(view, nullptr);
    const int32_t species = view->m_patient.info.speciesCode;
    // Stores cuff size 2 for the patient's species, so the first measurement, which asks nothing,
    // shows the stored cuff in its caption.
    s.app.m_config.cuffSize[species] = 2;
    QTimer answer;
    // Answers only the dialog named "610": it picks entry 5 of combo "3910" and accepts. The last
    // line of the test shows this value is stored for the species.
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("610"))
            return;
        dialog->findChild<QComboBox*>(QStringLiteral("3910"))->setCurrentIndex(5);  // #8
        dialog->accept();
    });
    answer.start(5);
    // An animation counts as shown only when it exists, is not hidden and is playing.
    auto shown = [&](int animation) {
        const CAnimateCtrl* picture = view->Animation(animation);
        return picture != nullptr && !picture->isHidden() && picture->IsPlaying();
    };
    QLabel* bpOff = view->Picture(kPictureBpOff);
    ASSERT_NE(bpOff, nullptr);

    // The first start asks nothing; the next one asks for the cuff.
    for (const char* caption : {" BP (mmHg)   Cuff-#3", " BP(mmHg) Cuff-#8"}) {
        SCOPED_TRACE(caption);
        // The first kBloodPressure command starts a measurement; the caption is checked at once,
        // and the animation is waited for because it starts later. The second command stops the
        // measurement, which must show "BP Off" again and stop both animations straight away.
        view->OnCommand(menu::kBloodPressure);
        ASSERT_EQ(view->m_bp.bpRunning, 1);
        EXPECT_EQ(view->CaptionBox(kGroupBloodPressure)->text().toStdString(), caption);
        EXPECT_TRUE(ProcessEventsUntil([&] { return shown(kBpCycleAnimation) || shown(kBpPauseAnimation); }));
        EXPECT_TRUE(bpOff->isHidden());
        view->OnCommand(menu::kBloodPressure);
        EXPECT_FALSE(bpOff->isHidden());
        EXPECT_FALSE(shown(kBpCycleAnimation) || shown(kBpPauseAnimation));
    }
    EXPECT_EQ(s.app.m_config.cuffSize[species], 5);
}

// The demo generator counts as a connected remote for the about box, until
// it is switched off.
TEST(QuorinApp, TheDemoConnectionShowsInTheAboutBox)
{
    ResetLiveStore();
    AppStartup s({"SIMULATE_DATA"});
    ASSERT_TRUE(s.Run());
    // The generator connects after start-up rather than during it, so the test waits for
    // m_connected before building the about texts.
    ASSERT_TRUE(ProcessEventsUntil([&] { return s.app.m_connected != 0; }));
    auto about = [&] {
        return MakeAboutTexts(AboutInputs{s.app.VersionText(), s.app.LegalCopyright(), s.app.IsDemoMode(),
                                          s.app.m_connected != 0, g_liveData.deviceKind, ""});
    };
    EXPECT_EQ(about().remoteText, "Connected to Tarvik+\r\n\r\nDemo Simulation");
    EXPECT_EQ(about().productLine, "Norq Quorin " + s.app.VersionText());
    EXPECT_EQ(about().legalNotice, s.app.LegalCopyright());
    // The version text must be a real version, not the placeholder.
    EXPECT_NE(s.app.VersionText(), "vX.X.X");

    // In demo mode the connect command switches the generator off, and m_connected drops to 0
    // before the call returns.
    s.host.MainWindow()->findChild<CQuorinView*>()->OnCommand(menu::kConnect);
    EXPECT_EQ(s.app.m_connected, 0);
    EXPECT_EQ(about().remoteText, "No Remote Connection");
}

// The demo runs with markers and beat tones on, alarm tones off and every
// agent shown. An OK of the default configuration there stores what the
// user changed in it, never the demo's own choices.
TEST(QuorinApp, TheDemoStoresOnlyWhatTheDefaultConfigurationChanged)
{
    ResetLiveStore();
    AppStartup s({"SIMULATE_DATA"});
    // Writes values to the user program key before start-up that differ from the ones the demo
    // imposes. A later write of a demo choice would therefore show up in the store.
    const auto store = s.keys.Key(SettingsScope::User, kProgramKey);
    struct Seed {
        const char* name;
        int32_t value;
    } const seeds[] = {
        {kValueRMarker, 0}, {kValueQrsTone, 0},       {kValueAlarms, 0}, {kValueAlarmTones, 1},
        {kValueShowN2O, 0}, {kValueShowHalothane, 0}, {kValueGrid, 0},
    };
    for (const Seed& seed : seeds)
        ASSERT_TRUE(store->WriteProfileInt(kSectionValues, seed.name, seed.value));
    ASSERT_TRUE(s.Run());
    auto* view = s.host.MainWindow()->findChild<CQuorinView*>();
    ASSERT_NE(view, nullptr);
    // Start-up has read the stored alarm-tones value of 1, yet the running configuration has 0,
    // the demo's own choice.
    ASSERT_EQ(s.app.m_config.alarmTones, 0);
    // The defaults are edited with the generator stopped.
    ASSERT_TRUE(ProcessEventsUntil([&] { return s.app.m_connected != 0; }));
    view->OnCommand(menu::kConnect);
    ASSERT_EQ(s.app.m_config.alarmTones, 0);

    // The user ticks "5mm Reference Grid" and presses OK.
    QTimer user;
    // Clicks the "4330" check box and then the "1" button in the dialog named "4050", and stops
    // itself first so that it acts only once. Its being inactive afterwards shows that the dialog
    // was actually reached.
    QObject::connect(&user, &QTimer::timeout, [&user] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("4050"))
            return;
        user.stop();
        dialog->findChild<QAbstractButton*>("4330")->click();
        dialog->findChild<QAbstractButton*>("1")->click();
    });
    user.start(5);
    view->OnCommand(menu::kDefaultConfiguration);
    EXPECT_FALSE(user.isActive());

    for (const Seed& seed : seeds) {
        const bool typed = std::string(seed.name) == kValueGrid;
        // The fallback 99 shows a value that has gone missing. Only the grid value takes the
        // user's change; every other seed keeps what was written before start-up.
        EXPECT_EQ(store->GetProfileInt(kSectionValues, seed.name, 99), uint32_t(typed ? 1 : seed.value))
            << seed.name;
    }
    // The demo goes on with its own choices and the user's.
    EXPECT_EQ(s.app.m_config.alarmTones, 0);
    EXPECT_EQ(s.app.m_config.grid, 1);
}

TEST(QuorinApp, NumbersAndTimesUseTheCLocale)
{
    // Sets German as Qt's default locale, so that a decimal comma proves the call below changes
    // it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().toString(39.4, 'f', 1), QStringLiteral("39,4"));
    // Changes the process-wide Qt default locale and the C library's numeric and time categories,
    // and this stays in effect for any later test in the same process.
    UseCLocaleForNumbersAndTimes();
    EXPECT_EQ(QLocale().toString(39.4, 'f', 1), QStringLiteral("39.4"));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
}

TEST(QuorinApp, MissingLibraryIsReportedAndNoWindowAppears)
{
    // No arguments means no demo mode, so start-up needs the library, which NoLibrary never loads.
    AppStartup s;
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(s.host.MainWindow(), nullptr);
    const auto prompts = s.prompter.Prompts();
    // Exactly one prompt is shown, and start-up stops without creating a window.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Could not find/load zelbex.dll.");
    EXPECT_EQ(prompts[0].caption, "Wireless Remote Application Error");
}

TEST(QuorinApp, TheSplashPauseKeepsTheEventLoopRunning)
{
    AppStartup s({"SIMULATE_DATA"});
    int splashes = 0;
    bool queuedCallRan = false;
    bool ranBeforeWindow = false;
    // The hook runs while the splash is up and queues a zero-delay call. That call can only run if
    // the 20 ms pause processes events rather than sleeping, and it must run before the main
    // window exists.
    s.host.SetSplashHook([&] {
        ++splashes;
        QTimer::singleShot(0, [&] {
            queuedCallRan = true;
            ranBeforeWindow = s.host.MainWindow() == nullptr;
        });
    });
    s.services.splashPauseMs = 20;
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(splashes, 1);
    EXPECT_TRUE(queuedCallRan);
    EXPECT_TRUE(ranBeforeWindow);
}

TEST(QtPrompter, ShowsThePlainTextWithTheRightIconAndReturnsTheButton)
{
    CQtPrompter prompter;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption, text;
    int buttons = 0;
    // Queues a call that runs inside MessageBox's modal loop. It records the box's icon, title,
    // text and button count, then clicks the chosen button so that MessageBox returns.
    auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            caption = box->windowTitle();
            text = box->text();
            buttons = static_cast<int>(box->buttons().size());
            box->button(button)->click();
        });
    };

    answer(QMessageBox::No);
    // The markup is passed through as plain text. kMbYesNo gives two buttons, kMbOk one and
    // kMbYesNoCancel three, and the clicked standard button comes back as the matching kId value.
    EXPECT_EQ(prompter.MessageBox("Save <b>now</b>?", "BP Message", kMbYesNo | kMbIconQuestion), kIdNo);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(caption, QStringLiteral("BP Message"));
    EXPECT_EQ(text, QStringLiteral("Save <b>now</b>?"));
    EXPECT_EQ(buttons, 2);

    answer(QMessageBox::Ok);
    EXPECT_EQ(prompter.MessageBox("Could not obtain module information.", "Wireless Remote Application Error",
                                  kMbOk | kMbIconError), kIdOk);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);

    answer(QMessageBox::Cancel);
    EXPECT_EQ(prompter.MessageBox("x", "y", kMbYesNoCancel | kMbIconWarning), kIdCancel);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 3);
}

// A long text without a space (a remote's message, a path with an emoji
// and letters with combining accents) wraps inside a box that fits a
// 1024-pixel screen, each line starting between whole characters, and what
// a user selects and copies from the box is the text as given.
TEST(QtPrompter, ALongWordWrapsAtWholeCharactersAndCopiesAsGiven)
{
    std::string unbroken;
    // Builds 200 letters cycling from A to Z with no space, so any wrap must break inside the
    // word.
    for (int i = 0; i < 200; ++i)
        unbroken += char('A' + i % 26);
    // The path contains letters followed by combining accents and an emoji stored as a surrogate
    // pair, so a break between code units would split one visible character.
    const std::string path = "The episode could not be saved to /home/vet/Documents/Norq_Patient_Episodes/"
                             "Cle\u0301ment_\U0001F436_Mu\u0308ller_and_Zoe\u0308/20261213_101500.qre.";
    for (const std::string& message : {unbroken, path}) {
        SCOPED_TRACE(message);
        CQtPrompter prompter;
        int width = 0, screenWidth = 0, lines = 0;
        QString copied, kept;
        std::vector<int> lineStarts;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->frameGeometry().width();
            screenWidth = box->screen()->availableGeometry().width();
            kept = box->text();
            auto* text = box->findChild<QTextEdit*>(QStringLiteral("quorin_msgbox_text"));
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->isVisible());
            // Beside the icon, every line inside the box.
            if (const auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_icon_label"))) {
                EXPECT_FALSE(text->geometry().intersects(icon->geometry()));
            }
            EXPECT_GE(text->height(), int(text->document()->size().height()));
            EXPECT_TRUE(box->rect().contains(text->geometry()));
            for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
                for (int i = 0; i < block.layout()->lineCount(); ++i)
                    lineStarts.push_back(block.position() + block.layout()->lineAt(i).textStart());
            lines = int(lineStarts.size());
            // As a user does: select all of it, copy.
            text->selectAll();
            text->copy();
            copied = QGuiApplication::clipboard()->text();
            box->button(QMessageBox::Ok)->click();
        });
        // Clears the clipboard first, so that text left over from the previous message cannot pass
        // the comparison.
        QGuiApplication::clipboard()->clear();
        EXPECT_EQ(prompter.MessageBox(message, "Message from Remote", kMbIconWarning), kIdOk);
        const QString given = QString::fromStdString(message);
        EXPECT_EQ(copied, given);
        EXPECT_EQ(kept, given);
        EXPECT_GT(width, 0);
        EXPECT_LE(width, std::min(1024, screenWidth));
        EXPECT_GE(lines, 2) << "the text wraps";
        // Each recorded line start must be a grapheme boundary, so no line begins between an
        // accent and its letter or inside the emoji.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, given);
        for (const int start : lineStarts) {
            graphemes.setPosition(start);
            EXPECT_TRUE(graphemes.isAtBoundary()) << "a line starts inside a character at " << start;
        }
    }
}

// An import refused for a key of thousands of characters: the box stays on
// the screen with its OK button, and the whole text scrolls in the box.
TEST(QtPrompter, ATextTallerThanTheScreenScrollsAndKeepsTheButtonsOnIt)
{
    // 6000 repeated characters make the text taller than the screen once wrapped, while the
    // newlines and backslash must come back unchanged.
    const std::string message = "The settings file\n/tmp/long.Quorin\nwas refused:\n\n[Defaults\\Values] " +
                                std::string(6000, 'K') + " is not a setting Quorin writes.";
    CQtPrompter prompter;
    QRect box, ok, screen;
    QString whole;
    bool scrolls = false;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        QAbstractButton* button = shown->button(QMessageBox::Ok);
        // Maps the OK button to global coordinates so that it can be compared with the screen's
        // available area.
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        auto* text = shown->findChild<QTextEdit*>(QStringLiteral("quorin_msgbox_text"));
        ASSERT_NE(text, nullptr);
        whole = text->toPlainText();
        // A scroll bar maximum above zero means part of the text lies below the visible area and
        // is reached by scrolling.
        scrolls = text->verticalScrollBar()->maximum() > 0;
        button->click();
    });
    EXPECT_EQ(prompter.MessageBox(message, "Import Settings Error", kMbOk | kMbIconWarning), kIdOk);
    EXPECT_LE(box.height(), screen.height());
    EXPECT_TRUE(screen.contains(ok)) << "OK is on the screen";
    EXPECT_TRUE(scrolls) << "the rest of the text is reached by scrolling";
    EXPECT_EQ(whole.toStdString(), message);
}

TEST(QtProfileStore, KeepsIntegersAndAnyTextAcrossReopening)
{
    TempFolder folder;
    // Reopening the same file in a new store shows that values survive a flush and a fresh read,
    // not just the in-memory cache.
    const QString file = QString::fromStdString(folder / "quorin.conf");
    {
        CQtProfileStore store(file);
        ASSERT_TRUE(store.WriteProfileInt("Defaults\\Values", "PortNum", -1));
        ASSERT_TRUE(store.WriteProfileInt("Defaults\\Alarms\\Canine\\HR", "High Enable", 1));
        // The values include leading and trailing spaces, a comma, quotes, an equals sign, text
        // beginning like QSettings' own @Variant encoding, a newline and an empty string. Each
        // must read back exactly as written.
        ASSERT_TRUE(store.WriteProfileString("Defaults\\Values", "Clinic", "  Hill, Vale & Co = \"vets\" "));
        ASSERT_TRUE(store.WriteProfileString("Defaults\\Values", "Address 1", "@Variant(odd)"));
        ASSERT_TRUE(store.WriteProfileString("Defaults\\Values", "Recent0", "line\nnext"));
        ASSERT_TRUE(store.WriteProfileString("Defaults\\Values", "Empty", ""));
        ASSERT_TRUE(store.Flush());
    }
    CQtProfileStore store(file);
    // GetProfileInt returns an unsigned value, so the stored -1 reads back as 0xFFFFFFFF.
    EXPECT_EQ(store.GetProfileInt("Defaults\\Values", "PortNum", 5), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetProfileInt("Defaults\\Alarms\\Canine\\HR", "High Enable", 0), 1u);
    EXPECT_EQ(store.GetProfileString("Defaults\\Values", "Clinic", ""), "  Hill, Vale & Co = \"vets\" ");
    EXPECT_EQ(store.GetProfileString("Defaults\\Values", "Address 1", ""), "@Variant(odd)");
    EXPECT_EQ(store.GetProfileString("Defaults\\Values", "Recent0", ""), "line\nnext");
    // An empty stored string is returned as empty; only a missing key falls back to the default.
    EXPECT_EQ(store.GetProfileString("Defaults\\Values", "Empty", "default"), "");
    EXPECT_EQ(store.GetProfileString("Defaults\\Values", "Missing", "default"), "default");
    EXPECT_EQ(store.GetProfileInt("Defaults\\Values", "Clinic", 12), 12u) << "text is no integer";

    // A hand-edited list value reads as its text.
    std::ofstream(folder / "hand.conf") << "[Defaults]\nValues\\Clinic=North, South\n";
    CQtProfileStore hand(QString::fromStdString(folder / "hand.conf"));
    EXPECT_EQ(hand.GetProfileString("Defaults\\Values", "Clinic", ""), "North, South");
}

TEST(QtSettingsKeys, OpensProgramKeysInTheUsersConfigurationFolder)
{
    TempFolder folder;
    // Points QSettings' native user-scope path at the temporary folder, so the keys open files
    // there and not in the real configuration folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.Path()));
    CQtSettingsKeys keys;
    // Opening without create fails when nothing exists yet. Paths other than the program key are
    // refused even with create set.
    EXPECT_EQ(keys.OpenKey(SettingsScope::User, kProgramKey, false), nullptr);
    EXPECT_EQ(keys.OpenKey(SettingsScope::User, "Norq Technology\\quorin", true), nullptr);
    EXPECT_EQ(keys.OpenKey(SettingsScope::User, "Software\\Norq Technology", true), nullptr);

    auto store = keys.OpenKey(SettingsScope::User, kProgramKey, true);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->WriteProfileInt("Defaults\\Values", "PortNum", 6));
    ASSERT_TRUE(store->Flush());
    EXPECT_TRUE(std::filesystem::exists(folder / "Norq Technology/quorin.conf"));

    // A sub-key of the program key opens the same file, limited to that group. Inside it, "Values"
    // holds only the one integer written above.
    auto defaults = keys.OpenKey(SettingsScope::User, std::string(kProgramKey) + "\\Defaults", false);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetProfileInt("Values", "PortNum", 0), 6u);
    EXPECT_EQ(defaults->ReadAll().size(), 1u);
}

// The settings folder cannot be written: the import says why, the file
// stays as it was, and nothing of the refused file reaches it later.
TEST(QtSettingsKeys, AnImportThatCannotBeSavedLeavesTheFileAndTheStoreAsTheyWere)
{
    // Root ignores the folder's write permission, so the failed save could not be produced and the
    // test is skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder: the failed save cannot happen";
    TempFolder folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder / "config"));
    CQtSettingsKeys keys;
    CQuorinAppCore app({});
    app.SetEpisodeFolder(folder.Path());
    app.SetRegistryKey(keys, kCompanyKey);
    app.SetDefaultSettings();
    app.LoadSettings();
    ASSERT_TRUE(app.SaveSettings());
    const std::string file = folder / "practice.Quorin";
    // The backup holds the settings as first saved. The port, alarm limit and clinic values
    // changed after it make the program's state differ from the file's.
    ASSERT_TRUE(app.BackupSettings("HKCU", kProgramKey, file));
    app.m_storedConfig.portNum = 5;
    app.m_storedConfig.alarmLimits[0][0].low = 69;
    ASSERT_TRUE(app.SaveSettings());
    app.m_config.clinic = "Oak Vets";
    ASSERT_TRUE(app.SaveClinicInfo());

    const std::string settingsFolder = folder / "config/Norq Technology";
    const std::string settingsFile = settingsFolder + "/quorin.conf";
    std::stringstream before;
    // Captures the file's exact bytes, so any write during the failed import would show up.
    before << std::ifstream(settingsFile, std::ios::binary).rdbuf();
    // Removing write permission from the folder makes the import's save fail. The permission is
    // restored afterwards so that the next save and the temporary folder's cleanup can proceed.
    ASSERT_EQ(::chmod(settingsFolder.c_str(), 0555), 0);
    std::string refusal;
    CQuorinAppCore::ImportNotes notes;
    EXPECT_FALSE(app.RestoreSettings("HKCU", file, kProgramKey, &refusal, &notes));
    // The file itself is not refused, so the refusal text stays empty and the reason is given in
    // the notes instead.
    EXPECT_EQ(refusal, "");
    EXPECT_NE(notes.notSaved.find(settingsFolder + " may not be written to"), std::string::npos) << notes.notSaved;
    std::stringstream after;
    after << std::ifstream(settingsFile, std::ios::binary).rdbuf();
    EXPECT_EQ(after.str(), before.str());
    ASSERT_EQ(::chmod(settingsFolder.c_str(), 0755), 0);

    // The next save, a new patient's, writes only what the program holds.
    app.m_storedConfig.recent[0] = "Rex";
    // The save after the failed import writes the program's own values of port 5 and alarm low 69,
    // not the backup's. The clinic, which this save does not write, keeps the value saved earlier.
    ASSERT_TRUE(app.SaveSettings());
    CQtProfileStore reread(QString::fromStdString(settingsFile));
    EXPECT_EQ(reread.GetProfileInt("Defaults\\Values", "PortNum", 99), 5u);
    EXPECT_EQ(reread.GetProfileInt("Defaults\\Alarms\\Canine\\HR", "Low", 99), 69u);
    EXPECT_EQ(reread.GetProfileString("Defaults\\Values", "Clinic"), "Oak Vets") << "a value the save does not write";
}

TEST(QtSettingsKeys, ImportThroughTheKeyIsSeenByTheProgramsOwnStore)
{
    TempFolder folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder / "config"));
    CQtSettingsKeys keys;
    CQuorinAppCore app({});
    app.SetEpisodeFolder(folder.Path());
    app.SetRegistryKey(keys, kCompanyKey);
    app.SetDefaultSettings();
    app.LoadSettings();
    ASSERT_TRUE(app.SaveSettings());

    const std::string file = folder / "practice.Quorin";
    ASSERT_TRUE(app.BackupSettings("HKCU", kProgramKey, file));
    app.m_storedConfig.portNum = 8;
    ASSERT_TRUE(app.SaveSettings());
    // Writes a key that the backup does not contain, so its absence after the import shows the
    // import replaced the store's contents rather than merging into them.
    ASSERT_TRUE(app.ProfileStore()->WriteProfileString("Defaults\\Values", "Later", "x"));
    ASSERT_TRUE(app.ProfileStore()->Flush());

    ASSERT_TRUE(app.RestoreSettings("HKCU", file, kProgramKey));
    // The application's own store sees the import at once without being reopened. After
    // LoadSettings, the port comes back as the backup's 0 and not the 8 saved later.
    EXPECT_EQ(app.ProfileStore()->GetProfileString("Defaults\\Values", "Later", "gone"), "gone");
    app.LoadSettings();
    EXPECT_EQ(app.m_config.portNum, 0);

    // Rereading the file from disk confirms the import was written there, not only held in memory.
    CQtProfileStore reread(QString::fromStdString(folder / "config/Norq Technology/quorin.conf"));
    EXPECT_EQ(reread.GetProfileInt("Defaults\\Values", "PortNum", 99), 0u);
    EXPECT_EQ(reread.GetProfileString("Defaults\\Values", "Later", "gone"), "gone");
}
