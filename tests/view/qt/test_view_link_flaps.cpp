// A recording over a link that keeps dropping: a Selvo on a pseudo-terminal
// goes quiet ten times, and each time the link is back before the episode
// it closed has been saved (the disk is slow). Every return resumes the recording, every
// episode is saved whole, and the display never waits for the recorder: the
// event loop keeps turning while the disk holds the worker.
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "app/MenuCommands.h"
#include "EventLoopWait.h"
#include "PortMappedView.h"
#include "app/SettingsNames.h"
#include "link/EcgChain.h"
#include "link/PacketStateMachine.h"
#include "platform/MemoryProfileStore.h"
#include "platform/PortMap.h"
#include "platform/Thread.h"
#include "recording/QreReader.h"
#include "recording/FakeRecordFiles.h"
#include "sim/RemoteModels.h"
#include "sim/SimRemote.h"

namespace {

// A Selvo that sends its cycles until paused; a resumed one opens again,
// as a remote coming back into range does.
class FlappingSelvo {
public:
    explicit FlappingSelvo(SimRemote& remote) : m_remote(remote)
    {
        m_thread = std::thread([this] { Play(); });
    }
    ~FlappingSelvo()
    {
        m_stop = true;
        m_thread.join();
    }
    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }

private:
    void Play()
    {
        bool opened = false;
        for (uint32_t cycle = 0; !m_stop;) {
            if (m_paused) {
                opened = false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (!opened)
                opened = m_remote.Send(ModelOpening(RemoteModel::Selvo));
            if (!m_remote.SendPaced(ModelCycles(RemoteModel::Selvo, cycle, 5, m_remote.Notch().value_or(false)),
                                    20000, 256))
                return;
            cycle += 5;
        }
    }

    SimRemote& m_remote;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::thread m_thread;
};

// Counts the turns of the event loop taken while the disk holds the worker,
// asking the recorder for its file at each: were the display to wait for the
// worker, on the recorder's lock or otherwise, no turn would be counted.
class HeldTurns {
public:
    HeldTurns(FakeDisk& disk, const CNorqFileRecorder& recorder) : m_disk(disk), m_recorder(recorder)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!Held())
                return;
            (void)m_recorder.GetFilePath();
            if (Held())
                ++m_turns;
        });
        m_timer.start(0);
    }
    int Turns() const { return m_turns; }

private:
    bool Held()
    {
        std::lock_guard lock(m_disk.mutex);
        return m_disk.blocked && !m_disk.released;
    }

    FakeDisk& m_disk;
    const CNorqFileRecorder& m_recorder;
    QTimer m_timer;
    int m_turns = 0;
};

// Lets a held worker go should the test never do so, so that a display
// stuck behind the worker fails the test instead of hanging it; the
// time-out only guards against that hang.
class HoldBreaker {
public:
    explicit HoldBreaker(FakeDisk& disk) : m_disk(disk)
    {
        m_thread = std::thread([this] { Watch(); });
    }
    // A test that failed during a hold lets the worker go, so that the
    // view can end.
    ~HoldBreaker()
    {
        {
            std::lock_guard lock(m_disk.mutex);
            m_stop = true;
            m_disk.released = true;
        }
        m_disk.changed.notify_all();
        m_thread.join();
    }
    bool Broke() const { return m_broke; }

private:
    void Watch()
    {
        std::unique_lock lock(m_disk.mutex);
        while (!m_stop) {
            m_disk.changed.wait(lock, [this] { return m_stop || (m_disk.blocked && !m_disk.released); });
            if (m_stop)
                return;
            if (!m_disk.changed.wait_for(lock, std::chrono::seconds(60),
                                         [this] { return m_stop || m_disk.released; })) {
                m_broke = true;
                m_disk.released = true;
                m_disk.changed.notify_all();
            }
        }
    }

    FakeDisk& m_disk;
    bool m_stop = false;
    std::atomic<bool> m_broke{false};
    std::thread m_thread;
};

class ViewLinkFlaps : public PortMappedViewTest {
protected:
    void SetUp() override
    {
        PortMappedViewTest::SetUp();
        m_app.m_config.autoSave = 0;
    }

    // Added to the view's clock: a jump makes the link look silent for
    // longer than the loss time-out at the connection's next look.
    std::atomic<uint32_t> m_skew{0};
};

}  // namespace

TEST_F(ViewLinkFlaps, EveryReturnResumesTheRecordingAndNoEpisodeIsLost)
{
    constexpr int kDrops = 10;
    // A connection takes seconds of real time; the wait only guards a hang.
    constexpr int kConnectGuardMs = 60000;
    SimRemote remote;
    ASSERT_TRUE(remote.Ok());
    ASSERT_TRUE(PointCom5At(remote.DevicePath()));
    FlappingSelvo selvo(remote);
    auto disk = std::make_shared<FakeDisk>();
    ViewServices services;
    services.tick = [this] { return GetTickCount() + m_skew.load(); };
    services.connectWatchMs = 100;
    services.recordFiles = std::make_shared<FakeFileSystem>(disk);
    CQuorinView& view = Open(1600, 900, std::move(services));
    view.m_rec.startupPending = false;
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 2; }, kConnectGuardMs));
    const std::size_t promptsBefore = m_prompter.Prompts().size();

    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(view.IsRecording());
    HeldTurns held(*disk, view.Recorder());
    HoldBreaker breaker(*disk);
    for (int drop = 0; drop < kDrops; ++drop) {
        SCOPED_TRACE(drop);
        ASSERT_TRUE(ProcessEventsUntil([&] { return view.Recording().RecordTicks() >= 40; }));
        {
            // A slow disk: the worker waits in its next write, the close's
            // at the latest, until let go.
            std::lock_guard lock(disk->mutex);
            disk->blockAtCall = disk->writeCalls + 1;
            disk->blocked = disk->released = false;
        }
        selvo.Pause();
        m_skew = 11000;
        // The worker may be held already: the display must see the loss all
        // the same.
        ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 3; }))
            << (breaker.Broke() ? "the display waited for the recorder" : "");
        m_skew = 0;
        EXPECT_FALSE(view.IsRecording());
        selvo.Resume();
        // Back while the episode it closed is still being saved: the next
        // one waits for it.
        ASSERT_TRUE(ProcessEventsUntil([&] { return view.m_connection.connectionStatus == 2; }, kConnectGuardMs));
        EXPECT_FALSE(view.IsRecording());
        // The worker is held; the display goes on for a good many turns
        // before the disk lets it go.
        ASSERT_TRUE(ProcessEventsUntil([&] {
            std::lock_guard lock(disk->mutex);
            return disk->blocked;
        }));
        const int turnsBefore = held.Turns();
        ASSERT_TRUE(ProcessEventsUntil([&] { return held.Turns() >= turnsBefore + 50; }))
            << "the display waited for the recorder";
        ASSERT_FALSE(breaker.Broke()) << "the display waited for the recorder";
        disk->Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return view.IsRecording(); }));
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.Recording().RecordTicks() >= 40; }));
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));
    EXPECT_FALSE(breaker.Broke()) << "the display waited for the recorder";
    EXPECT_EQ(m_prompter.Prompts().size(), promptsBefore) << "no box while the link came and went";

    std::vector<std::string> names;
    for (const auto& [name, open] : disk->names)
        names.push_back(name);
    ASSERT_EQ(names.size(), std::size_t(kDrops + 1)) << "each file whole, no journal left";
    for (const std::string& name : names) {
        const QreContents qre = ReadQre(disk->Image(name));
        EXPECT_EQ(qre.magic, "QRE") << name;
        EXPECT_TRUE(qre.sizesAgree) << name;
        EXPECT_GE(qre.sampleCount, 40u) << name;
    }
    EXPECT_EQ(view.Recording().Episodes().size(), std::size_t(kDrops + 1));
}
