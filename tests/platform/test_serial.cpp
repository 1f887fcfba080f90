/*
 * Tests CSerial against a simulated remote end on a pseudo-terminal. It covers COM-name resolution
 * through a port map and raw transfer of all 256 byte values both ways. It checks the codes and
 * failure texts of Open, every call on a closed port, and line settings and handshaking. It also
 * covers event masks, overlapped and timed calls, time-outs, Close waking a blocked write, writes
 * from two threads, hang-up, and permission errors on device files. Fixture tests need the remote
 * to be ready before their bodies run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <optional>
#include <grp.h>
#include <unistd.h>

#include "platform/Event.h"
#include "platform/PortMap.h"
#include "platform/Serial.h"
#include "sim/SimRemote.h"

namespace {

// A long limit for waits that should succeed, so a slow machine does not fail them. Waits that are
// meant to time out use 20 to 200 ms instead.
constexpr uint32_t kWaitMs = 10000;

class SerialPort : public ::testing::Test {
protected:
    // A fatal failure in SetUp stops the test before its body, so no port test runs without a
    // working remote.
    void SetUp() override { ASSERT_TRUE(remote.Ok()); }

    // Reads until `count` bytes have come or the wait runs out.
    std::vector<uint8_t> ReadAtLeast(CSerial& port, std::size_t count)
    {
        // Each pass waits for an event and then reads up to 256 bytes. A failed wait or read ends
        // the loop early, so the caller's comparison shows what is missing. The result can exceed
        // count.
        std::vector<uint8_t> got;
        while (got.size() < count) {
            if (port.WaitEvent(nullptr, kWaitMs) != kSerialOk)
                break;
            uint8_t buffer[256];
            uint32_t n = 0;
            if (port.Read(buffer, sizeof buffer, &n, nullptr, kWaitMs) != kSerialOk)
                break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    SimRemote remote;
};

// A port map backed by a plain std::map, so each test chooses which COM names have an entry.
class MapOf : public IPortMap {
public:
    std::map<std::string, std::string> entries;
    std::optional<std::string> Lookup(const std::string& name) const override
    {
        auto found = entries.find(name);
        if (found == entries.end())
            return std::nullopt;
        return found->second;
    }
};

}  // namespace

TEST(PortMap, ComNamesResolveThroughTheMapElseToTtyS)
{
    // "\\\\.\\COM5" and "com5" both find the COM5 entry, so the device prefix and case do not
    // matter. COM6 has no entry and maps to /dev/ttyS5, its number minus one.
    MapOf map;
    map.entries["COM5"] = "/dev/rfcomm0";
    EXPECT_EQ(ResolveSerialDevice("\\\\.\\COM5", &map), "/dev/rfcomm0");
    EXPECT_EQ(ResolveSerialDevice("com5", &map), "/dev/rfcomm0");
    EXPECT_EQ(ResolveSerialDevice("\\\\.\\COM6", &map), "/dev/ttyS5");
    // "Com012" is read as 12 and gives ttyS11. COM1 gives ttyS0. COM0 and COMX are not port
    // numbers, so the text passes through as a path.
    EXPECT_EQ(ResolveSerialDevice("\\\\.\\Com012", nullptr), "/dev/ttyS11");
    EXPECT_EQ(ResolveSerialDevice("COM1", nullptr), "/dev/ttyS0");
    // Not a COM port name: the text is the path.
    EXPECT_EQ(ResolveSerialDevice("COM0", nullptr), "COM0");
    EXPECT_EQ(ResolveSerialDevice("COMX", nullptr), "COMX");
    EXPECT_EQ(ResolveSerialDevice("/dev/pts/7", &map), "/dev/pts/7");
}

TEST_F(SerialPort, OpensAMappedComPortAndPassesEveryByteBothWaysUnchanged)
{
    MapOf map;
    // The map sends COM7 to the remote's pseudo-terminal, so Open must go through the map to reach
    // it.
    map.entries["COM7"] = remote.DevicePath();
    CSerial port;
    port.SetPortMap(&map);
    // The last argument true allows the time-limited reads and writes used below; the plain-port
    // test shows that false refuses them.
    ASSERT_EQ(port.Open("\\\\.\\COM7", 0, 0, true), kSerialOk);

    // Bytes a cooked line would echo, translate or swallow.
    std::vector<uint8_t> all;
    // All 256 byte values, including the control characters a cooked terminal would act on.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<uint8_t>(i));
    ASSERT_TRUE(remote.Send(all));
    EXPECT_EQ(ReadAtLeast(port, all.size()), all);

    // The remote must receive exactly the same bytes, with nothing echoed back or translated.
    uint32_t written = 0;
    ASSERT_EQ(port.Write(all.data(), all.size(), &written, nullptr, kWaitMs), kSerialOk);
    EXPECT_EQ(written, all.size());
    ASSERT_TRUE(remote.WaitForBytes(all.size(), kWaitMs));
    EXPECT_EQ(remote.Received(), all) << "the PC's port must not echo or translate";
}

TEST_F(SerialPort, OpenRefusals)
{
    CSerial missing;
    MapOf map;
    map.entries["COM9"] = "/dev/no-such-quorin-port";
    missing.SetPortMap(&map);
    // The COM name resolves to a missing device. The failure text names the resolved path, not the
    // COM name.
    EXPECT_EQ(missing.Open("\\\\.\\COM9"), kSerialNotFound);
    EXPECT_EQ(missing.GetLastError(), kSerialNotFound);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.OpenFailure(), "/dev/no-such-quorin-port: no such device") << "the device the name led to";

    CSerial first;
    ASSERT_EQ(first.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    // A second Open on the same object is refused with its own code. The port stays open, and the
    // write of "ok" still reaches the remote.
    EXPECT_EQ(first.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialAlreadyOpen);
    EXPECT_EQ(first.OpenFailure(), remote.DevicePath() + ": already open in Quorin") << "never an empty reason";
    EXPECT_TRUE(first.IsOpen()) << "a refused second Open leaves the port as it was";
    EXPECT_EQ(first.WriteString("ok", nullptr, nullptr, kWaitMs), kSerialOk);
    ASSERT_TRUE(remote.WaitForBytes(2, kWaitMs));

    CSerial second;
    // A second object is denied while the first holds the port. After the first closes, the second
    // opens, and its failure text is cleared.
    EXPECT_EQ(second.Open(remote.DevicePath().c_str()), kSerialAccessDenied) << "the port is held exclusively";
    EXPECT_EQ(second.OpenFailure(), remote.DevicePath() + ": busy; another program holds it");
    ASSERT_EQ(first.Close(), kSerialOk);
    EXPECT_EQ(second.Open(remote.DevicePath().c_str()), kSerialOk) << "closing releases the port";
    EXPECT_EQ(second.OpenFailure(), "") << "an open that succeeds leaves no reason behind";
}

TEST_F(SerialPort, EveryCallOnAClosedPortGivesInvalidHandle)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    EXPECT_EQ(port.Close(), kSerialOk);
    uint8_t byte = 0;
    // n starts at 99 so the test can see that a refused Write sets the count to 0.
    uint32_t n = 99;
    EXPECT_EQ(port.Write("x", 1, &n), kSerialInvalidHandle);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(port.Read(&byte, 1, &n), kSerialInvalidHandle);
    EXPECT_EQ(port.Setup(115200, 8, 0, 0), kSerialInvalidHandle);
    EXPECT_EQ(port.SetMask(CSerial::kDefaultMask), kSerialInvalidHandle);
    EXPECT_EQ(port.WaitEvent(), kSerialInvalidHandle);
    EXPECT_EQ(port.SetupHandshaking(0), kSerialInvalidHandle);
    // On a closed port every getter returns -1 instead of a stale setting.
    EXPECT_EQ(port.GetBaudrate(), -1);
    EXPECT_EQ(port.GetDataBits(), -1);
    EXPECT_EQ(port.GetParity(), -1);
    EXPECT_EQ(port.GetStopBits(), -1);
    EXPECT_EQ(port.GetHandshaking(), -1);
    EXPECT_EQ(port.GetLastError(), kSerialInvalidHandle);
    EXPECT_EQ(port.Close(), kSerialOk) << "closing twice is harmless";
}

TEST_F(SerialPort, LineSettingsRoundTripAndBadValuesChangeNothing)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str()), kSerialOk);
    // A freshly opened port starts with the default event mask.
    EXPECT_EQ(port.GetEventMask(), CSerial::kDefaultMask);

    ASSERT_EQ(port.Setup(115200, 8, CSerial::kParityNone, CSerial::kStop1), kSerialOk);
    EXPECT_EQ(port.GetBaudrate(), 115200);
    EXPECT_EQ(port.GetDataBits(), 8);
    EXPECT_EQ(port.GetParity(), CSerial::kParityNone);
    EXPECT_EQ(port.GetStopBits(), CSerial::kStop1);

    ASSERT_EQ(port.Setup(9600, 8, CSerial::kParityNone, CSerial::kStop2), kSerialOk);
    EXPECT_EQ(port.GetBaudrate(), 9600);
    EXPECT_EQ(port.GetStopBits(), CSerial::kStop2);
    // A pseudo-terminal is always 8 bits without parity: a setting the
    // device does not take is refused, never reported as done.
    EXPECT_EQ(port.Setup(19200, 7, CSerial::kParityEven, CSerial::kStop1), kSerialInvalidParameter);
    EXPECT_EQ(port.GetBaudrate(), 9600);
    EXPECT_EQ(port.GetDataBits(), 8);
    EXPECT_EQ(port.GetParity(), CSerial::kParityNone);

    // 12345 is not a standard rate, 9 data bits and parity 7 are out of range, and 1.5 stop bits
    // is refused. None of them changes the line.
    EXPECT_EQ(port.Setup(12345, 8, 0, 0), kSerialInvalidParameter);
    EXPECT_EQ(port.Setup(115200, 9, 0, 0), kSerialInvalidParameter);
    EXPECT_EQ(port.Setup(115200, 8, 7, 0), kSerialInvalidParameter);
    EXPECT_EQ(port.Setup(115200, 8, 0, CSerial::kStop1_5), kSerialInvalidParameter);
    EXPECT_EQ(port.GetBaudrate(), 9600) << "a refused setup leaves the line as it was";
    EXPECT_EQ(port.GetStopBits(), CSerial::kStop2);
}

TEST_F(SerialPort, HandshakingModesAndRefusedModes)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str()), kSerialOk);
    ASSERT_EQ(port.SetupHandshaking(CSerial::kHandshakeHardware), kSerialOk);
    EXPECT_EQ(port.GetHandshaking(), CSerial::kHandshakeHardware);
    // 3 is none of the handshake modes, so it is refused and the mode stays hardware.
    EXPECT_EQ(port.SetupHandshaking(3), kSerialInvalidArg);
    EXPECT_EQ(port.GetHandshaking(), CSerial::kHandshakeHardware) << "a refused mode changes nothing";
    ASSERT_EQ(port.SetupHandshaking(CSerial::kHandshakeSoftware), kSerialOk);
    EXPECT_EQ(port.GetHandshaking(), CSerial::kHandshakeSoftware);
    ASSERT_EQ(port.SetupHandshaking(CSerial::kHandshakeOff), kSerialOk);
    EXPECT_EQ(port.GetHandshaking(), CSerial::kHandshakeOff);

    EXPECT_EQ(port.SetupReadTimeouts(2), kSerialInvalidArg);
    // A pseudo-terminal has no modem lines: no error, no status.
    EXPECT_EQ(port.SetDTR(false), kSerialOk);
    uint32_t status = 0xFF;
    // Without modem lines, GetModemStatus reports false and sets status to 0 even though it
    // started at 0xFF.
    EXPECT_FALSE(port.GetModemStatus(status));
    EXPECT_EQ(status, 0u);
}

TEST_F(SerialPort, EventCharacterAddsItsEventToTheMask)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    // With its second argument true, SetEventChar also adds kEventRxFlag to the current mask; with
    // false it only changes the character.
    ASSERT_EQ(port.SetEventChar('\r', true), kSerialOk);
    EXPECT_EQ(port.GetEventChar(), '\r');
    EXPECT_EQ(port.GetEventMask(), CSerial::kDefaultMask | CSerial::kEventRxFlag);
    ASSERT_EQ(port.SetEventChar('>', false), kSerialOk);
    EXPECT_EQ(port.GetEventChar(), '>');
    // SetMask replaces the whole mask, so the RxFlag bit added above is gone.
    ASSERT_EQ(port.SetMask(CSerial::kEventRxChar), kSerialOk);
    EXPECT_EQ(port.GetEventMask(), CSerial::kEventRxChar);
}

TEST_F(SerialPort, PlainPortRefusesOverlappedFormsAndTimeouts)
{
    CSerial port;
    // The last argument false opens a plain port. Any call below with a time limit or an
    // overlapped block then returns invalid function.
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, false), kSerialOk);
    uint8_t buffer[8];
    uint32_t n = 0;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &n, nullptr, 100), kSerialInvalidFunction);
    CEvent done;
    SerialOverlapped overlapped {&done};
    EXPECT_EQ(port.Write("x", 1, &n, &overlapped), kSerialInvalidFunction);
    EXPECT_EQ(port.WaitEvent(nullptr, 100), kSerialInvalidFunction);
    // Without a time limit the plain forms work.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &n), kSerialOk);
    EXPECT_EQ(n, 0u) << "non-blocking reads return at once with what is there";
    EXPECT_EQ(port.Write("x", 1, &n), kSerialOk);
    EXPECT_EQ(n, 1u);
}

TEST_F(SerialPort, OverlappedCallsCompleteAndSetTheCallersEvent)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    // A manual-reset event stays set after the call, so IsSet can be checked. It must be reset by
    // hand before the second use.
    CEvent done(CEvent::Reset::Manual);
    SerialOverlapped overlapped {&done};
    uint32_t n = 0;
    // The overlapped write finishes before it returns and sets the caller's event; it never
    // reports pending.
    ASSERT_EQ(port.Write("abc", 3, &n, &overlapped, kWaitMs), kSerialOk) << "never left pending";
    EXPECT_EQ(n, 3u);
    EXPECT_TRUE(done.IsSet());

    done.ResetEvent();
    ASSERT_TRUE(remote.Send(std::string("xy")));
    ASSERT_EQ(port.WaitEvent(&overlapped, kWaitMs), kSerialOk);
    EXPECT_TRUE(done.IsSet());
    // The event word shows that received characters triggered the wait.
    EXPECT_EQ(port.GetEventsReceived() & CSerial::kEventRxChar, CSerial::kEventRxChar);
}

TEST_F(SerialPort, WaitAndBlockingReadTimeOut)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    // Nothing has been sent, so a 20 ms wait must time out.
    EXPECT_EQ(port.WaitEvent(nullptr, 20), kSerialTimeout);

    // After this Read waits to fill the whole buffer, so the 10-byte read below waits for 6 more
    // bytes that never come.
    ASSERT_EQ(port.SetupReadTimeouts(CSerial::kReadBlocking), kSerialOk);
    ASSERT_TRUE(remote.Send(std::string("1234")));
    // The bytes are in before the read starts, so only the missing six are
    // waited for, however slow the machine.
    ASSERT_EQ(port.WaitEvent(nullptr, kWaitMs), kSerialOk);
    uint8_t buffer[10];
    uint32_t n = 0;
    // Only 4 of 10 bytes arrive. The read times out after 200 ms and still reports the 4 it got.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &n, nullptr, 200), kSerialTimeout);
    EXPECT_EQ(n, 4u) << "what arrived before the time-out is kept";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), "1234");
}

TEST_F(SerialPort, WriteToAStalledRemoteTimesOut)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    // Once stalled, the remote stops reading, so a 1 MiB write fills the line and stops at its 100
    // ms limit part-way.
    remote.Stall();
    std::vector<uint8_t> lots(1 << 20, 0x55);
    uint32_t written = 0;
    EXPECT_EQ(port.Write(lots.data(), lots.size(), &written, nullptr, 100), kSerialTimeout);
    EXPECT_LT(written, lots.size());
    EXPECT_EQ(port.GetLastError(), kSerialTimeout);
}

TEST_F(SerialPort, CloseDuringABlockedWriteReturnsAtOnce)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    remote.Stall();
    std::vector<uint8_t> lots(1 << 20, 0x55);
    uint32_t written = 0;
    // Fill the line first, so the next write blocks at once.
    ASSERT_EQ(port.Write(lots.data(), lots.size(), &written, nullptr, 50), kSerialTimeout);

    CEvent started, finished;
    std::atomic<int32_t> result {-1};
    // The thread writes with a 25 s limit. started only shows the thread began, so Close may come
    // before the Write or during it, and either result below is accepted.
    std::thread writer([&] {
        started.Set();
        result = port.Write(lots.data(), lots.size(), nullptr, nullptr, 25000);
        finished.Set();
    });
    ASSERT_TRUE(started.Wait(kWaitMs));
    EXPECT_EQ(port.Close(), kSerialOk);
    // A 20 s wait is shorter than the write's 25 s limit, so the writer finishing within it means
    // it did not wait out its limit.
    EXPECT_TRUE(finished.Wait(20000)) << "Close must wake a write before its 25 s time-out";
    writer.join();
    // Aborted in flight, or refused if Close came first: never a success.
    EXPECT_TRUE(result == kSerialAborted || result == kSerialInvalidHandle) << result;
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPort, WritesOfTwoThreadsNeverInterleave)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    constexpr int kBlocks = 200;
    // 200 blocks of 700 bytes per thread gives 280000 bytes in all.
    constexpr std::size_t kBlock = 700;
    auto writer = [&](char letter) {
        const std::string block(kBlock, letter);
        for (int i = 0; i < kBlocks; ++i)
            ASSERT_EQ(port.Write(block.data(), block.size(), nullptr, nullptr, kWaitMs), kSerialOk);
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();
    ASSERT_TRUE(remote.WaitForBytes(2 * kBlocks * kBlock, kWaitMs));
    const std::vector<uint8_t> got = remote.Received();
    ASSERT_EQ(got.size(), 2 * kBlocks * kBlock);
    // Each Write is exactly one block, so each 700-byte-aligned slice must hold one letter
    // throughout. A mixed slice means two writes interleaved.
    for (std::size_t at = 0; at < got.size(); at += kBlock)
        for (std::size_t i = 1; i < kBlock; ++i)
            ASSERT_EQ(got[at + i], got[at]) << "block at " << at << " is mixed";
}

TEST_F(SerialPort, HangUpEndsWritesAndReadsGiveNothing)
{
    CSerial port;
    ASSERT_EQ(port.Open(remote.DevicePath().c_str(), 0, 0, true), kSerialOk);
    // After the remote hangs up, the next wait returns with the error event set and
    // ClearCommErrors returns a non-zero error word.
    remote.HangUp();
    ASSERT_EQ(port.WaitEvent(nullptr, kWaitMs), kSerialOk);
    EXPECT_EQ(port.GetEventsReceived() & CSerial::kEventError, CSerial::kEventError);
    uint32_t errors = 0;
    ASSERT_EQ(port.ClearCommErrors(errors), kSerialOk);
    EXPECT_NE(errors, 0u);
    EXPECT_TRUE(port.IsHungUp());
    // After a hang-up, writes fail with not connected, while reads succeed and return no bytes. n
    // starts at 7 so the test can see it set to 0.
    EXPECT_EQ(port.Write("x", 1, nullptr, nullptr, kWaitMs), kSerialNotConnected);
    uint8_t buffer[8];
    uint32_t n = 7;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &n, nullptr, kWaitMs), kSerialOk);
    EXPECT_EQ(n, 0u);
    // Reported once: the next wait has nothing to say.
    EXPECT_EQ(port.WaitEvent(nullptr, 20), kSerialTimeout);
    EXPECT_EQ(port.Close(), kSerialOk);
}

TEST(SerialDevice, ADirectoryOrPlainFileIsNoSerialPort)
{
    // The process id in the folder name keeps parallel runs from sharing it.
    const auto folder = std::filesystem::temp_directory_path() / ("quorin_serial_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "not_a_port";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    CSerial port;
    // A regular file and a folder both fail to open, and the port stays closed.
    EXPECT_NE(port.Open(file.c_str()), kSerialOk);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.Open(folder.c_str()), kSerialOk);
    std::filesystem::remove_all(folder);
}

// Run as an ordinary user: root opens any device. The group is named only
// where joining it would let the user in.
TEST(SerialDevice, ADeviceWithoutPermissionSaysWhoMayOpenIt)
{
    // Root passes every permission check, so the test would not see a denial.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens any device";
    namespace fs = std::filesystem;
    const auto folder = fs::temp_directory_path() / ("quorin_serial_perm_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The group of the effective gid is the name the advice must give when group members may read
    // and write.
    const struct group* owner = ::getgrgid(::getegid());
    ASSERT_NE(owner, nullptr);
    const std::string ownGroup = owner->gr_name;
    const struct {
        fs::perms mode;
        std::string advice;
    } cases[] = {
        // 0600 root:root, as /dev/ttyS0: only its owner.
        {fs::perms::none, "only its owner may open it; an administrator must give it to the group dialout (a udev rule)"},
        {fs::perms::group_read, "only its owner may open it; an administrator must give it to the group dialout (a udev rule)"},
        // 0660 root:dialout: the group lets its members in.
        {fs::perms::group_read | fs::perms::group_write,
         "the user must be in the group that owns the device (" + ownGroup + ") and log in again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advice);
        const auto device = folder / "ttyUSB0";
        std::FILE* f = std::fopen(device.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // permissions replaces the whole mode, owner bits included, so even the test's own user
        // cannot open the file.
        fs::permissions(device, c.mode);
        CSerial port;
        EXPECT_EQ(port.Open(device.c_str()), kSerialAccessDenied);
        EXPECT_EQ(port.OpenFailure(), device.string() + ": permission denied; " + c.advice);
        fs::remove(device);
    }
    fs::remove_all(folder);
}
