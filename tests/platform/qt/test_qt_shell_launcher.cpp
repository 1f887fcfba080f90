/*
 * Checks the result codes of the Qt shell launcher. StartProgram and OpenDocument each run over a
 * table of targets and must return the code that says why nothing started, or kShellStarted. The
 * one program that starts is a shell script. It writes its working folder and arguments to a file,
 * which the first test polls for and compares.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/qt/QtShellLauncher.h"

namespace {

// The permissions are set after close, once the bytes are on disk. A failed ASSERT here returns
// only from this helper.
void WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

} // namespace

TEST(QtShellLauncher, ResultCodesSayWhyNothingStarted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // "plain" lacks the execute bit, "no-interpreter" can run but has no #! line, and "starts" is
    // a runnable script.
    WriteFile(folder.filePath("plain"), "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner);
    WriteFile(folder.filePath("no-interpreter"), "echo\n", runnable);
    WriteFile(folder.filePath("starts"), "#!/bin/sh\necho \"$PWD $*\" > started.txt\n", runnable);

    struct Row {
        QString file;
        QString folder;
        int result;
    };
    const QString here = folder.path();
    // A folder given as the program is access denied; a missing working folder is path not found.
    // A bare name is found in the given folder ("starts") and not found when it lies nowhere.
    const Row rows[] = {
        {here + "/missing", here, kShellFileNotFound},
        {here + "/plain", here, kShellAccessDenied},
        {here, here, kShellAccessDenied},
        {here + "/starts", here + "/no-folder", kShellPathNotFound},
        {here + "/no-interpreter", here, kShellBadFormat},
        {"no-such-program-anywhere", "", kShellFileNotFound},
        {"starts", here, kShellStarted},
    };
    CQtShellLauncher launcher;
    for (const Row& row : rows)
        EXPECT_EQ(launcher.StartProgram(row.file.toStdString(), {"a b", "c"}, row.folder.toStdString()), row.result)
            << row.file.toStdString();

    // The started program ran in its folder with its arguments.
    const QString record = folder.filePath("started.txt");
    // The program runs on its own, so the test polls for up to 30 s until the record has content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(record).size() > 0; }, 30000));
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // The script writes "$PWD $*", so with the arguments "a b" and "c" the line is the folder path
    // followed by " a b c".
    EXPECT_EQ(started.readAll(), (here + " a b c\n").toUtf8());
}

// Documents are checked before the desktop is asked; a Windows program is
// never handed to it.
TEST(QtShellLauncher, DocumentsThatCannotOpenAreRefusedWithTheirCodes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file begins with a Windows executable header and has the execute bit; the launcher must
    // refuse it rather than hand it to the desktop.
    WriteFile(folder.filePath("TeamViewerQS.exe"), "MZ", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A missing file in an existing folder is file not found; in a missing folder it is path not
    // found. A folder is access denied. A URL broken by spaces comes back as file not found.
    const struct {
        QString target;
        int result;
    } rows[] = {
        {folder.filePath("Quorin Manual.htm"), kShellFileNotFound},
        {folder.filePath("gone/Quorin Manual.htm"), kShellPathNotFound},
        {folder.path(), kShellAccessDenied},
        {folder.filePath("TeamViewerQS.exe"), kShellBadFormat},
        {"https://exa mple.invalid/ page", kShellFileNotFound},
    };
    CQtShellLauncher launcher;
    for (const auto& row : rows)
        EXPECT_EQ(launcher.OpenDocument(row.target.toStdString()), row.result) << row.target.toStdString();
}
