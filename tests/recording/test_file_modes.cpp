// Patient data is its owner's alone: every file the program makes is 0600
// and every folder it makes 0700 under the usual umask, while a folder that
// already exists keeps the mode its owner gave it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/AppTestSupport.h"
#include "app/NorqEventLogger.h"
#include "platform/Folders.h"
#include "platform/MemoryProfileStore.h"
#include "platform/SettingsFile.h"
#include "recording/RecordFiles.h"

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class CUmask {
public:
    explicit CUmask(mode_t mask) : m_before(::umask(mask)) {}
    ~CUmask() { ::umask(m_before); }

private:
    mode_t m_before;
};

}  // namespace

TEST(FileModes, PatientFilesAndFoldersAreTheirOwnersAlone)
{
    const CUmask umask022(022);
    TempFolder folder;
    const std::string shared = folder / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);  // a practice shares it on purpose

    int error = 0;
    const auto files = PosixRecordFileSystem();
    const std::string recording = shared + "/Rex.qre";
    ASSERT_TRUE(MakeRecordFolder(shared));
    const auto file = files->CreateNew(recording, error);
    const auto journal = files->CreateNew(JournalPathOf(recording), error);
    ASSERT_TRUE(file && journal) << error;
    const auto numbered = CreateNumbered(*files, recording, error);  // a print episode's taken name
    ASSERT_TRUE(numbered);

    const std::string records = folder / "new/records";
    ASSERT_TRUE(MakeRecordFolder(folder / "new"));
    ASSERT_TRUE(MakeRecordFolder(records));
    ASSERT_TRUE(CreateFolderWithParents(folder / "a/b/c"));
    ASSERT_TRUE(CreateFolderWithParents(shared + "/episodes"));

    CMemoryProfileStore store;
    ASSERT_TRUE(store.WriteValue("Recent/1", "Rex|Ann|Kay"));
    ASSERT_TRUE(ExportSettingsFile(store, folder / "export.reg"));

    std::string logFile, logFolder;
    {
        CNorqEventLogger logger(folder / "logs/deep");
        logger.Log("Test", "a line");
        ASSERT_TRUE(logger.WaitForWriter(60000));
        logFile = logger.FullPath();
        logFolder = logger.LogFolder();
    }

    const struct {
        std::string path;
        mode_t mode;
    } expected[] = {
        {recording, 0600},
        {JournalPathOf(recording), 0600},
        {numbered ? numbered->Path() : "", 0600},
        {folder / "export.reg", 0600},
        {logFile, 0600},
        {folder / "logs", 0700},
        {logFolder, 0700},
        {folder / "new", 0700},
        {records, 0700},
        {folder / "a", 0700},
        {folder / "a/b/c", 0700},
        {shared + "/episodes", 0700},
        {shared, 0775},  // made before, left as it was
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(ModeOf(e.path), e.mode);
    }
}
