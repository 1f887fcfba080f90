/*
 * Checks that the Qt profile store reads INI files as a person wrote them and keeps its file
 * private. The first test writes a file by hand and expects each value back as one string. The
 * values hold commas, padding, quotes, a percent-encoded key and a trailing note. It reads them
 * through a store over the whole file and through one narrowed to the Defaults group. Backslash
 * groups in the file appear as slash paths in the keys. The second test checks file and folder
 * modes after each write.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

#include "platform/qt/QtProfileStore.h"

TEST(QtProfileStore, HandEditedValuesWithCommasReadAsWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("hand.conf"));
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("Top=H, 1\n"
                  "[Defaults]\n"
                  "Values\\Clinic=H, 1\n"
                  "Values\\Pair=a,b\n"
                  "Values\\Spaced =  x , y  \r\n"
                  "Values\\Quoted=\"North, South\"\n"
                  "Values\\Plain=  Hill Vale  \n"
                  "Values\\Single%20Instance=1, 2 ; a note\n"
                  "\n"
                  "[Defaults\\Alarms\\Canine]\n"
                  "HR\\Note=low,  high\n");
    }
    // Traced from the file: spaces around keys and values are dropped ("  x , y  " gives "x , y"),
    // quotes are removed, %20 in a key becomes a space, and "; a note" is cut off. Commas inside a
    // value stay in one string rather than splitting it.
    const IProfileStore::Values asWritten = {
        {"Top", "H, 1"},
        {"Defaults/Values/Clinic", "H, 1"},
        {"Defaults/Values/Pair", "a,b"},
        {"Defaults/Values/Spaced", "x , y"},
        {"Defaults/Values/Quoted", "North, South"},
        {"Defaults/Values/Plain", "Hill Vale"},
        {"Defaults/Values/Single Instance", "1, 2"},
        {"Defaults/Alarms/Canine/HR/Note", "low,  high"},
    };

    CQtProfileStore whole(file);
    EXPECT_EQ(whole.ReadAll(), asWritten);
    // The same values through a store narrowed to one group.
    CQtProfileStore defaults(std::make_unique<QSettings>(file, QSettings::IniFormat), QStringLiteral("Defaults"));
    IProfileStore::Values inDefaults;
    for (const auto& [path, text] : asWritten) {
        EXPECT_EQ(whole.ReadValue(path), text) << path;
        if (path.starts_with("Defaults/")) {
            // substr(9) drops the nine characters of "Defaults/", so "Defaults/Values/Pair"
            // becomes "Values/Pair", the key the narrowed store uses.
            const std::string inGroup = path.substr(9);
            EXPECT_EQ(defaults.ReadValue(inGroup), text) << inGroup;
            inDefaults[inGroup] = text;
        }
    }
    // ReadAll on the narrowed store must list exactly the Defaults entries, prefix removed, and
    // leave out "Top".
    EXPECT_EQ(defaults.ReadAll(), inDefaults);
}

// The settings file holds the recent patients: its owner's alone, in a
// folder made for its owner, and it stays so when written again.
TEST(QtProfileStore, TheFileAndItsNewFolderAreTheOwnersAlone)
{
    // With umask 022 a new file would be 0644 and a folder 0755, so 0600 and 0700 below can only
    // come from the store setting the modes itself.
    const mode_t before = ::umask(022);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The subfolder does not exist yet, so the first write must create it.
    const QString file = folder.filePath(QStringLiteral("Norq Technology/quorin.conf"));
    // A fresh store on each round: the second round rewrites an existing file, so the modes must
    // hold after a rewrite too.
    for (const char* value : {"Rex|Ann|Kay", "Tom|Bea|Lund"}) {
        CQtProfileStore store(file);
        ASSERT_TRUE(store.WriteValue("Recent/1", value));
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(store.ReadValue("Recent/1"), std::optional<std::string>(value));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits of st_mode.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(QStringLiteral("Norq Technology"))).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    ::umask(before);
}
