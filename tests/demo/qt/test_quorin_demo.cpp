// QuorinDemo: its dialog on a scripted launcher, and the built program
// beside a stand-in quorin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>

#include "demo/qt/QuorinDemoDlg.h"

namespace {

// Closes the modal window that opens next and tells its title.
QString CloseNextModal(const std::function<void()>& action)
{
    // The zero timer runs inside the event loop of whatever modal the action opens, so it closes
    // that modal and records its title. If no modal opens, title stays empty, which the rows with
    // an empty title expect.
    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    action();
    // When the action opened nothing, this runs the pending timer now, so it cannot fire later
    // inside the next call.
    QCoreApplication::processEvents();
    return title;
}

} // namespace

TEST(QuorinDemo, StartsQuorinInDemoModeAndEndsWhateverHappened)
{
    // Whether the launcher reports the program started or not found, the dialog must end Accepted
    // after asking for exactly one launch.
    for (const int result : {kShellStarted, kShellFileNotFound}) {
        CScriptedShellLauncher launcher;
        launcher.SetResult(result);
        CQuorinDemoDlg dialog(launcher, "/opt/norq");
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        const auto requests = launcher.Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The program path is the dialog's folder joined with quorin, started with the single
        // argument SIMULATE_DATA in the user's HOME.
        EXPECT_EQ(requests[0].file, "/opt/norq/quorin");
        EXPECT_EQ(requests[0].arguments, std::vector<std::string>{"SIMULATE_DATA"});
        EXPECT_EQ(requests[0].folder, qEnvironmentVariable("HOME").toStdString()) << "the user's home folder";
        // After either result no top-level window may still be visible.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    }
}

TEST(QuorinDemo, WindowMenuCommandsOpenTheAboutBox)
{
    CScriptedShellLauncher launcher;
    CQuorinDemoDlg dialog(launcher, "/opt/norq");
    // Each row pairs a system command with the title of the modal it should open. 16 and 31 open
    // the about box, while 15 and 32 open nothing.
    const std::pair<unsigned, const char*> rows[] = {{15, ""}, {16, "About QuorinDemo"}, {31, "About QuorinDemo"}, {32, ""}};
    for (const auto& [command, title] : rows)
        EXPECT_EQ(CloseNextModal([&, command = command] { dialog.OnSysCommand(command); }), title) << command;
    // The about entry on the context menu.
    ASSERT_EQ(dialog.actions().size(), 1);
    EXPECT_EQ(dialog.actions()[0]->text(), "&About QuorinDemo...");
    EXPECT_EQ(CloseNextModal([&] { dialog.actions()[0]->trigger(); }), "About QuorinDemo");
}

TEST(QuorinDemo, BuiltProgramEndsAtOnceWithOrWithoutQuorin)
{
    // The copied launcher runs once beside a script named quorin and once alone. Both runs must
    // end normally with code 0 within 30 seconds.
    for (const bool withQuorin : {true, false}) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString launcherPath = folder.filePath("QuorinDemo");
        // The binary is copied into a fresh folder so the quorin it finds beside itself is the
        // script written here or nothing.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORINDEMO_BINARY), launcherPath));
        if (withQuorin) {
            QFile stub(folder.filePath("quorin"));
            ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
            // It runs until the test ends it: a launcher that waited for it
            // would never end.
            stub.write("#!/bin/sh\nd=$(dirname \"$0\")\necho $$ > \"$d/pid.txt\"\n"
                       "printf '%s\\n' \"$PWD\" \"$#\" \"$@\" > \"$d/args.tmp\" && mv \"$d/args.tmp\" \"$d/args.txt\"\n"
                       "exec sleep 600\n");
            stub.close();
            // Without owner execute permission the launcher could not run the script.
            ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess demo;
        // Started from elsewhere, as a desktop does: quorin runs in the
        // user's home, where a report printed to a file belongs.
        demo.setWorkingDirectory(QDir::tempPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME points at a fresh folder so the working directory the script records can be
        // compared exactly.
        environment.insert(QStringLiteral("HOME"), home.path());
        demo.setProcessEnvironment(environment);
        demo.start(launcherPath, {});
        // Ends the stand-in by its id, however the case ends.
        const std::unique_ptr<QTemporaryDir, std::function<void(QTemporaryDir*)>> standIn(&folder, [](QTemporaryDir* f) {
            QFile pid(f->filePath("pid.txt"));
            if (pid.open(QIODevice::ReadOnly))
                if (const pid_t id = pid.readAll().trimmed().toInt(); id > 0)
                    ::kill(id, SIGTERM);
        });
        ASSERT_TRUE(demo.waitForFinished(30000)) << withQuorin;
        EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(demo.exitCode(), 0);
        // Without the script nothing is recorded, so only the exit is checked.
        if (!withQuorin)
            continue;
        const QString record = folder.filePath("args.txt");
        // The script writes args.tmp and then renames it, so args.txt only ever appears complete.
        // The wait covers the launcher ending before the script has run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000));
        QFile args(record);
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        // The expected lines are the working directory, the argument count 1 and the one argument.
        EXPECT_EQ(args.readAll(), (home.path() + "\n1\nSIMULATE_DATA\n").toUtf8());
    }
}
