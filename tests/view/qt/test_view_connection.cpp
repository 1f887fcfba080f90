// The view's own connection against a simulated remote on a pseudo-terminal:
// "COM5" leads to the remote through the settings' port map.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "EventLoopWait.h"
#include "PortMappedView.h"
#include "app/MenuCommands.h"
#include "app/SettingsNames.h"
#include "link/EcgChain.h"
#include "link/PacketStateMachine.h"
#include "platform/MemoryProfileStore.h"
#include "platform/PortMap.h"
#include "platform/Thread.h"
#include "recording/RecordingTestFiles.h"
#include "sim/RemoteModels.h"
#include "sim/SimRemote.h"
#include "view/ConnectMachine.h"
#include "view/SoundColumns.h"
#include "view/WaveSounds.h"
#include "view/qt/ColorStatic.h"

namespace {

// A remote that keeps sending its model's cycles, with the mains filter the
// PC last set, until it is stopped. One that takes `setupsNeeded` set-ups
// reports its filter only from that set-up on: the PC's check retries.
class RemotePlayer {
public:
    RemotePlayer(SimRemote& remote, RemoteModel model, int setupsNeeded = 1, std::optional<RemoteReport> report = {})
        : m_remote(remote), m_model(model), m_setupsNeeded(setupsNeeded), m_report(std::move(report))
    {
        m_thread = std::thread([this] { Play(); });
    }
    ~RemotePlayer()
    {
        m_stop = true;
        m_thread.join();
    }

    // How often the PC has set the filter up.
    int Setups() const
    {
        const std::vector<uint8_t> received = m_remote.Received();
        const std::string text(received.begin(), received.end());
        int count = 0;
        for (std::size_t at = text.find("sl 6"); at != std::string::npos; at = text.find("sl 6", at + 1))
            ++count;
        return count;
    }

private:
    void Play()
    {
        m_remote.Send(ModelOpening(m_model));
        // A Moval talks text after its prompt until the PC sets it up.
        if (m_model == RemoteModel::Moval) {
            while (!m_stop && !m_remote.WaitFor(
                                  [](const std::vector<uint8_t>& r) {
                                      return std::string(r.begin(), r.end()).find("\rob\rl1\rws\r") !=
                                             std::string::npos;
                                  },
                                  100)) {
            }
        }
        for (uint32_t cycle = 0; !m_stop; cycle += 5) {
            // A line's pace: five cycles take about 80 ms.
            const bool notch = m_remote.Notch().value_or(false) && Setups() >= m_setupsNeeded;
            Bytes cycles;
            if (m_report) {
                m_report->notch = notch;
                for (uint32_t i = 0; i < 5; ++i) {
                    const Bytes one = ModelCycle(m_model, cycle + i, *m_report);
                    cycles.insert(cycles.end(), one.begin(), one.end());
                }
            } else {
                cycles = ModelCycles(m_model, cycle, 5, notch);
            }
            if (!m_remote.SendPaced(cycles, 20000, 256))
                return;
        }
    }

    SimRemote& m_remote;
    RemoteModel m_model;
    int m_setupsNeeded;
    std::optional<RemoteReport> m_report;  // none: the model's usual cycles
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class ViewConnection : public PortMappedViewTest {
protected:
    bool Shows(CQuorinView& view, int slot, const std::string& text)
    {
        return view.ValueBox(slot) != nullptr && view.ValueBox(slot)->text().toStdString() == text;
    }

    // The view's clock, which the test moves on past the loss time-out
    // instead of waiting it out.
    ViewServices Clocked(ViewServices services = {})
    {
        services.tick = [this] { return GetTickCount() + m_skew.load(); };
        return services;
    }
    // The remote is gone: the view's clock jumps past the loss time-out
    // until the loss is seen, then agrees again with the link's, which
    // stamps the packets.
    bool LossSeen(CQuorinView& view)
    {
        m_skew = kLostAfterMs + 1000;
        const bool seen = ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 3; }, 60000);
        m_skew = 0;
        return seen;
    }

    std::atomic<uint32_t> m_skew{0};
    // A clock that stands still: while it does, no silence ends a link.
    std::atomic<bool> m_frozen{false};
    std::atomic<uint32_t> m_frozenAt{0};
};

// The status pane as the frame shows it.
class PaneFrame : public IFrameControls {
public:
    void SetRWaveMarkerButton(bool) override {}
    void SetQrsToneButton(bool) override {}
    void SetSilenceAlarmButton(bool) override {}
    void SetAlarmsButton(bool) override {}
    void SetRecordingButton(bool) override {}
    void SetTracingsButton(bool) override {}
    void SetCommandState(uint32_t, bool, bool) override {}
    void SetStatusMessage(const std::string&) override {}
    void SetConnectionPane(const std::string& text, std::optional<COLORREF>) override { pane = text; }
    std::string pane;
};

bool ReceivedAll(const SimRemote& remote, std::initializer_list<std::string> texts)
{
    const std::vector<uint8_t> received = remote.Received();
    const std::string text(received.begin(), received.end());
    for (const std::string& wanted : texts)
        if (text.find(wanted) == std::string::npos)
            return false;
    return true;
}

}  // namespace

TEST_F(ViewConnection, EachModelConnectsIsSetUpKeptAliveAndShowsItsValues)
{
    struct Case {
        RemoteModel model;
        int slot;
        const char* shown;
        std::string keepAlive;
    } const cases[] = {
        {RemoteModel::Selvo, kParamSpO2, "97", "\x06"},
        {RemoteModel::Brindle, kParamSystolic, "121", "\x06"},
        {RemoteModel::TarvikPlus, kParamSpO2, "97", "\x06"},
        {RemoteModel::Moval, kParamTemperature, "101.5", "ws\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.model));
        m_view.reset();
        ResetLiveStore();
        ResetEcgChainState();
        SimRemote remote;
        ASSERT_TRUE(remote.Ok());
        ASSERT_TRUE(PointCom5At(remote.DevicePath()));
        RemotePlayer player(remote, c.model);
        CQuorinView& view = Open(1600, 900);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return view.m_connection.connectionStatus == 2 && Shows(view, c.slot, c.shown); }, 60000));
        EXPECT_TRUE(ProcessEventsUntil([&] { return ReceivedAll(remote, {"sl 60", c.keepAlive}); }, 10000))
            << "the set-up and a keep-alive";
        m_view.reset();
    }
}

TEST_F(ViewConnection, ALostRemoteIsNoticedAndAFreshOneReconnectsElseAwaitedAndTheUsersConnectEndsInTheBox)
{
    auto remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(PointCom5At(remote->DevicePath()));
    auto player = std::make_unique<RemotePlayer>(*remote, RemoteModel::Selvo);
    PaneFrame frame;
    ViewServices services;
    services.frame = &frame;
    CQuorinView& view = Open(1600, 900, Clocked(services));
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 2 && Shows(view, kParamSpO2, "97"); },
                                   60000));

    // The remote goes silent: after 10 s without packets the view says so
    // and blanks its values.
    player.reset();
    remote->HangUp();
    EXPECT_TRUE(LossSeen(view));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shows(view, kParamSpO2, "---"); })) << "the values blanked";

    // "COM5" now leads to another remote: the next open finds it.
    SimRemote fresh;
    ASSERT_TRUE(PointCom5At(fresh.DevicePath()));
    {
        RemotePlayer again(fresh, RemoteModel::Selvo);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return view.m_connection.connectionStatus == 2 && Shows(view, kParamSpO2, "97"); }, 60000));
        fresh.HangUp();
        EXPECT_TRUE(LossSeen(view));
    }

    // Nothing there at all after the loss: the port is waited for, without
    // a box, and the pane says what is awaited.
    ASSERT_TRUE(PointCom5At("/nonexistent/quorin-remote"));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return frame.pane == "Waiting for /nonexistent/quorin-remote: no such device"; }, 60000))
        << frame.pane;
    EXPECT_EQ(view.m_connection.connected, 1);

    // The user's own connect: five attempts, then the box with the device
    // and its reason, and status 0.
    view.OnFileConnect();
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connected == 0; }));
    for (const auto& prompt : m_prompter.Prompts())
        EXPECT_NE(prompt.caption, "Wireless Remote Connection Error") << "no box while the lost link was awaited";
    view.OnFileConnect();
    const auto box = [&]() -> std::optional<std::string> {
        for (const auto& prompt : m_prompter.Prompts())
            if (prompt.caption == "Wireless Remote Connection Error")
                return prompt.text;
        return std::nullopt;
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return box().has_value(); }, 60000));
    const std::string text = *box();
    EXPECT_EQ(text.rfind("Quorin was unable to connect to the selected remote.", 0), 0u) << text;
    EXPECT_NE(text.find("\n/nonexistent/quorin-remote: no such device.\n"), std::string::npos)
        << "the device and the system's reason under the checklist: " << text;
    EXPECT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connected == 0 && view.m_connection.connectionStatus == 0; }));
    EXPECT_EQ(frame.pane, "Wireless Remote Disconnected") << "the pane does not go blank";

    // One press connects again.
    SimRemote last;
    ASSERT_TRUE(PointCom5At(last.DevicePath()));
    RemotePlayer third(last, RemoteModel::Selvo);
    view.OnFileConnect();
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return view.m_connection.connectionStatus == 2 && Shows(view, kParamSpO2, "97"); }, 60000));
    EXPECT_EQ(view.m_connection.connected, 1);
}

// Without a port the box says where to set one, by the menu item and the
// page as they are.
TEST_F(ViewConnection, WithoutAPortTheBoxNamesTheMenuItemThatSetsOne)
{
    m_app.m_config.portNum = 0;
    m_app.m_config.winBluetooth = 0;
    CQuorinView& view = Open(1600, 900);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_prompter.Prompts().empty(); }));
    const auto prompt = m_prompter.Prompts().front();
    EXPECT_EQ(prompt.caption, "Wireless Remote Configuration Error");
    EXPECT_EQ(prompt.text, "Wireless Remote Com Port Number has not been configured.\n"
                           "See Tools->Edit Default Configuration..., General page: \"Specify Com Port Number?\".");
    EXPECT_EQ(view.m_connection.connected, 0);
    EXPECT_EQ(MenuItemPath(menu::kDefaultConfiguration), "Tools->Edit Default Configuration...")
        << "the item the box names is in the menu";
}

// A remote whose device goes away (a pulled adaptor, an ended rfcomm link)
// and is back at the same path ten seconds later: the hang-up ends the link
// at once, the port is awaited without a box, and the remote is taken up
// again without a key press. The view's clock stands still until the loss
// is seen, so only the hang-up can have ended the link; the ten seconds
// away are a jump of that clock, not waited out.
TEST_F(ViewConnection, AVanishedDeviceIsLostAtOnceAwaitedAndTakenUpAgainWithoutAKeyPress)
{
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const std::string device = links.filePath("rfcomm0").toStdString();
    auto remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(remote->Ok());
    ASSERT_EQ(::symlink(remote->DevicePath().c_str(), device.c_str()), 0);
    ASSERT_TRUE(PointCom5At(device));
    auto player = std::make_unique<RemotePlayer>(*remote, RemoteModel::Selvo);
    PaneFrame frame;
    ViewServices services;
    services.frame = &frame;
    services.connectWatchMs = 100;
    services.tick = [this] { return m_frozen ? m_frozenAt.load() : GetTickCount() + m_skew.load(); };
    CQuorinView& view = Open(1600, 900, std::move(services));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return view.m_connection.connectionStatus == 2 && Shows(view, kParamSpO2, "97"); }, 60000));
    const std::size_t promptsBefore = m_prompter.Prompts().size();

    m_frozenAt = GetTickCount() + m_skew;
    m_frozen = true;
    ASSERT_EQ(::unlink(device.c_str()), 0);
    player.reset();
    remote.reset();
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 3; }, 60000))
        << "the hang-up is the loss, with no silence at all";
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shows(view, kParamSpO2, "---"); })) << "the values blanked";
    // The clock goes on from where it stood.
    m_skew = m_frozenAt - GetTickCount();
    m_frozen = false;
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.pane == "Waiting for " + device + ": no such device"; }, 60000))
        << frame.pane;
    // Ten seconds away.
    m_skew += 10000;
    EXPECT_EQ(view.m_connection.connected, 1) << "the connection is still on";

    remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(remote->Ok());
    ASSERT_EQ(::symlink(remote->DevicePath().c_str(), device.c_str()), 0);
    player = std::make_unique<RemotePlayer>(*remote, RemoteModel::Selvo);
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return view.m_connection.connectionStatus == 2 && Shows(view, kParamSpO2, "97"); }, 60000))
        << "back without a key press";
    EXPECT_EQ(frame.pane, "Wireless Remote Connected");
    EXPECT_EQ(m_prompter.Prompts().size(), promptsBefore) << "no box while the device was away";
    player.reset();
    m_view.reset();
}

// Auto Save records what a remote sends: a connect whose port never opens
// logs no start and leaves no episode file; the next one that delivers does.
TEST_F(ViewConnection, AutoSaveRecordsNothingForAPortThatNeverOpened)
{
    m_app.m_config.autoSave = 1;
    ASSERT_TRUE(PointCom5At("/nonexistent/quorin-remote"));
    CQuorinView& view = Open(1600, 900);
    const auto boxShown = [&] {
        for (const auto& prompt : m_prompter.Prompts())
            if (prompt.caption == "Wireless Remote Connection Error")
                return true;
        return false;
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return boxShown() && view.m_connection.connected == 0; }, 60000));
    const auto logText = [] {
        CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
        if (logger == nullptr || !logger->WaitForWriter(60000))
            return std::string();
        std::ifstream file(logger->FullPath());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    const std::string failed = logText();
    ASSERT_NE(failed.find("Connect to Remote . . ."), std::string::npos) << "the log is read";
    EXPECT_EQ(failed.find("Started Recording"), std::string::npos) << failed;
    EXPECT_FALSE(view.IsRecording());
    EXPECT_TRUE(FilesIn(m_app.EpisodeFolder()).empty());

    SimRemote remote;
    ASSERT_TRUE(PointCom5At(remote.DevicePath()));
    RemotePlayer player(remote, RemoteModel::Selvo);
    view.OnFileConnect();
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 2 && view.IsRecording(); }, 60000));
    EXPECT_NE(logText().find("Started Recording"), std::string::npos);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !FilesIn(m_app.EpisodeFolder()).empty(); }, 60000));
    m_view.reset();
}

TEST_F(ViewConnection, EveryChimeSoundsWholeInTurnAndTheStandingAlarmAfterThem)
{
    // 101.5 F is above a high limit of 100.0 for every species.
    for (auto& limits : m_app.m_config.alarmLimits)
        limits[kParamTemperature] = AlarmLimit{1000, 900, 1, 0};
    m_app.m_config.alarms = 1;
    m_app.m_config.alarmTones = 1;
    CRecordingSoundPlayer sounds;
    ViewServices services;
    services.soundPlayer = &sounds;
    auto remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(PointCom5At(remote->DevicePath()));
    // The notch set-up needs a retry.
    auto player = std::make_unique<RemotePlayer>(*remote, RemoteModel::Selvo, 2);
    CQuorinView& view = Open(1600, 900, Clocked(services));
    const WaveImage alarm = view.SoundManager().Wave(view.SoundManager().Row(), kSoundAlarm);
    const WaveImage connected = MakeWave(kConnectedWave);
    const WaveImage lost = MakeWave(kLostConnectionWave);
    auto playing = [&](const WaveImage& wave) { return sounds.PlayingWave() && *sounds.PlayingWave() == *wave; };
    auto setUp = [&] {
        EXPECT_TRUE(ProcessEventsUntil([&] { return player->Setups() >= 2 && ReceivedAll(*remote, {"sb 1"}); }, 60000))
            << "the set-up was retried and then agreed";
    };

    // Whichever comes first, the alarm or the chime: the chime plays.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return view.m_connection.connectionStatus == 2 && view.AlarmTonePlaying() && playing(connected); }, 60000));
    setUp();
    sounds.EndOnceSound();
    EXPECT_TRUE(playing(alarm)) << "the loop sounds again after the chime";

    // The remote is lost and a fresh one answers while the lost chime still
    // sounds: the player never ends it here before we say so.
    player.reset();
    remote->HangUp();
    ASSERT_TRUE(LossSeen(view));
    EXPECT_TRUE(playing(lost));
    EXPECT_FALSE(view.AlarmTonePlaying());
    const std::size_t lostAt = sounds.Calls().size() - 1;
    remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(PointCom5At(remote->DevicePath()));
    player = std::make_unique<RemotePlayer>(*remote, RemoteModel::Selvo, 2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 2 && view.AlarmTonePlaying(); }, 60000));
    setUp();
    EXPECT_TRUE(playing(lost)) << "the return does not cut the lost chime short";
    sounds.EndOnceSound();
    EXPECT_TRUE(playing(connected)) << "the connected chime follows";
    sounds.EndOnceSound();
    EXPECT_TRUE(playing(alarm)) << "then the standing alarm";

    using Call = CRecordingSoundPlayer::Call;
    const struct {
        Call call;
        WaveImage wave;
    } heard[] = {{Call::PlayOnce, lost}, {Call::PlayOnce, connected}, {Call::PlayLooped, alarm}};
    ASSERT_EQ(sounds.Calls().size() - lostAt, std::size(heard)) << "nothing else started or stopped";
    for (std::size_t i = 0; i < std::size(heard); ++i) {
        EXPECT_EQ(sounds.Calls()[lostAt + i].call, heard[i].call) << i;
        EXPECT_EQ(*sounds.Calls()[lostAt + i].wave, *heard[i].wave) << i;
    }
    player.reset();
    m_view.reset();
}

// The adaptor's use is counted once for each connection the user starts,
// whatever the remote reported before, and never for a link that drops and
// comes back by itself.
TEST_F(ViewConnection, EachConnectionTheUserStartsCountsOneGasProbeUse)
{
    m_app.m_config.gasProbeUses = 20;
    RemoteReport capnograph;
    capnograph.co2 = 50;
    auto remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(PointCom5At(remote->DevicePath()));
    auto player = std::make_unique<RemotePlayer>(*remote, RemoteModel::TarvikPlus, 1, capnograph);
    CQuorinView& view = Open(1600, 900, Clocked());
    auto uses = [&] { return LoadRelaxed(m_app.m_config.gasProbeUses); };
    // The remote has been set up and asked its version: its features are handled.
    auto setUp = [&] {
        return view.m_connection.connectionStatus == 2 && (g_liveData.handledFeatureBits & kFeatureCO2) != 0
            && ReceivedAll(*remote, {"sb 1"});
    };

    ASSERT_TRUE(ProcessEventsUntil([&] { return setUp() && uses() == 19; }, 60000)) << "the start's connection";
    view.OnFileConnect();  // disconnect
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connected == 0; }, 60000));
    remote->ClearReceived();
    view.OnFileConnect();  // connect
    ASSERT_TRUE(ProcessEventsUntil([&] { return setUp() && uses() == 18; }, 60000)) << "the user's next connection";
    EXPECT_EQ(LoadRelaxed(m_app.m_storedConfig.gasProbeUses), 18);

    // The link drops and a remote answers again by itself.
    player.reset();
    remote->HangUp();
    ASSERT_TRUE(LossSeen(view));
    remote = std::make_unique<SimRemote>();
    ASSERT_TRUE(PointCom5At(remote->DevicePath()));
    player = std::make_unique<RemotePlayer>(*remote, RemoteModel::TarvikPlus, 1, capnograph);
    ASSERT_TRUE(ProcessEventsUntil(setUp, 60000));
    QCoreApplication::processEvents();  // a count would be queued by now
    EXPECT_EQ(uses(), 18) << "a return by itself counts nothing";
    player.reset();
    m_view.reset();
}
