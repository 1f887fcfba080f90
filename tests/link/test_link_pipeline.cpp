/*
 * Runs CSerialMovalMFC against a simulated remote's device and sends it model byte streams. The
 * tests then check what reaches the posts in the QueuePoster, the shared live-data store
 * g_liveData and the sample ring g_sampleRing. Connect follows the connection thread's order:
 * reset the link, clear the shared state, record the start-up countdown, then open. WaitForPost
 * keeps only the registered default message and reads a kind and value packed into wParam. Feeder
 * sends cycles from its own thread so resets, destruction and writes can be tested while data
 * arrives.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/OutgoingMessages.h"
#include "link/SerialMoval.h"
#include "link/StreamDetector.h"
#include "link/TermTextModel.h"
#include "sim/OutgoingFrames.h"
#include "sim/RemoteModels.h"
#include "sim/SimRemote.h"
#include "tests/link/LinkHarness.h"

namespace {

constexpr WindowHandle kMainWindow = 0x100;
constexpr WindowHandle kView = 0x200;
// Upper bound on each single post wait, so a post that never comes fails the test after ten
// seconds instead of hanging it.
constexpr int kWaitMs = 10000;
const std::string kEventTag = "CSerialMoval::OnEvent|";

class LinkOverLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(remote.Ok());
        FreshLiveState();
        // Drops the packet state machine left by an earlier test so detection starts from nothing.
        CPacketStateMachine::DestroyInstance();
        link = std::make_unique<CSerialMovalMFC>(&poster, kMainWindow, sink.Function());
        link->SetTerminal(&terminal);
        defaultComMsg = RegisterWindowMessage("CSerialMoval_DefaultComMsg");
    }
    // The link goes first so nothing it owns still runs when the shared state is cleared.
    void TearDown() override
    {
        link.reset();
        FreshLiveState();
    }

    // What the connection thread does before it opens the port. The reset
    // comes first here: it leaves the processor with nothing to decode, so
    // the test may then clear the store and the ring directly.
    void Connect()
    {
        ASSERT_TRUE(link->ResetLinkState());
        FreshLiveState();
        // Read after the store is cleared, because the countdown then in place decides how many
        // data cycles decode without posting; WaitForDecodedCycles subtracts it.
        silentCycles = g_liveData.startupCountdown;
        ASSERT_EQ(link->Open(remote.DevicePath().c_str(), kView, 0), kSerialOk);
    }

    // Takes posts until one of `kind` (and `value`, when given) arrives.
    std::optional<PostedMessage> WaitForPost(uint16_t kind, std::optional<uint16_t> value = std::nullopt)
    {
        for (;;) {
            std::optional<PostedMessage> post = poster.Take(kWaitMs);
            if (!post)
                return std::nullopt;
            if (post->message != defaultComMsg)
                continue;
            const uint16_t k = static_cast<uint16_t>(post->wParam & 0xFFFF);
            const uint16_t v = static_cast<uint16_t>(post->wParam >> 16);
            if (k == kind && (!value || *value == v))
                return post;
        }
    }

    // Waits until the processor has decoded `cycles` data cycles (messages
    // that close one) and returns the last one's post. The first
    // `silentCycles` post nothing; every later one posts new data as the
    // last thing its decoder does, so after the last post the store holds
    // the last cycle's values and nothing more decodes.
    std::optional<PostedMessage> WaitForDecodedCycles(int cycles, uint16_t value = kNewDataMessages)
    {
        std::optional<PostedMessage> post;
        for (int posted = 0; posted < cycles - silentCycles; ++posted)
            if (!(post = WaitForPost(kComNewData, value)))
                break;
        return post;
    }

    SimRemote remote;
    QueuePoster poster;
    LogSink sink;
    CTermTextModel terminal;
    std::unique_ptr<CSerialMovalMFC> link;
    uint32_t defaultComMsg = 0;
    int silentCycles = 0;  // the start-up countdown at connect
};

// Sends a model's cycles until told to stop.
class Feeder {
public:
    // The thread sends cycle 0, 1, 2 and so on until asked to stop, or until a Send with a 200
    // timeout fails.
    Feeder(SimRemote& remote, RemoteModel model)
        : m_thread([this, &remote, model] {
              for (uint32_t cycle = 0; !m_stop.load(); ++cycle)
                  if (!remote.Send(ModelCycle(model, cycle), 200))
                      break;
          })
    {
    }
    ~Feeder() { Stop(); }
    // Joins only while the thread is joinable, so calling Stop and then the destructor does no
    // second join.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Declared before m_thread so the flag is initialised before the thread that reads it starts.
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

}  // namespace

TEST_F(LinkOverLine, SelvoContainersReachTheStoreTheRingAndTheView)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Selvo)));
    ASSERT_TRUE(remote.Send(ModelCycles(RemoteModel::Selvo, 0, 8)));
    // Each cycle's ECG and SpO2 messages close a data cycle.
    const auto post = WaitForDecodedCycles(2 * 8);
    ASSERT_TRUE(post.has_value()) << "the data cycles after the start-up count are posted to the view";
    EXPECT_EQ(post->target, kView);
    EXPECT_EQ(link->StreamProtocol(), kStreamContainers);
    EXPECT_EQ(g_liveData.deviceKind, kDeviceSelvo);
    // The store holds a tenth of the model's temperature value.
    EXPECT_EQ(g_liveData.numerics[kParamTemperature], ModelValues::kTemperature / 10);
    EXPECT_EQ(g_liveData.numerics[kParamSpO2], ModelValues::kSpO2);
    const int32_t written = g_liveData.ringWriteIndex.load(std::memory_order_acquire);
    // At least 64 samples must have been written to the ring by the time the last post arrives.
    EXPECT_GE(written, 2 * 32);
    EXPECT_EQ(g_sampleRing[0].flags & SampleFrame::kFlagEcgValid, SampleFrame::kFlagEcgValid);
}

TEST_F(LinkOverLine, BrindlePressuresArriveFramed)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Brindle)));
    ASSERT_TRUE(remote.Send(ModelCycles(RemoteModel::Brindle, 0, 8)));
    // A Brindle closes one data cycle per model cycle, so the ring index is exactly 8 times its
    // samples per cycle.
    ASSERT_TRUE(WaitForDecodedCycles(8).has_value());
    EXPECT_EQ(link->StreamProtocol(), kStreamContainers);
    EXPECT_EQ(g_liveData.deviceKind, kDeviceBrindle);
    EXPECT_EQ(g_liveData.numerics[kParamSystolic], ModelValues::kSystolic);
    EXPECT_EQ(g_liveData.numerics[kParamDiastolic], ModelValues::kDiastolic);
    EXPECT_EQ(g_liveData.numerics[kParamMean], ModelValues::kMean);
    EXPECT_EQ(g_liveData.ringWriteIndex.load(std::memory_order_acquire), 8 * SamplesPerCycle(RemoteModel::Brindle));
    EXPECT_EQ(g_sampleRing[0].co2Valid, 1) << "the cuff pressure rides in the CO2 lane";
}

TEST_F(LinkOverLine, TarvikPacketsOfBothFormsArriveAsALegacyStream)
{
    for (RemoteModel model : {RemoteModel::TarvikClassic, RemoteModel::TarvikPlus}) {
        SCOPED_TRACE(model == RemoteModel::TarvikClassic ? "classic" : "plus");
        // Each round connects afresh and closes at its end so the next Open succeeds; clearing the
        // poster drops the previous round's posts.
        Connect();
        poster.Clear();
        ASSERT_TRUE(remote.Send(ModelCycles(model, 0, 8)));
        // A classic's first frame only names the model: the length word of
        // an unknown remote is read with the Plus layout.
        const int decoded = model == RemoteModel::TarvikClassic ? 7 : 8;
        ASSERT_TRUE(WaitForDecodedCycles(decoded).has_value());
        EXPECT_EQ(link->StreamProtocol(), kStreamLegacy);
        EXPECT_EQ(g_liveData.deviceKind, model == RemoteModel::TarvikClassic ? kDeviceTarvik : kDeviceTarvikPlus);
        EXPECT_EQ(g_liveData.numerics[kParamSpO2], ModelValues::kSpO2);
        EXPECT_EQ(g_liveData.numerics[kParamTemperature], ModelValues::kTemperature / 10);
        if (model == RemoteModel::TarvikPlus) {
            // Only the Plus form is checked for a systolic value.
            EXPECT_EQ(g_liveData.numerics[kParamSystolic], ModelValues::kSystolic);
        }
        EXPECT_EQ(g_liveData.ringWriteIndex.load(std::memory_order_acquire), decoded * SamplesPerCycle(model));
        ASSERT_EQ(link->Close(), kSerialOk);
    }
}

TEST_F(LinkOverLine, AMovalIsFoundByItsPromptThenItsPacketsFillTheRing)
{
    Connect();
    // Text already in the receive buffer must be cleared when the Moval is detected, which the
    // empty-buffer check below confirms.
    terminal.AppendReceiveBuffer("old", 3);
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Moval)));
    ASSERT_TRUE(WaitForPost(kComMovalDetected).has_value());
    EXPECT_EQ(g_liveData.deviceKind, kDeviceMoval);
    EXPECT_EQ(link->StreamProtocol(), kStreamLegacy);
    // Detection also sets the sample rate, before any packet arrives.
    EXPECT_EQ(g_liveData.sampleRate, 500);
    EXPECT_EQ(terminal.GetReceiveBuffer(), "");
    // The view's set-up ends the text mode; then the packets come.
    g_liveData.movalTextMode = 0;
    ASSERT_TRUE(remote.Send(ModelCycles(RemoteModel::Moval, 0, 8)));
    // A Moval's new-data posts carry kNewDataMoval as their value, not kNewDataMessages.
    ASSERT_TRUE(WaitForDecodedCycles(8, kNewDataMoval).has_value());
    EXPECT_EQ(g_liveData.numerics[kParamTemperature], ModelValues::kTemperature / 10);
    EXPECT_EQ(g_liveData.ringWriteIndex.load(std::memory_order_acquire), 8 * SamplesPerCycle(RemoteModel::Moval));
}

TEST_F(LinkOverLine, MovalAnswersInTextModeGoToTheTerminal)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Moval)));
    ASSERT_TRUE(WaitForPost(kComMovalDetected).has_value());
    QueuePoster terminalWindow;
    // Posts to this window own a heap std::string in wParam and a TermSelection in lParam; the
    // test deletes both for every post.
    terminal.SetWindow(&terminalWindow, 0x300, RegisterWindowMessage("CTK_TERMDLG_NEWSTRING"));
    terminal.SetShown(true);
    const std::string answer = "Software: Ecg_Rev_2.01\n";
    ASSERT_TRUE(remote.Send(answer));
    std::string shown;
    // Each post carries the whole text shown so far, so the loop keeps the latest one until it is
    // one byte longer than the answer.
    while (shown.size() < answer.size() + 1) {  // the line feed comes out as CR LF
        const auto post = terminalWindow.Take(kWaitMs);
        ASSERT_TRUE(post.has_value()) << "shown so far: " << shown;
        auto* text = reinterpret_cast<std::string*>(post->wParam);
        shown = *text;
        delete text;
        delete reinterpret_cast<TermSelection*>(post->lParam);
    }
    EXPECT_EQ(shown, "Software: Ecg_Rev_2.01\r\n");
    EXPECT_EQ(link->Close(), kSerialOk);
    // Nothing may post to this window once it goes: the processor stops,
    // then what is still queued is freed.
    link->StopPacketProcessor();
    terminal.SetWindow(nullptr, 0, 0);
    while (const auto post = terminalWindow.Take(0)) {
        delete reinterpret_cast<std::string*>(post->wParam);
        delete reinterpret_cast<TermSelection*>(post->lParam);
    }
    // The version buffer keeps the raw answer, with the bare line feed, unlike the terminal text.
    EXPECT_EQ(terminal.GetReceiveBuffer(), answer) << "a Moval's text answers also fill the version buffer";
}

TEST_F(LinkOverLine, HangUpIsLoggedOnceAndCloseIsPrompt)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Selvo)));
    ASSERT_TRUE(remote.Send(ModelCycles(RemoteModel::Selvo, 0, 4)));
    ASSERT_TRUE(WaitForPost(kComNewData, kNewDataMessages).has_value());
    remote.HangUp();
    // Waits until the hang-up has been seen and logged before testing how the link behaves
    // afterwards.
    ASSERT_TRUE(sink.WaitFor(kEventTag + "A line-status error occurred."));
    for (int i = 0; i < 3; ++i)
        // Wakes: a listener still on the dead line would log again.
        ASSERT_EQ(link->SetMask(CSerial::kDefaultMask), kSerialOk);
    // A send after the hang-up reports not-connected, while Close still succeeds and ends the
    // listener.
    EXPECT_EQ(SendTextLines("bp 1\r", *link), kSerialNotConnected);
    EXPECT_EQ(link->Close(), kSerialOk);
    EXPECT_FALSE(link->IsListening());
    // Each hang-up line appears exactly once despite the three wake-ups above.
    EXPECT_EQ(sink.Count(kEventTag + "A line-status error occurred."), 1u);
    EXPECT_EQ(sink.Count(kEventTag + "An internal error occurred."), 1u);
}

TEST_F(LinkOverLine, OpenFailuresAreReturnedAndStartNoListener)
{
    // A failed Open returns its error and leaves no listener running.
    EXPECT_EQ(link->Open("/dev/no-such-remote", kView, 0), kSerialNotFound);
    EXPECT_FALSE(link->IsListening());
    Connect();
    // A second Open of the same device is refused, the first listener keeps running, and
    // OpenFailure names the device path.
    EXPECT_EQ(link->Open(remote.DevicePath().c_str(), kView, 0), kSerialAlreadyOpen);
    EXPECT_EQ(link->OpenFailure(), remote.DevicePath() + ": already open in Quorin");
    EXPECT_TRUE(link->IsListening());
}

TEST_F(LinkOverLine, AWindowObjectNamesTheTarget)
{
    struct Window : IWindowObject {
        WindowHandle GetSafeHwnd() const override { return 0x4242; }
    } window;
    // Same steps as Connect, done inline so the window-object overload of Open is the one used.
    ASSERT_TRUE(link->ResetLinkState());
    FreshLiveState();
    ASSERT_EQ(link->Open(remote.DevicePath().c_str(), &window, 0), kSerialOk);
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Moval)));
    const auto post = WaitForPost(kComMovalDetected);
    ASSERT_TRUE(post.has_value());
    // The post goes to the handle the object's GetSafeHwnd returns.
    EXPECT_EQ(post->target, 0x4242u);
}

TEST_F(LinkOverLine, ResetDuringDecodingIsDoneByTheProcessor)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Selvo)));
    {
        Feeder feeder(remote, RemoteModel::Selvo);
        // Thirty resets while cycles keep arriving; each must succeed with the processor decoding
        // at the same time.
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(link->ResetLinkState());
        feeder.Stop();
    }
    // Still decoding afterwards: the detector finds the containers again.
    ASSERT_EQ(link->Close(), kSerialOk);
    Connect();
    poster.Clear();
    // The cycles start at 100, so detection has to find the containers again in the middle of the
    // model's stream.
    ASSERT_TRUE(remote.Send(ModelCycles(RemoteModel::Selvo, 100, 8)));
    ASSERT_TRUE(WaitForPost(kComNewData, kNewDataMessages).has_value());
    EXPECT_EQ(link->StreamProtocol(), kStreamContainers);
    ASSERT_EQ(link->Close(), kSerialOk);
    ASSERT_TRUE(link->ResetLinkState());
    // After close and reset, every pool buffer is free again.
    EXPECT_EQ(link->Pool().FreeCount(), CBthPacketMan::kBufferCount) << "no buffer lost, none handed out twice";
}

TEST_F(LinkOverLine, DestroyingTheLinkMidStreamStopsEverythingCleanly)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Selvo)));
    Feeder feeder(remote, RemoteModel::Selvo);
    ASSERT_TRUE(WaitForPost(kComNewData, kNewDataMessages).has_value());
    // The link is destroyed while the feeder is still sending; the feeder stops only afterwards.
    link.reset();
    feeder.Stop();
    // No log line may report that something has not ended during the destruction.
    for (const std::string& line : sink.Lines())
        EXPECT_EQ(line.find("has not ended"), std::string::npos) << line;
}

TEST_F(LinkOverLine, FramedAndPlainWritesWhileReceivingStayWhole)
{
    Connect();
    ASSERT_TRUE(remote.Send(ModelOpening(RemoteModel::Selvo)));
    // Called before and after so this test's outgoing sequence numbering neither depends on nor
    // leaks into other tests.
    ResetOutgoingSequences();
    Feeder feeder(remote, RemoteModel::Selvo);
    constexpr int kEach = 100;
    // Framed lines and plain three-byte writes go out from two threads while the feeder keeps the
    // receive side busy.
    std::thread framed([&] {
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(SendTextLines("\rsp 3 5 " + std::to_string(i) + "\r", *link), kSerialOk);
    });
    std::thread plain([&] {
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(link->Write("ws\r", 3), kSerialOk);
    });
    framed.join();
    plain.join();
    // Waits until the remote has parsed all 100 frames and 300 plain bytes, or for up to kWaitMs.
    ASSERT_TRUE(remote.WaitFor(
        [](const std::vector<uint8_t>& got) {
            const OutStream s = ParseOutgoing(got);
            return s.frames.size() == kEach && s.plain.size() == 3 * kEach;
        },
        kWaitMs));
    feeder.Stop();
    const OutStream stream = ParseOutgoing(remote.Received());
    // Frame i must carry line i, so frames from the framed thread arrive whole and in order, each
    // with one sub-message and a correct payload sum.
    for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(stream.frames[i].wellFormed);
        EXPECT_TRUE(stream.frames[i].payloadSumOk);
        ASSERT_EQ(stream.frames[i].subMessages.size(), 1u);
        EXPECT_EQ(TextOfLine(stream.frames[i].subMessages[0]), "sp 3 5 " + std::to_string(i));
    }
    std::string expected;
    for (int i = 0; i < kEach; ++i)
        expected += "ws\r";
    // The plain bytes must be exactly "ws\r" repeated 100 times, so no frame was sent in the
    // middle of a plain write.
    EXPECT_EQ(stream.plain, expected);
    ResetOutgoingSequences();
}
