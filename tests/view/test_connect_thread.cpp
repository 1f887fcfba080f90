/*
 * Tests the connection to the wireless remote. CConnectMachine steps through its states (close,
 * wait, open, awaiting the first message, set-up check, watching), and CConnectThread runs that
 * machine on a thread. The Connect fixture fakes everything the machine takes through
 * ConnectEnvironment: the port records each call and can answer, fail, hang up or stay open, while
 * the view actions and posted window messages are recorded. The clock is a counter that Run moves
 * by the thread's step wait and that the machine's own sleeps move too. Tests set g_liveData and
 * the configuration directly, then read back states, port calls, posts, queued commands and log
 * lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/RemoteConfiguration.h"
#include "link/EcgChain.h"
#include "link/LiveData.h"
#include "link/RemoteCommands.h"
#include "link/SerialMoval.h"
#include "link/TermTextModel.h"
#include "link/WriteQueue.h"
#include "platform/Prompter.h"
#include "platform/SerialErrors.h"
#include "platform/Thread.h"
#include "view/ConnectMachine.h"
#include "view/ConnectThread.h"
#include "view/DisplayPar.h"

namespace {

// FakeWindow returns this handle. It appears in the open call's arguments, and every post must
// target it.
constexpr WindowHandle kViewWindow = 7;
// The status flag the tests use for a remote reporting its notch on. SetUp sets it so that the
// default notch setting of 1 agrees.
constexpr uint32_t kNotchOn = 0x80;
constexpr uint32_t kHangGuardMs = 30000;  // only against a hang

std::string Joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// The last `n` items, joined (all of them when there are fewer).
std::string Last(const std::vector<std::string>& items, std::size_t n)
{
    // Builds a vector from the tail. With 5 items and n = 3 it takes the last three; an n beyond
    // the size takes all of them.
    return Joined({items.end() - std::ptrdiff_t(std::min(n, items.size())), items.end()});
}

int Count(const std::vector<std::string>& items, const std::string& item)
{
    return static_cast<int>(std::count(items.begin(), items.end(), item));
}

// Each value is preceded by a space, so Args({115200, 8}) gives " 115200 8", ready to append to a
// call name. Bools pass as 0 or 1.
std::string Args(std::initializer_list<int64_t> values)
{
    std::string out;
    for (const int64_t value : values)
        out += " " + std::to_string(value);
    return out;
}

// A port whose remote, once open, has its first message decoded at once.
struct FakePort : IConnectPort {
    int32_t openResult = kSerialOk;
    // staysOpen keeps IsOpen true through Close, and hungUp counts only while the port is open.
    bool answers = true, staysOpen = false, programming = false, terminal = false, open = false, hungUp = false;
    int32_t kind = kDeviceTarvikPlus;
    uint16_t features = 0x0F;
    int protocol = kStreamLegacy, opens = 0;
    std::string openedBy, failure;  // failure: the reason of every failed open; empty: one per open
    std::vector<std::string> calls;
    std::function<void(int open)> onOpen;  // inside each open, numbered from 1

    int32_t Open(const std::string& device, const IWindowObject* window, uint32_t message, uint32_t in,
                 uint32_t out) override
    {
        // Counted before onOpen runs, so the callback gets the 1-based number of this open.
        ++opens;
        if (onOpen)
            onOpen(opens);
        // Records the calling thread, so a thread test can check that the open ran on the connect
        // thread.
        openedBy = GetThreadName();
        // Logged as 1 when the message is the registered link message, else 0. The line reads
        // "open <device> <window> <1/0> <in> <out>".
        const bool linkMessage = message == RegisterWindowMessage("CSerialMoval_DefaultComMsg");
        Add("open " + device + Args({int64_t(window->GetSafeHwnd()), linkMessage, in, out}));
        open = openResult == kSerialOk;
        // An answering remote's first packet counts as received at once, which lets the machine
        // leave its wait for first data.
        if (open && answers)
            g_liveData.packetReceived = 1;
        return openResult;
    }
    int32_t Setup(int32_t baud, int32_t bits, int32_t parity, int32_t stop) override
    {
        return Add("setup" + Args({baud, bits, parity, stop}));
    }
    int32_t SetupHandshaking(int32_t mode) override { return Add("handshaking" + Args({mode})); }
    int32_t SetDTR(bool on) override { return Add("dtr" + Args({on})); }
    int32_t SetMask(uint32_t mask) override { return Add("mask" + Args({mask})); }
    int32_t Close() override
    {
        // Closing leaves the port open only when staysOpen is set, which exposes the machine's
        // bounded wait for the close.
        open = open && staysOpen;
        return Add("close");
    }
    bool IsOpen() const override { return open; }
    std::string ErrorText(int32_t code) const override { return "error" + Args({code}); }
    std::string OpenFailure() const override
    {
        // The default reason carries the open count, "/dev/x 3: no such device" on the third open,
        // so each attempt's log line differs.
        return failure.empty() ? "/dev/x" + Args({opens}) + ": no such device" : failure;
    }
    bool ResetLinkState() override { return Add("reset") == kSerialOk; }
    void SetFirstBuffer() override { Add("first buffer"); }
    int StreamProtocol() const override { return protocol; }
    bool IsProgramming() const override { return programming; }
    bool TerminalHoldsLink() const override { return terminal; }
    bool IsHungUp() const override { return open && hungUp; }
    // Every recorded call succeeds.
    int32_t Add(const std::string& call)
    {
        calls.push_back(call);
        return kSerialOk;
    }
};

struct FakeActions : IConnectViewActions {
    std::vector<std::string> calls;
    std::string boxText, boxCaption;
    uint32_t boxType = 0;

    void ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override
    {
        boxText = text;
        boxCaption = caption;
        boxType = type;
        calls.push_back("box");
    }
    void ClearMarkAndBanner() override { calls.push_back("clear mark"); }
    void CloseRemoteMenu(bool idZero) override { calls.push_back(idZero ? "close menu, id 0" : "close menu"); }
    void RequestGasServicePoll() override { calls.push_back("gas poll"); }
    void RequestContainerKeepAlive() override { calls.push_back("keep-alive"); }
    void RequestRemoteVersion() override { calls.push_back("version request"); }
    void RestartVersionTimer() override { calls.push_back("version timer"); }
    void ResumeRemoteRecording() override { calls.push_back("record"); }
    void StartCommandWriter() override { calls.push_back("writer"); }
    // Records the wait text itself, so a test can count the exact message shown.
    void ShowPortWait(const std::string& text) override { calls.push_back(text); }
};

struct FakeWindow : IWindowObject {
    WindowHandle GetSafeHwnd() const override { return kViewWindow; }
};

struct FakeOs : IOsVersion {
    uint32_t major = 10, minor = 0;
    bool Query(OsVersionInfo& info, bool) const override
    {
        // Reports the chosen version on the NT platform and always succeeds.
        info = {major, minor, kPlatformWin32Nt, {}};
        return true;
    }
};

// Everything the connection takes, faked; the clock moves only when told.
class Connect : public ::testing::Test {
protected:
    // Tests with cases call SetUp again for each case, so it returns everything a case touches to
    // the start. That means the close state, no handover, the remote's notch on, port 5, notch 1
    // and connected. Configuration fields it does not set keep their values across cases.
    void SetUp() override
    {
        port = FakePort{};
        actions.calls.clear();
        log.clear();
        (void)Posts();  // frees the box records left from a run before
        Queued();
        ResetRemoteDataState();
        g_liveData.connectionStatus[0] = kConnectClose;
        g_liveData.retryCount = 0;
        g_liveData.writerHandover = 0;
        g_liveData.statusFlags = kNotchOn;
        StoreRelaxed(config.portNum, 5);
        StoreRelaxed(config.notch, 1);
        connected = 1;
        // A new machine for each setup. Its sleep function adds to `now`, so the machine's own
        // waits move the clock.
        machine = std::make_unique<CConnectMachine>(env, ConnectPortName(5), [this](uint32_t ms) { now += ms; });
    }

    void TearDown() override { (void)Posts(); }

    // Runs up to `steps` states with the thread's 100 ms between them;
    // `before` may act on the state about to run. The states run.
    std::vector<int> Run(int steps, const std::function<void(int state)>& before = {})
    {
        std::vector<int> states;
        for (int i = 0; i < steps; ++i) {
            // Read before the step, so the returned list holds the states that ran, starting with
            // the current one.
            const int state = g_liveData.connectionStatus[0];
            // The remote's messages tell what it is while the thread waits.
            if (state == kConnectAwaitingData && port.open && port.answers) {
                g_liveData.deviceKind = port.kind;
                g_liveData.featureBits = port.features;
            }
            if (before)
                before(state);
            states.push_back(state);
            // Step returns false when the machine ends, and the loop then stops early.
            if (!machine->Step())
                break;
            // Added after the step, as the thread waits between steps.
            now += CConnectThread::kStepWaitMs;
        }
        return states;
    }

    // "status 1", "blank 0", "reset waveforms", "tone 0", "invalidate".
    std::vector<std::string> Posts()
    {
        const std::pair<const char*, std::string> names[] = {
            {"CDispView_UpdateConnectionStatus", "status "}, {"CDispView_ResetWaveforms", "reset waveforms"},
            {"CDispView_EnableAlarmTone", "tone "}, {"CDispView_Invalidate", "invalidate"}};
        std::vector<std::string> out;
        // Drains every post. A DisplayPar post carries a record the receiver owns, so wrapping it
        // in unique_ptr frees it.
        while (auto posted = poster.Take()) {
            EXPECT_EQ(posted->target, kViewWindow);
            if (posted->message == RegisterWindowMessage("CDispView_DisplayPar")) {
                std::unique_ptr<DisplayPar> record(reinterpret_cast<DisplayPar*>(posted->wParam));
                out.push_back("blank " + std::to_string(record->slot));
            }
            for (const auto& [name, text] : names)
                if (posted->message == RegisterWindowMessage(name))
                    out.push_back(text + (text.back() == ' ' ? std::to_string(posted->wParam) : "")
                                  + (posted->lParam == kStatusAfterGivingUp ? " after giving up" : ""));
        }
        return out;
    }

    std::vector<std::string> Queued()
    {
        std::vector<std::string> out;
        // Pops until the queue is empty, so the next call returns only what was queued after this
        // one.
        for (std::string text; writeQueue.Pop(text);)
            out.push_back(text);
        return out;
    }

    FakePort port;
    FakeActions actions;
    FakeWindow window;
    FakeOs os;
    QueuePoster poster;
    CWriteQueue writeQueue;
    CTermTextModel terminal;
    RemoteConfiguration config;
    // Shared with the machine through ConnectFlags, which reads and sets them.
    Relaxed<int32_t> connected, live, verbose{1}, species{1}, appConnected;
    Relaxed<uint32_t> lastDataTick;
    std::atomic<bool> ended{true};
    // Only Run, the machine's sleeps and direct changes by a test move this clock.
    uint32_t now = 1000;
    bool realClock = false;  // the thread's own waits are real
    std::string awaitedLine;
    CEvent logged;
    std::mutex logLock;
    std::vector<std::string> log;
    ZelbexApi zelbex;
    // Declared after every member it binds, because it is built in declaration order from
    // references to them.
    ConnectEnvironment env{port, actions, window, poster, writeQueue, &terminal, config,
        ConnectFlags{connected, live, lastDataTick, verbose, species, ended, &appConnected},
        [this] { return realClock ? GetTickCount() : now; },
        [this](const char* tag, const std::string& text) {
            // Locked because the thread tests log from the connect thread while the test thread
            // reads `log`.
            std::lock_guard guard(logLock);
            EXPECT_STREQ(tag, "CQuorinView::ConnectThread");
            log.push_back(text);
            // rfind at position 0 is a prefix test: any line starting with awaitedLine signals
            // `logged`.
            if (!awaitedLine.empty() && text.rfind(awaitedLine, 0) == 0)
                logged.Set();
        },
        nullptr, os};
    // Each thread has its own.
    std::unique_ptr<CConnectMachine> machine;
};

}  // namespace

TEST_F(Connect, AnsweringRemoteGoesFromCloseToWatchingAndStartsItsSession)
{
    const struct {
        int32_t kind;
        uint16_t features;
        int protocol;
        const char* actions;
        std::vector<std::string> queued;
    } cases[] = {
        {kDeviceTarvikPlus, 0x0F, kStreamLegacy, "clear mark, version request, version timer, writer",
         {"sl 60\r", "sb 1\r"}},
        {kDeviceSelvo, 0x15, kStreamContainers, "clear mark, keep-alive, version timer, record, writer",
         {"sl 60\r", FormatBpSetupCommand(4, 600, 160), "sb 1\r"}},
        {kDeviceMoval, 0x09, kStreamLegacy, "clear mark, writer", {"sl 60\r", "sb 1\r"}},
    };
    // SetUp leaves these fields alone, so they hold for every case. The Selvo case turns them into
    // its BP set-up command.
    StoreRelaxed(config.cuffSize[1], 4);
    StoreRelaxed(config.bpInterval, 4);
    StoreRelaxed(config.initialPressure, 160);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        port.kind = c.kind;
        port.features = c.features;
        port.protocol = c.protocol;
        // Ten steps from close reach the watch state, which repeats over the last two steps.
        EXPECT_EQ(Run(10), (std::vector<int>{0, 8, 1, 2, 3, 6, 4, 5, 7, 7}));
        // Every case opens port 5 the same way, with window 7, the link message and in and out of
        // 2048. Set-up, handshaking, DTR off, the mask and the first buffer follow in this order.
        EXPECT_EQ(Joined(port.calls), "reset, open \\\\.\\Com5 7 1 2048 2048, setup 115200 8 0 0, handshaking 1, "
                                      "dtr 0, mask 193, first buffer");
        // Only the start-up actions differ by remote: the Moval gets no version request, while the
        // Selvo gets a container keep-alive and resumed recording.
        EXPECT_EQ(Joined(actions.calls), c.actions);
        EXPECT_EQ(Queued(), c.queued);
        const auto posts = Posts();
        // The first post is status 1; the posts after it follow the link up.
        EXPECT_EQ(Joined(posts).rfind("status 1", 0), 0u);
        EXPECT_EQ(Count(posts, "status 2"), 1);
        EXPECT_EQ(Count(posts, "reset waveforms"), 1);
        EXPECT_EQ(Count(posts, "blank 0") + Count(posts, "blank 1"), 2) << "the reset remote's HR and Temp";
        // Both flags are set once the link is up.
        EXPECT_EQ(live + appConnected, 2);
        EXPECT_EQ(g_liveData.writerHandover, 1);
    }
}

TEST_F(Connect, SetupIsCheckedAgainstAnyNonZeroNotchAndRetriedThreeTimes)
{
    const struct {
        int32_t notch;
        uint32_t remote;
        bool agrees;
    } cases[] = {{1, kNotchOn, true}, {2, kNotchOn, true}, {0, 0, true},
                 {1, 0, false},       {2, 0, false},       {0, kNotchOn, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notch);
        SetUp();
        StoreRelaxed(config.notch, c.notch);
        g_liveData.connectionStatus[0] = kConnectSetup;
        g_liveData.statusFlags = c.remote;
        g_liveData.writerHandover = 1;
        live = 1;
        appConnected = 1;
        // Agreeing reaches watch in two steps. Disagreeing takes eight, because the check and its
        // retry step repeat four times.
        const auto states = Run(c.agrees ? 2 : 8);
        const std::string notchCommand = c.notch != 0 ? "sl 60\r" : "sl 50\r";
        const auto queued = Queued();
        if (c.agrees) {
            EXPECT_EQ(queued, (std::vector<std::string>{notchCommand, "sb 1\r"}));
            EXPECT_EQ(g_liveData.connectionStatus[0], kConnectWatch);
            EXPECT_TRUE(Posts().empty());
            continue;
        }
        // The first check and three retries, each a pair of steps, then close.
        EXPECT_EQ(states, (std::vector<int>{4, 5, 4, 5, 4, 5, 4, 5}));
        // The notch command is queued again on each of the four checks, and "sb 1" never is.
        EXPECT_EQ(queued, std::vector<std::string>(4, notchCommand));
        EXPECT_EQ(g_liveData.connectionStatus[0], kConnectClose);
        EXPECT_EQ(Posts(), std::vector<std::string>{"status 3"});
        EXPECT_EQ(live + appConnected, 0) << "down before the view hears of the loss";
        EXPECT_EQ(g_liveData.writerHandover, 0);
        EXPECT_EQ(Count(log, ": RemoteSetupCheck;  Retry 3."), 1);
        // A remote that stays silent after the reopen is no second loss.
        port.answers = false;
        // Runs on from close through a reopen that gets no answer.
        Run(100);
        EXPECT_EQ(Count(Posts(), "status 3"), 0);
    }
}

TEST_F(Connect, SilentRemoteIsClosedAndReopenedAfterFiveSeconds)
{
    for (const int32_t wasLive : {0, 1}) {
        SetUp();
        port.answers = false;
        live = wasLive;
        uint32_t awaiting = 0, closed = 0;
        // Marks when awaiting data first runs and when the machine first returns to close after
        // it.
        Run(100, [&](int state) {
            if (state == kConnectAwaitingData && awaiting == 0)
                awaiting = now;
            if (state == kConnectClose && awaiting != 0 && closed == 0)
                closed = now;
        });
        EXPECT_GE(closed - awaiting, kFirstDataMs);
        // The upper bound allows two step waits, since the machine looks only once per step.
        EXPECT_LE(closed - awaiting, kFirstDataMs + 2 * CConnectThread::kStepWaitMs);
        EXPECT_GE(port.opens, 2) << "reopened";
        EXPECT_GT(Count(port.calls, "close"), 0);
        EXPECT_EQ(Count(Posts(), "status 3") > 0, wasLive != 0) << "only a link that had been up is reported lost";
    }
}

TEST_F(Connect, LinkIsLostAfterTenSecondsWithoutNewsOrPackets)
{
    const struct {
        int32_t kind;
        uint16_t features;
        int32_t dataAge, packetAge;
        bool programming, lost;
        bool terminal = false;     // the open terminal takes the remote's text
        int32_t heldUntil = -1;    // ms ago the terminal let go; -1: it never held the link
        bool hungUp = false;       // the device is gone
    } cases[] = {
        {kDeviceTarvikPlus, 0x0F, 0, 0, false, true, false, -1, true},
        {kDeviceTarvikPlus, 0x0F, 0, 0, true, true, true, -1, true},
        {kDeviceTarvikPlus, 0x0F, 10000, 10000, false, false},
        {kDeviceTarvikPlus, 0x0F, 10001, 0, false, true},
        {kDeviceTarvikPlus, 0x0F, 0, 10001, false, true},
        {kDeviceTarvikPlus, 0x0F, -5, 0, false, false},  // the view stamped just after the clock was read
        {kDeviceTarvikPlus, 0x0F, 60000, 60000, true, false},
        {kDeviceMoval, 0x09, 60000, 0, false, false},
        {kDeviceMoval, 0x09, 0, 10001, false, true},
        {kDeviceMoval, 0x09, 0, 60000, false, false, true},
        {kDeviceMoval, 0x09, 0, 60000, false, false, false, 10000},  // a full 10 s after the terminal's Quit
        {kDeviceMoval, 0x09, 0, 60000, false, true, false, 10001},
        {kDeviceSelvo, 0x08, 60000, 0, false, false},
        {kDeviceSelvo, 0x09, 60000, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.dataAge) + " " + std::to_string(c.packetAge)
                     + (c.terminal ? " terminal" : "") + " held until " + std::to_string(c.heldUntil));
        SetUp();
        port.protocol = kStreamContainers;
        port.programming = c.programming;
        port.terminal = c.terminal;
        port.open = true;
        port.hungUp = c.hungUp;
        // Runs one watch step while the terminal holds the link, then lets go. The clock moves so
        // that the look below comes heldUntil ms after that step; Run has already added one wait.
        if (c.heldUntil >= 0) {
            // The terminal held the link, then let go.
            g_liveData.connectionStatus[0] = kConnectWatch;
            port.terminal = true;
            Run(1);
            port.terminal = false;
            now += uint32_t(c.heldUntil) - CConnectThread::kStepWaitMs;  // Run stepped on by one wait
        }
        g_liveData.connectionStatus[0] = kConnectWatch;
        g_liveData.deviceKind = c.kind;
        g_liveData.featureBits = c.features;
        g_liveData.writerHandover = 1;
        // Ages are subtracted from the clock, so a negative age puts the stamp ahead of it.
        g_liveData.lastPacketTick = now - c.packetAge;
        lastDataTick = now - c.dataAge;
        live = 1;
        Run(1);
        // The rows show a strict limit: ages of 10000 ms keep the link and 10001 lose it.
        // Programming or a held terminal keep a link with old stamps unless the device hung up.
        // The two Selvo rows differ only in their feature bits, and only the 0x09 one is lost on
        // stale data.
        EXPECT_EQ(g_liveData.connectionStatus[0], c.lost ? kConnectClose : kConnectWatch);
        EXPECT_EQ(live, c.lost ? 0 : 1);
        EXPECT_EQ(g_liveData.writerHandover, c.lost ? 0 : 1);
        const auto posts = Posts();
        if (!c.lost) {
            // A link that is kept leaves no post, action or log line.
            EXPECT_TRUE(posts.empty() && actions.calls.empty() && log.empty());
            continue;
        }
        EXPECT_EQ(Joined(posts).rfind("status 3", 0), 0u);
        // Slot 3 is blanked only when the remote has the SpO2 feature bit.
        EXPECT_EQ(Count(posts, "blank 3"), c.features & kFeatureSpO2 ? 1 : 0);
        EXPECT_EQ(Last(posts, 3), "reset waveforms, tone 0, invalidate");
        EXPECT_EQ(Joined(actions.calls), "gas poll, close menu, id 0, clear mark");
        // With a hang-up, the loss line comes just before the hang-up line, so the last two lines
        // start with it.
        EXPECT_EQ(Last(log, c.hungUp ? 2 : 1).rfind(": Lost Connection.   nDelta ", 0), 0u);
        EXPECT_EQ(Count(log, "The serial device hung up: it is gone or its link ended."), c.hungUp ? 1 : 0);
    }
}

// The thread's looks at a running link, on the fake clock: a silence longer
// than the loss limit is declared within 11 s of its start, wherever it
// falls between two looks, even when the remote talks again soon after.
TEST_F(Connect, ASilenceOfTwelveSecondsIsDeclaredLostWithinElevenWhereverItFalls)
{
    // Each offset shifts the silence against the looks. The lengths straddle the limit: 10000 is
    // within it and the others are past it.
    for (const uint32_t offset : {0u, 1u, 250u, 500u, 999u, 1000u, 3333u}) {
        for (const uint32_t silence : {10000u, 11500u, 12000u, 30000u}) {
            SCOPED_TRACE(std::to_string(offset) + " ms into the run, " + std::to_string(silence) + " ms silent");
            SetUp();
            port.protocol = kStreamContainers;
            g_liveData.connectionStatus[0] = kConnectWatch;
            g_liveData.deviceKind = kDeviceTarvikPlus;
            g_liveData.featureBits = 0x0F;
            live = 1;
            const uint32_t start = now + offset;
            std::optional<uint32_t> declaredAt;
            for (int look = 0; look < 100 && !declaredAt; ++look) {
                // The remote stamps each packet as it comes; silent, the last stamp stays.
                const bool talking = now < start || now - start >= silence;
                g_liveData.lastPacketTick = talking ? now : start;
                lastDataTick = talking ? now : start;
                // One step is one look, and the loop ends at the first change of state.
                machine->Step();
                if (g_liveData.connectionStatus[0] != kConnectWatch)
                    declaredAt = now;
                now += env.watchWaitMs;  // the thread's wait while it watches
            }
            // A silence equal to the limit is no loss, matching the strict limit shown by the rows
            // above.
            if (silence <= kLostAfterMs) {
                EXPECT_FALSE(declaredAt) << "a silence within the limit is no loss";
                continue;
            }
            ASSERT_TRUE(declaredAt) << "every silence longer than the limit is declared";
            EXPECT_GT(*declaredAt - start, kLostAfterMs);
            EXPECT_LE(*declaredAt - start, 11000u);
            EXPECT_EQ(Count(Posts(), "status 3"), 1);
        }
    }
}

TEST_F(Connect, FiveFailedOpensOfTheUsersConnectEndWithTheBox)
{
    for (const bool verbose_ : {true, false}) {
        SetUp();
        verbose = verbose_;
        port.openResult = kSerialNotFound;
        // A hundred steps are far more than the attempts need; the machine stops opening after
        // five.
        Run(100);
        EXPECT_EQ(port.opens, 5);
        EXPECT_EQ(connected, 0);
        EXPECT_EQ(Last(Posts(), 1), "status 0 after giving up") << "the pane says the remote is disconnected";
        EXPECT_EQ(Last(actions.calls, 1), "box");
        EXPECT_EQ(actions.boxCaption, "Wireless Remote Connection Error");
        EXPECT_EQ(actions.boxType, kMbOk | kMbIconError);
        EXPECT_EQ(actions.boxText.rfind("Quorin was unable to connect to the selected remote.  Please verify", 0), 0u);
        EXPECT_NE(actions.boxText.find("3.  Quorin has been configured with the correct COM port information"),
                  std::string::npos);
        // The device and the reason of the last attempt, once.
        const std::string failure = port.OpenFailure();
        EXPECT_EQ(Count(log, "Unable to open \\\\.\\Com5 (" + failure + ").\n"), 1);
        EXPECT_NE(actions.boxText.find("\n" + failure + ".\n"), std::string::npos);
        // Each attempt's line names its own device and reason, no error number.
        for (int attempt = 1; attempt <= kOpenAttempts; ++attempt)
            EXPECT_EQ(Count(log, verbose_ ? ": RemoteOpen Error -- \\\\.\\Com5 attempt " + std::to_string(attempt)
                                                + " - /dev/x " + std::to_string(attempt) + ": no such device"
                                          : ": RemoteOpen Error."),
                      verbose_ ? 1 : kOpenAttempts);
        // Verbose logging adds one close line per open; quiet logging adds none.
        EXPECT_EQ(Count(log, ": RemoteClose"), verbose_ ? port.opens : 0);
    }
}

// A remote that was connected and whose device went (a pulled adaptor, an
// ended rfcomm link): the hang-up is the loss, and its port is tried every
// reopen wait, without a box, until it opens; the pane says what is awaited.
TEST_F(Connect, ALostLinkWaitsForItsPortWithoutABoxUntilItComesBack)
{
    for (const bool verbose_ : {true, false}) {
        SetUp();
        verbose = verbose_;
        // Stamps both times fresh before every step, so only the hang-up can cause a loss.
        const auto fresh = [&](int) {
            g_liveData.lastPacketTick = now;
            lastDataTick = now;
        };
        Run(30, fresh);
        ASSERT_EQ(g_liveData.connectionStatus[0], kConnectWatch);
        (void)Posts();
        std::vector<uint32_t> openedAt;
        port.onOpen = [&](int) { openedAt.push_back(now); };
        port.hungUp = true;
        port.failure = "/dev/rfcomm0: no such device";
        port.openResult = kSerialNotFound;
        // Fresh packets: only the hang-up says the link is gone.
        g_liveData.lastPacketTick = now;
        lastDataTick = now;
        Run(1);
        EXPECT_EQ(g_liveData.connectionStatus[0], kConnectClose) << "lost at the first look";
        // Cleared so that later opens are judged by their failure alone.
        port.hungUp = false;
        const uint32_t lostAt = now;
        Run(600);  // a minute of the thread's steps
        EXPECT_EQ(connected, 1);
        EXPECT_EQ(Count(actions.calls, "box"), 0);
        EXPECT_EQ(Count(actions.calls, "Waiting for /dev/rfcomm0: no such device"), 1) << Joined(actions.calls);
        // The log line gives the retry wait. Both it and the pane's text appear once, not once per
        // attempt.
        EXPECT_EQ(Count(log, "Waiting for /dev/rfcomm0: no such device; trying again every 1500 ms."), 1);
        ASSERT_GE(openedAt.size(), 20u) << "tried all along";
        // The first retry comes within two reopen waits of the loss, and later ones come one to
        // two waits apart.
        EXPECT_LE(openedAt.front() - lostAt, 2 * kReopenWaitMs);
        for (std::size_t i = 1; i < openedAt.size(); ++i) {
            EXPECT_GE(openedAt[i] - openedAt[i - 1], kReopenWaitMs);
            EXPECT_LE(openedAt[i] - openedAt[i - 1], 2 * kReopenWaitMs) << "every second or two";
        }
        const auto posts = Posts();
        EXPECT_EQ(Count(posts, "status 3"), 1);
        EXPECT_EQ(Count(posts, "status 1"), 1) << "the pane keeps the awaited device: " << Joined(posts);

        // Back: connected again, the pane says "connecting", then "connected".
        port.openResult = kSerialOk;
        Run(30, fresh);
        EXPECT_EQ(g_liveData.connectionStatus[0], kConnectWatch);
        // The last post, status 2, says the link is connected again.
        EXPECT_EQ(Last(Posts(), 1), "status 2");
        EXPECT_EQ(Count(log, "The port opened again: \\\\.\\Com5."), 1);
    }
}

TEST_F(Connect, AHungUpDeviceIsReopenedWithoutAwaitingItsFirstMessage)
{
    port.answers = false;
    port.hungUp = true;
    // No answer ever comes, so only the hang-up can end the awaiting-data state early.
    const std::vector<int> states = Run(6);
    const std::vector<int> expected = {kConnectClose, kConnectWait, kConnectOpen, kConnectAwaitData,
                                       kConnectAwaitingData, kConnectClose};
    EXPECT_EQ(states, expected) << "closed at once, not after the 5 s wait for a first message";
}

TEST_F(Connect, IllegalStateIsLoggedReportedAndClosed)
{
    // Each of these values is treated as illegal, whether small, negative or large.
    for (const int16_t state : {int16_t(9), int16_t(-1), int16_t(300)}) {
        SetUp();
        g_liveData.connectionStatus[0] = state;
        // Set beforehand to show that the default path resets this slot as well.
        g_liveData.connectionStatus[1] = 4;
        Run(1);
        EXPECT_EQ(g_liveData.connectionStatus[0], kConnectClose);
        EXPECT_EQ(g_liveData.connectionStatus[1], kConnectOpen);
        EXPECT_EQ(Posts(), std::vector<std::string>{"status 3"});
        EXPECT_EQ(Last(log, 1), ": Default - Illegal State.");
    }
}

TEST_F(Connect, CloseWaitsBoundedForAPortThatStaysOpen)
{
    for (const bool staysOpen : {false, true}) {
        SetUp();
        port.open = true;
        port.staysOpen = staysOpen;
        const uint32_t start = now;
        Run(1);
        EXPECT_EQ(g_liveData.connectionStatus[0], kConnectWait);
        EXPECT_EQ(Count(port.calls, "close"), 1);
        // The machine's bounded wait for the port to close runs on the fake clock through its
        // sleep function. A port that closes at once costs only the step wait.
        EXPECT_EQ(now - start, staysOpen ? kPortClosedWithinMs + CConnectThread::kStepWaitMs
                                         : CConnectThread::kStepWaitMs);
    }
}

TEST_F(Connect, ThreadEndsSoonAfterTheKillEvenWhileWatching)
{
    // The thread's own waits are real here, so the clock reads the tick count.
    realClock = true;
    awaitedLine = ": RemoteSetupCheck; Status";
    // A look far beyond the guard below: only the kill can end the wait in time.
    env.watchWaitMs = 10 * kHangGuardMs;
    CConnectThread thread(env);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(ended);
    // The set-up check's log line means the link came up and the thread is about to watch.
    ASSERT_TRUE(logged.Wait(10000)) << "the remote's set-up was checked";
    connected = 0;
    thread.Kill();
    ASSERT_TRUE(thread.WaitForExit(kHangGuardMs));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(thread.Running());
    // The open ran on the connect thread itself, not on the test thread.
    EXPECT_EQ(port.openedBy, "ConnectThread_0");
    const auto posts = Posts();
    // Its last posts are the alarm tone off, the loss and a repaint.
    EXPECT_EQ(Last(posts, 3), "tone 0, status 3, invalidate");
}

namespace {

// Static so that the capture-less lambdas below can record into it.
struct ZelbexRecorder {
    static inline std::vector<std::string> calls;
    static inline int featurePack = 0;
};

}  // namespace

TEST_F(Connect, ThreadMakesTheChosenDeviceReachableByTheSystemVersion)
{
    ZelbexApi& api = zelbex;
    // Each comma expression records the call, then returns 1.
    api.zlbRegisterDevice = [](int d) { return ZelbexRecorder::calls.push_back("register " + std::to_string(d)), 1; };
    api.zlbAuthenticateDevice = [](int d) { return ZelbexRecorder::calls.push_back("auth " + std::to_string(d)), 1; };
    api.zlbUnregisterDevice = [] { return ZelbexRecorder::calls.push_back("unregister"), 1; };
    api.zlbIsVistaFeaturePackForWireless = [] { return ZelbexRecorder::featurePack; };
    const struct {
        uint32_t major, minor;
        int featurePack;
        int32_t winBluetooth;
        const char* calls;
    } cases[] = {
        {10, 0, 1, 1, "register 3"}, {6, 0, 1, 1, "auth 3"},     {6, 1, 0, 1, "register 3"},
        {6, 2, 1, 1, "auth 3"},      {5, 1, 0, 1, "register 3, unregister"}, {5, 1, 0, 0, "register 3"},
    };
    realClock = true;
    // Set outside the loop, and SetUp does not reset env, so it holds for every case.
    env.zelbex = &zelbex;
    // Register alone on 10.0 and on 6.1 without the feature pack. Authenticate on 6.0 and 6.2 with
    // it. On 5.1, unregister follows register only when winBluetooth is set.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        SetUp();
        os.major = c.major;
        os.minor = c.minor;
        ZelbexRecorder::featurePack = c.featurePack;
        ZelbexRecorder::calls.clear();
        StoreRelaxed(config.winBluetooth, c.winBluetooth);
        CConnectThread thread(env);
        // Starts with device 3 chosen, which every row expects in its calls.
        ASSERT_TRUE(thread.Start({3}));
        // The first post shows the thread is connecting.
        ASSERT_TRUE(poster.Take(10000)) << "the thread is connecting";
        connected = 0;
        thread.Kill();
        ASSERT_TRUE(thread.WaitForExit(kHangGuardMs));
        EXPECT_EQ(Joined(ZelbexRecorder::calls), c.calls);
    }
}

TEST_F(Connect, OnlyPortNumbersFromOneNameAPortAndStartAThread)
{
    const struct {
        int32_t number;
        const char* name;
    } cases[] = {{5, "\\\\.\\Com5"}, {12, "\\\\.\\Com12"}, {0, ""}, {-1, ""}, {-30000, ""}};
    for (const auto& c : cases) {
        // Positive numbers give a Com name, while zero and negatives give an empty one.
        EXPECT_EQ(ConnectPortName(c.number), c.name) << c.number;
        if (*c.name != '\0')
            continue;
        StoreRelaxed(config.portNum, c.number);
        CConnectThread thread(env);
        // With no name, the start fails before any thread runs or any port call is made.
        EXPECT_FALSE(thread.Start());
        EXPECT_FALSE(thread.Running());
        EXPECT_TRUE(ended);
        EXPECT_TRUE(port.calls.empty());
    }
}

TEST_F(Connect, ASecondStartNeverRunsBesideTheFirstAndFreesNothingUnderIt)
{
    realClock = true;
    for (const bool destroyWhileLingering : {false, true}) {
        SCOPED_TRACE(destroyWhileLingering ? "destroyed while the first lingers" : "the first lets go");
        SetUp();
        CEvent entered, secondOpen, destroyedEvent;
        CEvent release{CEvent::Reset::Manual};
        std::atomic<int> inside{0}, most{0};
        std::atomic<bool> destroyed{false}, touchedAfterFree{false};
        // The first open hangs in the driver, deaf to the kill event.
        port.onOpen = [&](int open) {
            // Counts the opens in progress and keeps the highest. A value above 1 would mean two
            // threads opening at once.
            most = std::max(most.load(), ++inside);
            if (open == 1) {
                entered.Set();
                (void)release.Wait(10000);
                // True only if the thread object was destroyed while this open still ran.
                touchedAfterFree = destroyed.load();
            } else {
                secondOpen.Set();
            }
            --inside;
        };
        auto thread = std::make_unique<CConnectThread>(env);
        ASSERT_TRUE(thread->Start());
        ASSERT_TRUE(entered.Wait(10000));
        // A second start while the first is stuck in its open still succeeds, and the first is
        // left lingering.
        ASSERT_TRUE(thread->Start({}, 50));
        EXPECT_EQ(thread->Lingering(), 1u) << "the first has not answered its kill";
        EXPECT_TRUE(thread->Running());

        if (!destroyWhileLingering) {
            release.Set();
            ASSERT_TRUE(secondOpen.Wait(10000)) << "the second opens once the first has let go";
            EXPECT_EQ(most.load(), 1) << "never two at work";
            EXPECT_EQ(thread->Lingering(), 0u) << "the first has ended";
            EXPECT_EQ(Count(Posts(), "status 3"), 0) << "the outdated first reported nothing on its way out";
            connected = 0;
            thread->Kill();
            EXPECT_TRUE(thread->WaitForExit(kHangGuardMs));
            EXPECT_EQ(Last(Posts(), 2), "status 3, invalidate") << "the second's own end";
            continue;
        }
        // Destroys the object from another thread, because the destructor blocks until the
        // lingering thread is released.
        std::thread destroyer([&] {
            thread.reset();
            destroyed = true;
            destroyedEvent.Set();
        });
        EXPECT_FALSE(destroyedEvent.Wait(200)) << "the destructor waits for the lingering thread";
        release.Set();
        destroyer.join();
        // The stuck open finished before the object was freed.
        EXPECT_FALSE(touchedAfterFree.load());
        EXPECT_EQ(most.load(), 1);
    }
}
