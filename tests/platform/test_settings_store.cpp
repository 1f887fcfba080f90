/*
 * Tests the platform layer's settings pieces: parsing profile integers, an in-memory profile store
 * whose sections nest, a port map that turns COM names into device paths, export and import of a
 * marked settings text file, privilege and OS version checks, a lock-file single-instance mark,
 * and finding program files. Each test builds its own store or temporary folder, so no state
 * passes from one test to the next. The store tests work only through the store's public calls
 * (write, get, ReadAll, WriteCount), so they fix the text format and the failure rules rather than
 * any internal layout.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MemoryProfileStore.h"
#include "platform/OsVersion.h"
#include "platform/ProfilePortMap.h"
#include "platform/Privilege.h"
#include "platform/ProgramFiles.h"
#include "platform/SettingsFile.h"
#include "platform/SingleInstance.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh, uniquely named folder under the system temp directory for the life of one test.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is kept in a mutable
        // std::string and passed by data().
        std::string pattern = (fs::temp_directory_path() / "quorin-store-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code error;
        // Owner permissions are restored first because some tests chmod the folder to 0555;
        // remove_all cannot delete entries inside a folder it may not write. The error_code
        // overloads keep the destructor from throwing.
        fs::permissions(m_path, fs::perms::owner_all, error);
        fs::remove_all(m_path, error);
    }
    // Joins with a plain '/' and returns std::string, so the result goes straight to POSIX calls
    // and to the functions under test.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The temporary ofstream is closed at the end of the statement, so the text is on disk before the
// next line runs; binary mode keeps any \r\n as given.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Decimal text is accepted if it fits either signed or unsigned 32-bit, and the result is
// unsigned: -1 and 4294967295 both give 0xFFFFFFFF, and -2147483648 gives 0x80000000. A plus sign,
// spaces, hex, trailing letters or a value outside both ranges gives no value.
TEST(ProfileInt, ReadsSignedAndUnsignedThirtyTwoBitTextOnly)
{
    EXPECT_EQ(ParseProfileInt("0"), 0u);
    EXPECT_EQ(ParseProfileInt("300"), 300u);
    EXPECT_EQ(ParseProfileInt("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseProfileInt("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseProfileInt("-2147483648"), 0x80000000u);
    // Each rejected input is printed in quotes, so an empty or space-padded case is visible in a
    // failure message.
    for (const char* bad : {"", "-", "4294967296", "-2147483649", "12a", " 5", "5 ", "+5", "0x10", "99999999999"})
        EXPECT_FALSE(ParseProfileInt(bad).has_value()) << '"' << bad << '"';
}

TEST(ProfileStore, MissingOrNonIntegerValuesReadAsTheDefault)
{
    CMemoryProfileStore store;
    EXPECT_EQ(store.GetProfileInt("Defaults\\Values", "EcgSweep", 7), 7u);
    EXPECT_EQ(store.GetProfileString("Defaults\\Values", "Clinic", "none"), "none");

    // A stored value that is not integer text, such as "fast", reads as the caller's default
    // rather than as zero.
    ASSERT_TRUE(store.WriteProfileString("Defaults\\Values", "EcgSweep", "fast"));
    EXPECT_EQ(store.GetProfileInt("Defaults\\Values", "EcgSweep", 7), 7u);
    // WriteProfileInt takes a signed value; -1 is read back unsigned as 0xFFFFFFFF.
    ASSERT_TRUE(store.WriteProfileInt("Defaults\\Values", "EcgSweep", -1));
    EXPECT_EQ(store.GetProfileInt("Defaults\\Values", "EcgSweep", 7), 0xFFFFFFFFu);
    ASSERT_TRUE(store.WriteProfileString("Defaults\\Values", "EcgSweep", "4294967295"));
    EXPECT_EQ(store.GetProfileInt("Defaults\\Values", "EcgSweep", 7), 0xFFFFFFFFu);

    // Sections nest on the mapped separator: backslashes and slashes name
    // the same place.
    ASSERT_TRUE(store.WriteProfileInt("Defaults\\Alarms\\Canine\\HR", "High", 150));
    // ReadValue takes the full slash-joined path of section and key; the stored name uses '/' even
    // though it was written with backslashes.
    EXPECT_EQ(store.ReadValue("Defaults/Alarms/Canine/HR/High"), "150");
    EXPECT_EQ(store.GetProfileInt("Defaults/Alarms/Canine/HR", "High", 0), 150u);
    EXPECT_EQ(MapSectionName("Defaults\\BP\\Settings"), "Defaults/BP/Settings");
}

TEST(ProfileStore, PortMapComesFromItsOwnSection)
{
    CMemoryProfileStore store;
    // The map is built before the entry is written and still sees it, so it reads the store at
    // lookup time.
    CProfilePortMap map(store);
    EXPECT_EQ(ResolveSerialDevice("\\\\.\\COM5", &map), "/dev/ttyS4");
    ASSERT_TRUE(store.WriteProfileString("PortMap", "COM5", "/dev/rfcomm0"));
    EXPECT_EQ(map.Lookup("COM5"), "/dev/rfcomm0");
    EXPECT_EQ(ResolveSerialDevice("\\\\.\\COM5", &map), "/dev/rfcomm0");
    EXPECT_EQ(ResolveSerialDevice("COM6", &map), "/dev/ttyS5");
    EXPECT_FALSE(map.Lookup("COM6").has_value());
}

// Windows port names know no case: a hand-written "com5=" line counts, and
// every line that leads nowhere is said to, with why.
TEST(ProfileStore, PortMapNamesMatchWithoutCaseAndUnusedLinesSayWhy)
{
    CMemoryProfileStore store;
    CProfilePortMap map(store);
    // Six hand-written lines: lowercase com5, Com07 with a leading zero, two spellings of COM9, a
    // name that is no COM port, and COM3 with an empty device.
    for (const auto& [name, device] : std::vector<std::pair<std::string, std::string>>{
             {"com5", "/dev/rfcomm0"}, {"Com07", "/dev/ttyUSB0"}, {"COM9", "/dev/rfcomm9"}, {"cOm9", "/dev/rfcomm1"},
             {"rfcomm0", "/dev/rfcomm0"}, {"COM3", ""}})
        ASSERT_TRUE(store.WriteProfileString("PortMap", name, device));
    // Com7 finds the Com07 line, so the letters match without case and the number matches despite
    // the zero. COM9 resolves through the COM9= line rather than cOm9=, and COM3 with no device
    // falls back to /dev/ttyS2.
    const struct {
        const char* port;
        const char* device;
    } lookups[] = {{"\\\\.\\COM5", "/dev/rfcomm0"}, {"\\\\.\\Com7", "/dev/ttyUSB0"}, {"COM9", "/dev/rfcomm9"},
                   {"COM3", "/dev/ttyS2"}};
    for (const auto& l : lookups)
        EXPECT_EQ(ResolveSerialDevice(l.port, &map), l.device) << l.port;
    // Only the three lines that lead nowhere are reported, each with its reason; com5 and Com07
    // are used and do not appear.
    const std::vector<std::string> unused = map.UnusedLines();
    const std::vector<std::string> expected = {
        "[PortMap] COM3= is not used: it names no device",
        "[PortMap] cOm9=/dev/rfcomm1 is not used: COM9= gives COM9 already",
        "[PortMap] rfcomm0=/dev/rfcomm0 is not used: \"rfcomm0\" is no COM port name (COM1, COM2, ...)",
    };
    EXPECT_EQ(unused, expected);
}

TEST(MemorySettingsKeys, OpensTheSameKeyAgainAndNothingThatDoesNotExist)
{
    CMemorySettingsKeys keys;
    // Opening without create gives null for a key that does not exist yet.
    EXPECT_EQ(keys.OpenKey(SettingsScope::User, "Software\\Norq Technology\\quorin", false), nullptr);
    auto created = keys.OpenKey(SettingsScope::User, "Software\\Norq Technology\\quorin", true);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->WriteProfileInt("Defaults\\Values", "PortNum", 4));
    // Reopening with forward slashes reaches the same key, so key paths map their separators the
    // same way section names do, and the value written through the first handle is seen through
    // the second.
    auto again = keys.OpenKey(SettingsScope::User, "Software/Norq Technology/quorin", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetProfileInt("Defaults\\Values", "PortNum", 0), 4u);
    EXPECT_EQ(keys.OpenKey(SettingsScope::System, "Software\\Norq Technology\\quorin", false), nullptr)
        << "the scopes are separate";
}

// The values hold what a line-based key=value file with [section] headers could mistake: '=',
// quotes, backslash and brackets in text, spaces at both ends, embedded newlines, an empty value,
// key names starting with '=', '[' or ';', and a key with no section.
TEST(SettingsFile, RoundTripsEveryValueWithAwkwardText)
{
    TempFolder folder;
    CMemoryProfileStore source;
    const IProfileStore::Values values = {
        {"Defaults/Values/Clinic", "North & South = \"Vets\"\\ [main]"},
        {"Defaults/Values/Address 1", "  leading and trailing  "},
        {"Defaults/Values/Recent0", "line one\nline two\r\n"},
        {"Defaults/Values/Empty", ""},
        {"Defaults/Values/=odd name", "x"},
        {"Defaults/Values/[bracket", "y"},
        {"Defaults/Values/;semi", "z"},
        {"Top", "no section"},
        {"Defaults/Alarms/Canine/HR/High", "-1"},
    };
    ASSERT_TRUE(source.ReplaceAll(values));
    ASSERT_TRUE(ExportSettingsFile(source, folder / "all.Quorin"));

    CMemoryProfileStore target;
    // The stale key is gone afterwards because ReadAll must equal exactly the exported values, so
    // import replaces the store's contents rather than merging into them.
    ASSERT_TRUE(target.WriteProfileString("Defaults\\Values", "Stale", "gone after import"));
    ASSERT_TRUE(ImportSettingsFile(target, folder / "all.Quorin"));
    EXPECT_EQ(target.ReadAll(), values);
}

// A file written by hand with CRLF endings, a ';' comment line and backslash section names is
// read. The header section and its Marker line are required (the plain.ini case below is refused
// without them), and they do not appear among the values.
TEST(SettingsFile, AHandWrittenFileReadsWithRegistryStyleSections)
{
    IProfileStore::Values values;
    ASSERT_TRUE(ParseSettingsText("; written by hand\r\n"
                                  "[Quorin Settings File]\r\n"
                                  "Marker=Norq Technology quorin settings 1\r\n"
                                  "[Defaults\\BP\\Settings]\r\n"
                                  "Interval=5\r\n"
                                  "Initial Pressure=180\r\n",
                                  values));
    EXPECT_EQ(values, (IProfileStore::Values{{"Defaults/BP/Settings/Interval", "5"},
                                             {"Defaults/BP/Settings/Initial Pressure", "180"}}));
}

TEST(SettingsFile, ADamagedSectionNameReadsTheSameAfterWriting)
{
    // A control character as the whole name of the first section.
    IProfileStore::Values values;
    // The section name is a single control byte; parsing keeps it as it is, and writing then
    // parsing again gives the same values.
    ASSERT_TRUE(ParseSettingsText(std::string("[Quorin Settings File]\n"
                                              "Marker=Norq Technology quorin settings 1\n"
                                              "[\x01]\n"
                                              "Heart Rate=72\n"
                                              "[Defaults\\Values]\n"
                                              "PortNum=5\n"),
                                  values));
    ASSERT_EQ(values, (IProfileStore::Values{{"\x01/Heart Rate", "72"}, {"Defaults/Values/PortNum", "5"}}));
    std::string written;
    ASSERT_TRUE(SettingsText(values, written));
    IProfileStore::Values again;
    ASSERT_TRUE(ParseSettingsText(written, again));
    EXPECT_EQ(again, values);
}

TEST(SettingsFile, ValuesThatCouldNotBeReadBackAreNotExported)
{
    TempFolder folder;
    // Each store holds one value that the file cannot carry back: an empty key name, a newline in
    // a section name, a backslash in a key name, and a value inside the header section itself.
    // Export fails for each.
    for (const IProfileStore::Values& values : {IProfileStore::Values{{"Defaults/Values/", "empty name"}},
                                                IProfileStore::Values{{"Bad\nSection/Name", "x"}},
                                                IProfileStore::Values{{"Section/Back\\slash", "x"}},
                                                IProfileStore::Values{{"Quorin Settings File/Marker", "x"}}}) {
        CMemoryProfileStore store;
        ASSERT_TRUE(store.ReplaceAll(values));
        EXPECT_FALSE(ExportSettingsFile(store, folder / "out.Quorin")) << values.begin()->first;
        // Checked inside the loop, so no refused export may leave a partial or temporary file at
        // the target name.
        EXPECT_FALSE(fs::exists(folder / "out.Quorin"));
    }
}

TEST(SettingsFile, ExportReplacesAnOldFileAndFailsOnAnEmptyKey)
{
    TempFolder folder;
    const std::string path = folder / "settings.Quorin";
    WriteFile(path, "old contents that must go\n");

    CMemoryProfileStore empty;
    // An empty store counts as a failed export, and the old file must still read byte for byte the
    // same.
    EXPECT_FALSE(ExportSettingsFile(empty, path));
    EXPECT_EQ(ReadFile(path), "old contents that must go\n") << "a failed export keeps the old file";

    CMemoryProfileStore store;
    ASSERT_TRUE(store.WriteProfileInt("Defaults\\Values", "PortNum", 3));
    ASSERT_TRUE(ExportSettingsFile(store, path));
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    EXPECT_NE(text.find("PortNum=3"), std::string::npos);

    // No leftovers of the temporary file.
    int files = 0;
    // Exactly one entry in the folder after success means the target alone remains.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(SettingsFile, ExportIntoAnUnwritableFolderFailsAndKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    const std::string path = folder / "settings.Quorin";
    WriteFile(path, "previous export\n");
    // Mode 0555 lets the folder be listed and its files read, but no entry can be created, renamed
    // or removed in it, so export cannot place a new file and the previous one must stay readable
    // and unchanged.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);

    CMemoryProfileStore store;
    ASSERT_TRUE(store.WriteProfileInt("Defaults\\Values", "PortNum", 3));
    EXPECT_FALSE(ExportSettingsFile(store, path));
    EXPECT_EQ(ReadFile(path), "previous export\n");
}

TEST(SettingsFile, ExportThatCannotTakeTheTargetNameLeavesWhatIsThere)
{
    TempFolder folder;
    const std::string target = folder / "taken.Quorin";
    // A directory sits at the target path, so no file can take that name; export fails, and the
    // directory and the file inside it are left as they were.
    fs::create_directory(target);
    WriteFile(target + "/inside", "kept\n");

    CMemoryProfileStore store;
    ASSERT_TRUE(store.WriteProfileInt("Defaults\\Values", "PortNum", 3));
    EXPECT_FALSE(ExportSettingsFile(store, target));
    EXPECT_EQ(ReadFile(target + "/inside"), "kept\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1) << "the temporary file is removed";
}

TEST(SettingsFile, MissingUnmarkedOrMalformedFilesChangeNothing)
{
    TempFolder folder;
    CMemoryProfileStore store;
    ASSERT_TRUE(store.WriteProfileInt("Defaults\\Values", "PortNum", 9));
    const IProfileStore::Values before = store.ReadAll();
    // Every failing import below is compared with this snapshot and write count, so none may write
    // even part of a file before it refuses.
    const std::size_t writesBefore = store.WriteCount();

    EXPECT_FALSE(ImportSettingsFile(store, folder / "missing.Quorin"));

    WriteFile(folder / "plain.ini", "[Defaults\\Values]\nPortNum=1\n");
    EXPECT_FALSE(ImportSettingsFile(store, folder / "plain.ini")) << "no marker";

    // Ten binary bytes with no marker; the explicit length keeps the embedded zero bytes.
    WriteFile(folder / "garbage.Quorin", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
    EXPECT_FALSE(ImportSettingsFile(store, folder / "garbage.Quorin"));

    // A marked file with one broken line is refused whole.
    CMemoryProfileStore good;
    ASSERT_TRUE(good.WriteProfileInt("Defaults\\Values", "PortNum", 1));
    ASSERT_TRUE(ExportSettingsFile(good, folder / "broken.Quorin"));
    // Appended after a valid export, so the marker is present and only this last line is bad; the
    // unchanged write count shows that import checks every line before it writes any.
    std::ofstream(folder / "broken.Quorin", std::ios::app) << "this line has no separator\n";
    EXPECT_FALSE(ImportSettingsFile(store, folder / "broken.Quorin"));

    EXPECT_FALSE(ImportSettingsFile(store, folder.Path())) << "a folder is no settings file";

    EXPECT_EQ(store.ReadAll(), before);
    EXPECT_EQ(store.WriteCount(), writesBefore);
}

TEST(SettingsFile, ImportIntoAStoreThatRefusesWritesFails)
{
    TempFolder folder;
    CMemoryProfileStore source;
    ASSERT_TRUE(source.WriteProfileInt("Defaults\\Values", "PortNum", 2));
    ASSERT_TRUE(ExportSettingsFile(source, folder / "s.Quorin"));
    CMemoryProfileStore target;
    // A read-only store makes its writes return false, and import passes that failure on instead
    // of reporting success.
    target.SetReadOnly(true);
    EXPECT_FALSE(ImportSettingsFile(target, folder / "s.Quorin"));
}

TEST(Privilege, OnlyTheTwoSettingsPrivilegesAreKnown)
{
    // Only the backup and restore privilege names are recognised; enabling either and disabling
    // backup succeed, while any other name, including an empty one, returns false.
    EXPECT_TRUE(EnablePrivilege(true, "SeBackupPrivilege"));
    EXPECT_TRUE(EnablePrivilege(true, "SeRestorePrivilege"));
    EXPECT_TRUE(EnablePrivilege(false, "SeBackupPrivilege"));
    EXPECT_FALSE(EnablePrivilege(true, "SeShutdownPrivilege"));
    EXPECT_FALSE(EnablePrivilege(true, ""));
}

namespace {

// Answers Query with a fixed version record. answers=false makes every query fail, and m_basicOnly
// fails only the extended query, so a caller that retries with the basic one still gets the
// record.
class FakeOsVersion : public IOsVersion {
public:
    FakeOsVersion(uint32_t major, uint32_t minor, std::string servicePack, bool answers = true,
                  uint32_t platform = kPlatformWin32Nt)
        : m_info{major, minor, platform, std::move(servicePack)}, m_answers(answers) {}
    bool Query(OsVersionInfo& info, bool extended) const override
    {
        if (!m_answers || (extended && m_basicOnly))
            return false;
        info = m_info;
        return true;
    }
    bool m_basicOnly = false;

private:
    OsVersionInfo m_info;
    bool m_answers;
};

} // namespace

TEST(OsVersion, BluetoothIsUsableFromXpServicePack2On)
{
    // Version 5.1 needs the exact text "Service Pack 2" or a later one (the lower-case spelling
    // fails); 5.2 fails even with SP2; 6.0 and later pass with no service pack; a failed query
    // gives false.
    EXPECT_TRUE(IsWindowsBluetoothUsable(FakeOsVersion(5, 1, "Service Pack 2")));
    EXPECT_TRUE(IsWindowsBluetoothUsable(FakeOsVersion(5, 1, "Service Pack 3")));
    EXPECT_FALSE(IsWindowsBluetoothUsable(FakeOsVersion(5, 1, "Service Pack 1")));
    EXPECT_FALSE(IsWindowsBluetoothUsable(FakeOsVersion(5, 1, "service pack 2")));
    EXPECT_FALSE(IsWindowsBluetoothUsable(FakeOsVersion(5, 2, "Service Pack 2")));
    EXPECT_TRUE(IsWindowsBluetoothUsable(FakeOsVersion(6, 0, "")));
    EXPECT_TRUE(IsWindowsBluetoothUsable(FakeOsVersion(10, 0, "")));
    EXPECT_FALSE(IsWindowsBluetoothUsable(FakeOsVersion(10, 0, "", false)));

    FakeOsVersion basicOnly(6, 1, "");
    basicOnly.m_basicOnly = true;
    EXPECT_TRUE(IsWindowsBluetoothUsable(basicOnly)) << "falls back to the basic record";

    EXPECT_TRUE(IsWindowsBluetoothUsable()) << "this system counts as current";
}

TEST(OsVersion, NamedVersionsNeedTheNtPlatform)
{
    // Each named check needs its exact major.minor on the NT platform; 6.2 is Windows 8 and not
    // Windows 7, and platform 1 makes 5.1 not XP.
    EXPECT_TRUE(IsWindowsXP(FakeOsVersion(5, 1, "")));
    EXPECT_TRUE(IsWindowsVista(FakeOsVersion(6, 0, "")));
    EXPECT_TRUE(IsWindows7(FakeOsVersion(6, 1, "")));
    EXPECT_TRUE(IsWindows8(FakeOsVersion(6, 2, "")));
    EXPECT_FALSE(IsWindows7(FakeOsVersion(6, 2, "")));
    EXPECT_FALSE(IsWindowsXP(FakeOsVersion(5, 1, "", true, 1)));
    // Called without a fake, the checks query the running system, which the test expects to be
    // neither XP nor 8.
    EXPECT_FALSE(IsWindowsXP());
    EXPECT_FALSE(IsWindows8());
}

// The mark is a lock file named after the id inside the given folder. A second mark with the same
// id reports kErrorAlreadyExists yet still counts as held, so later starts see it too: after first
// is released, second still blocks third, and only when second and third are gone does fourth get
// 0.
TEST(SingleInstance, SecondHolderLearnsThatTheFirstRunsUntilAllAreGone)
{
    TempFolder folder;
    auto first = std::make_unique<CSingleInstanceMutex>("{GUID}", folder.Path());
    EXPECT_EQ(first->LastError(), 0);
    EXPECT_TRUE(first->Held());
    EXPECT_EQ(first->Path(), folder / "{GUID}.lock");

    auto second = std::make_unique<CSingleInstanceMutex>("{GUID}", folder.Path());
    EXPECT_EQ(second->LastError(), kErrorAlreadyExists);
    EXPECT_TRUE(second->Held()) << "a refused start still marks itself until it ends";

    first.reset();
    CSingleInstanceMutex third("{GUID}", folder.Path());
    EXPECT_EQ(third.LastError(), kErrorAlreadyExists) << "the second still runs";

    second.reset();
    third.Close();
    CSingleInstanceMutex fourth("{GUID}", folder.Path());
    EXPECT_EQ(fourth.LastError(), 0);

    CSingleInstanceMutex other("{OTHER}", folder.Path());
    EXPECT_EQ(other.LastError(), 0) << "another name is another mark";
}

TEST(SingleInstance, AFolderThatCannotHoldTheMarkIsNoOtherInstance)
{
    // A folder that does not exist gives a nonzero error other than already-exists and holds
    // nothing, so a caller would not take it for a running instance.
    CSingleInstanceMutex mark("{GUID}", "/nonexistent-quorin-folder");
    EXPECT_FALSE(mark.Held());
    EXPECT_NE(mark.LastError(), 0);
    EXPECT_NE(mark.LastError(), kErrorAlreadyExists);
}

TEST(SingleInstance, ASpoiltMarkOrFolderIsAnErrorAndNeverAWaitWithoutEnd)
{
    // What another user or program may have left: the folder to use, a lock
    // held by another open file description, and whether this user could
    // make the case at all (only root can give a folder away).
    struct Spoilt {
        std::string folder;
        // -1 means the case leaves no descriptor to close afterwards.
        int lockedFd = -1;
        bool made = true;
    };
    // Opens or creates the file on its own descriptor and takes a nonblocking exclusive flock
    // there; since flock locks belong to open file descriptions, this lock conflicts with any lock
    // the mark takes through its own open. The descriptor is returned so the case can close it
    // afterwards.
    const auto lockExclusively = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << path;
        return fd;
    };
    using Spoil = std::function<Spoilt(const TempFolder&)>;
    // Each case builds one spoilt state in a fresh folder: an exclusive lock on the mark or on its
    // .guard file, a FIFO or a symbolic link where the mark file goes, a folder that group and
    // others may read, a folder owned by another user, and a symbolic link given as the folder.
    const std::pair<const char*, Spoil> cases[] = {
        {"mark locked exclusively", [&](const TempFolder& f) { return Spoilt{f.Path(), lockExclusively(f / "{GUID}.lock")}; }},
        {"guard locked exclusively", [&](const TempFolder& f) { return Spoilt{f.Path(), lockExclusively(f / "{GUID}.guard")}; }},
        {"FIFO as the mark", [](const TempFolder& f) {
             EXPECT_EQ(::mkfifo((f / "{GUID}.lock").c_str(), 0600), 0);
             return Spoilt{f.Path()};
         }},
        {"symbolic link as the mark", [](const TempFolder& f) {
             WriteFile(f / "elsewhere", "");
             fs::create_symlink(f / "elsewhere", f / "{GUID}.lock");
             return Spoilt{f.Path()};
         }},
        {"folder open to others", [](const TempFolder& f) {
             fs::permissions(f.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                     fs::perms::others_read | fs::perms::others_exec);
             return Spoilt{f.Path()};
         }},
        {"folder of another user", [](const TempFolder& f) {
             // chown to 65534 works only with privilege; when it fails, made is false and the loop
             // skips the case.
             return Spoilt{f.Path(), -1, ::chown(f.Path().c_str(), 65534, 65534) == 0};
         }},
        {"symbolic link as the folder", [](const TempFolder& f) {
             fs::create_symlink(f.Path(), f / "link");
             return Spoilt{f / "link"};
         }},
    };
    for (const auto& [what, spoil] : cases) {
        TempFolder folder;
        const Spoilt spoilt = spoil(folder);
        if (!spoilt.made)
            continue;
        // Returning at all is the point: no case may wait for ever.
        CSingleInstanceMutex mark("{GUID}", spoilt.folder, std::chrono::milliseconds(50));
        // Every spoilt case must end in a plain error rather than already-exists: a lock held by
        // some other party, or a mark that is not a private regular file, is not taken as a
        // running instance.
        EXPECT_NE(mark.LastError(), 0) << what;
        EXPECT_NE(mark.LastError(), kErrorAlreadyExists) << what;
        EXPECT_FALSE(mark.Held()) << what;
        if (spoilt.lockedFd >= 0)
            ::close(spoilt.lockedFd);
    }

    // After the loop, a normal pair checks the good path again and that the mark file is created
    // with mode 0600.
    TempFolder folder;
    CSingleInstanceMutex first("{GUID}", folder.Path());
    CSingleInstanceMutex second("{GUID}", folder.Path());
    EXPECT_EQ(first.LastError(), 0);
    EXPECT_EQ(second.LastError(), kErrorAlreadyExists);
    struct stat info {};
    ASSERT_EQ(::stat(first.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the mark is the user's alone";
}

// ProgramFoldersOf takes the program's path and the user's settings folder. For prefix/bin/program
// it finds data under prefix/share and libraries under prefix/lib; for a program in the build
// folder it finds both beside the program.
TEST(ProgramFiles, FoundFromTheProgramsOwnPathInEitherLayout)
{
    TempFolder root;
    const fs::path base = root.Path();
    const auto touch = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    };
    fs::create_directories(base / "settings");

    // Installed: bin/, lib/quorin and share/quorin beside each other.
    touch(base / "prefix/share/quorin/Species&Breeds.txt");
    touch(base / "prefix/lib/quorin/libzelbex.so");
    const ProgramFolders installed = ProgramFoldersOf(base / "prefix/bin/quorin", base / "settings");
    EXPECT_EQ(installed.data, base / "prefix/share/quorin");
    EXPECT_EQ(ProgramLibraryPath(installed, "libzelbex.so"), base / "prefix/lib/quorin/libzelbex.so");
    EXPECT_EQ(FindProgramFile(installed, "Species&Breeds.txt"), base / "prefix/share/quorin/Species&Breeds.txt");
    EXPECT_EQ(FindProgramFile(installed, "CO2_Reorder.txt"), fs::path()) << "a missing file is no path";

    // The build folder: everything beside the program.
    touch(base / "build/Species&Breeds.txt");
    touch(base / "build/libzelbex.so");
    const ProgramFolders built = ProgramFoldersOf(base / "build/quorin", base / "settings");
    EXPECT_EQ(FindProgramFile(built, "Species&Breeds.txt"), base / "build/Species&Breeds.txt");
    EXPECT_EQ(ProgramLibraryPath(built, "libzelbex.so"), base / "build/libzelbex.so");

    // The user's copy comes first, and only for the files the user may supply.
    touch(base / "prefix/share/quorin/customlogo.bmp");
    EXPECT_EQ(FindUserOrProgramFile(installed, "customlogo.bmp"), base / "prefix/share/quorin/customlogo.bmp");
    touch(base / "settings/customlogo.bmp");
    touch(base / "settings/Species&Breeds.txt");
    EXPECT_EQ(FindUserOrProgramFile(installed, "customlogo.bmp"), base / "settings/customlogo.bmp");
    // FindProgramFile never looks in the settings folder, so the Species&Breeds.txt placed there
    // is passed over for the installed copy.
    EXPECT_EQ(FindProgramFile(installed, "Species&Breeds.txt"), base / "prefix/share/quorin/Species&Breeds.txt");

    // Never the folder the program was started from.
    const fs::path started = fs::current_path();
    // The working directory is switched to a folder that does hold customlogo.bmp, while the build
    // folder has none, so the empty result shows the search never falls back to the current
    // directory. The old directory is restored afterwards so later tests are unaffected, and
    // EXPECT rather than ASSERT makes sure that line is reached.
    fs::current_path(base / "settings");
    EXPECT_EQ(FindProgramFile(built, "customlogo.bmp"), fs::path());
    fs::current_path(started);
}
