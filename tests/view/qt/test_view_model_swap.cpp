// A remote swapped during an anaesthetic: a Selvo on a pseudo-terminal goes
// quiet (a flat battery) and a Tarvik Plus answers on the same port. The
// log and the status bar name both, nothing queued for the Selvo reaches
// the Tarvik Plus, its set-up is sent again only for a check that found it
// not yet taken up and at the set-up timer, and the recording goes on under
// the same patient in a new episode: each file holds one model, and no stub
// is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "EventLoopWait.h"
#include "PortMappedView.h"
#include "app/MenuCommands.h"
#include "app/NorqEventLogger.h"
#include "app/SettingsNames.h"
#include "view/ConnectMachine.h"
#include "view/FrameControls.h"
#include "link/EcgChain.h"
#include "link/PacketStateMachine.h"
#include "platform/MemoryProfileStore.h"
#include "platform/PortMap.h"
#include "platform/Thread.h"
#include "recording/FakeRecordFiles.h"
#include "recording/QreReader.h"
#include "sim/RemoteModels.h"
#include "sim/SimRemote.h"

namespace {

// Plays one model until told to fall silent, then another once told to
// answer, each opening as a remote coming into range does.
class SwappedRemote {
public:
    SwappedRemote(SimRemote& remote, RemoteModel first) : m_remote(remote), m_model(first)
    {
        m_thread = std::thread([this] { Play(); });
    }
    ~SwappedRemote()
    {
        m_stop = true;
        m_thread.join();
    }
    void Silence() { m_silent = true; }
    void Answer(RemoteModel model)
    {
        m_model = model;
        m_silent = false;
    }

private:
    void Play()
    {
        bool opened = false;
        for (uint32_t cycle = 0; !m_stop;) {
            if (m_silent) {
                opened = false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const RemoteModel model = m_model;
            if (!opened)
                opened = m_remote.Send(ModelOpening(model));
            if (!m_remote.SendPaced(ModelCycles(model, cycle, 5, m_remote.Notch().value_or(false)), 20000, 256))
                return;
            cycle += 5;
        }
    }

    SimRemote& m_remote;
    std::atomic<RemoteModel> m_model;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::thread m_thread;
};

// The status bar's messages as the frame shows them.
class StatusFrame : public IFrameControls {
public:
    void SetRWaveMarkerButton(bool) override {}
    void SetQrsToneButton(bool) override {}
    void SetSilenceAlarmButton(bool) override {}
    void SetAlarmsButton(bool) override {}
    void SetRecordingButton(bool) override {}
    void SetTracingsButton(bool) override {}
    void SetCommandState(uint32_t, bool, bool) override {}
    void SetStatusMessage(const std::string& text) override { messages.push_back(text); }
    void SetConnectionPane(const std::string&, std::optional<COLORREF>) override {}
    std::vector<std::string> messages;
};

class ViewModelSwap : public PortMappedViewTest {
protected:
    void SetUp() override
    {
        PortMappedViewTest::SetUp();
        m_app.m_config.autoSave = 0;
    }

    std::string LogText()
    {
        CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
        if (logger == nullptr || !logger->WaitForWriter(60000))
            return {};
        std::ifstream file(logger->FullPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::atomic<uint32_t> m_skew{0};
};

std::size_t Count(const std::vector<uint8_t>& bytes, const std::string& text)
{
    const std::string all(bytes.begin(), bytes.end());
    std::size_t count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

// What the PC sent, one command a line; "KA" a keep-alive.
std::string Transcript(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (const uint8_t b : bytes) {
        if (b == '\r')
            out += '\n';
        else if (b == 0x06)
            out += "KA\n";
        else
            out += b >= 0x20 && b < 0x7F ? char(b) : '?';
    }
    return out;
}

// The remote's mains filter at 60 Hz, in the status word the check reads.
constexpr uint32_t kNotchBit = 0x80;

// The set-up checks of the last connection, from its log: the status each
// read, and how many sent the set-up again.
struct SetupChecks {
    std::string log;  // from the last close on
    std::vector<uint32_t> statuses;
    std::size_t retries = 0;
};

SetupChecks ReadSetupChecks(const std::string& log)
{
    SetupChecks checks;
    checks.log = log.substr(std::min(log.rfind("RemoteClose"), log.size()));
    std::istringstream lines(checks.log);
    const std::string status = "RemoteSetupCheck; Status = ";
    for (std::string line; std::getline(lines, line);) {
        if (const std::size_t at = line.find(status); at != std::string::npos)
            checks.statuses.push_back(uint32_t(std::stoul(line.substr(at + status.size()), nullptr, 16)));
        else if (line.find("RemoteSetupCheck;  Retry") != std::string::npos)
            ++checks.retries;
    }
    return checks;
}

}  // namespace

TEST_F(ViewModelSwap, AnotherModelAnsweringIsSaidAndRecordedInItsOwnEpisode)
{
    // A connection takes seconds of real time; the waits only guard a hang.
    constexpr int kGuardMs = 60000;
    SimRemote remote;
    ASSERT_TRUE(remote.Ok());
    ASSERT_TRUE(PointCom5At(remote.DevicePath()));
    SwappedRemote player(remote, RemoteModel::Selvo);
    auto disk = std::make_shared<FakeDisk>();
    StatusFrame frame;
    ViewServices services;
    services.frame = &frame;
    services.tick = [this] { return GetTickCount() + m_skew.load(); };
    services.connectWatchMs = 100;
    services.recordFiles = std::make_shared<FakeFileSystem>(disk);
    CQuorinView& view = Open(1600, 900, std::move(services));
    view.m_rec.startupPending = false;
    view.m_verboseLogging = 1;
    view.m_patient.info.name = "Rex";
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return view.m_connection.connectionStatus == 2 && g_liveData.deviceKind == kDeviceSelvo; }, kGuardMs));
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(view.IsRecording());
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.Recording().RecordTicks() >= 40; }, kGuardMs));

    player.Silence();
    m_skew = 11000;
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 3; }, kGuardMs));
    m_skew = 0;
    EXPECT_FALSE(view.IsRecording());
    remote.ClearReceived();
    player.Answer(RemoteModel::TarvikPlus);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return view.IsRecording() && g_liveData.deviceKind == kDeviceTarvikPlus; }, kGuardMs));
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.Recording().RecordTicks() >= 40; }, kGuardMs));
    // Its set-up checks are over once the link is watched.
    ASSERT_TRUE(ProcessEventsUntil([&] { return g_liveData.connectionStatus[0] == kConnectWatch; }, kGuardMs));
    const SetupChecks checks = ReadSetupChecks(LogText());
    ASSERT_FALSE(checks.statuses.empty()) << checks.log;
    // The notch set-up once, and again for each check whose status had
    // not taken it up. The BP set-up goes with each of those, and once
    // more at the set-up timer, which sends the set-up of every present
    // parameter again. (A painted view also sends it when it first finds
    // the new model's BP, before that timer; this one is never painted.)
    const std::size_t setups = 1 + checks.retries;
    const std::size_t bpSetups = setups + 1;
    const std::string bp = BpSetupCommand(m_app.m_config, view.m_patient.info.speciesCode);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::vector<uint8_t> r = remote.Received();
            return Count(r, "sl 60") >= setups && Count(r, bp) >= bpSetups;
        },
        kGuardMs))
        << "\"sl 60\" " << Count(remote.Received(), "sl 60") << ", \"" << bp << "\" "
        << Count(remote.Received(), bp) << "\n" << Transcript(remote.Received()) << "\n"
        << checks.log;
    // Whatever was still queued leaves within a few keep-alives.
    const std::size_t seen = remote.Received().size();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::vector<uint8_t> r = remote.Received();
            return Count(std::vector<uint8_t>(r.begin() + long(seen), r.end()), "\x06") >= 3;
        },
        kGuardMs));
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));

    const std::string said = "The Selvo was lost; a Tarvik Plus answered in its place";
    const std::string log = LogText();
    EXPECT_NE(log.find(said), std::string::npos) << "the log names both models:\n" << log;
    // After the new episode's name, which would hide it.
    const auto shown = std::find(frame.messages.begin(), frame.messages.end(), said);
    ASSERT_NE(shown, frame.messages.end()) << "and so does the status bar";
    EXPECT_EQ(std::count_if(shown, frame.messages.end(),
                            [](const std::string& m) { return m.find(".qre") != std::string::npos; }),
              0);
    EXPECT_EQ(view.m_patient.info.name, "Rex") << "the same patient";
    const std::vector<uint8_t> received = remote.Received();
    EXPECT_EQ(Count(received, "RD 0"), 0u) << "nothing queued for the Selvo reaches the Tarvik Plus";
    // One opening of the port for the Tarvik Plus; each repeat of its
    // set-up answers a check that found the remote's mains filter still
    // at 50 Hz, and the check that found it at 60 Hz was the last.
    const SetupChecks last = ReadSetupChecks(log);
    const std::vector<uint8_t> afterBytes(last.log.begin(), last.log.end());
    EXPECT_EQ(Count(afterBytes, "RemoteOpen"), 1u) << last.log;
    ASSERT_FALSE(last.statuses.empty()) << last.log;
    for (std::size_t i = 0; i < last.statuses.size(); ++i)
        EXPECT_EQ((last.statuses[i] & kNotchBit) != 0, i + 1 == last.statuses.size())
            << "check " << i << " of " << last.statuses.size() << "\n" << last.log;
    EXPECT_EQ(last.retries, last.statuses.size() - 1) << last.log;
    EXPECT_EQ(Count(received, "sl 60"), 1 + last.retries) << Transcript(received) << last.log;
    EXPECT_EQ(Count(received, bp), 2 + last.retries) << Transcript(received) << last.log;

    std::vector<int> models;
    for (const auto& [name, open] : disk->names) {
        const std::vector<uint8_t> image = disk->Image(name);
        const QreContents qre = ReadQre(image);
        ASSERT_EQ(qre.magic, "QRE") << name;
        EXPECT_TRUE(qre.sizesAgree) << name;
        EXPECT_GE(qre.sampleCount, 40u) << name << ": no stub";
        EXPECT_EQ(qre.patientName, "Rex") << name;
        models.push_back(image.at(5033));
    }
    std::sort(models.begin(), models.end());
    EXPECT_EQ(models, (std::vector<int>{kDeviceTarvikPlus, kDeviceSelvo})) << "two episodes, one model each";
}
