// The sound player against a private PulseAudio server of its own, recorded
// from the null sink's monitor by a recorder that asks for no latency: what
// is heard, not what was asked for. Each test starts its own server.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "platform/qt/PulseSoundPlayer.h"
#include "support/PrivatePulse.h"

namespace {

constexpr int kGuardMs = 30000;  // only against a hang


// Zero crossings per second across a stretch of the capture.
double Pitch(const std::vector<int16_t>& s, double from, double to)
{
    const auto a = std::size_t(from * CPrivatePulse::kRate), b = std::size_t(to * CPrivatePulse::kRate);
    int crossings = 0;
    for (std::size_t i = a + 1; i < b && i < s.size(); ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / (to - from);
}

double Loudness(const std::vector<std::pair<double, double>>& runs)
{
    double sum = 0;
    for (const auto& [start, end] : runs)
        sum += end - start;
    return sum;
}

std::size_t Seconds(double s)
{
    return std::size_t(s * CPrivatePulse::kRate);
}

class PulseSoundPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.Start())
            GTEST_SKIP() << "no audio server to test against: " << m_server.Why();
        m_server.UseInThisProcess();
    }

    std::unique_ptr<CPulseSoundPlayer> MakePlayer()
    {
        auto player = std::make_unique<CPulseSoundPlayer>([this](const std::string& line) { m_log.push_back(line); });
        player->SetOnceSoundEnded([this] { ++m_ended; });
        player->SetOutputChanged([this](bool present) { m_changes.push_back(present); });
        return player;
    }

    // Lets the capture run on for `seconds` more.
    void HearFor(double seconds)
    {
        const std::size_t until = m_server.CapturedCount() + Seconds(seconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.CapturedCount() >= until; }, kGuardMs));
    }

    CPrivatePulse m_server;
    std::vector<std::string> m_log;
    std::vector<bool> m_changes;
    int m_ended = 0;
};

} // namespace

TEST_F(PulseSoundPlayer, EveryBeatToneIsHeardAtAQuickHeartRate)
{
    const auto player = MakePlayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs));
    const WaveImage beat = ToneWave(1000, 60);
    for (const int perMinute : {120, 200}) {
        SCOPED_TRACE(perMinute);
        ASSERT_TRUE(m_server.Record());
        const std::size_t from = m_server.CapturedCount();
        m_ended = 0;
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(player->Play(beat, false));
            QTest::qWait(60000 / perMinute);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player->IsPlaying(); }, kGuardMs));
        EXPECT_GE(m_ended, 1) << "the last tone's end is told";
        HearFor(0.3);
        m_server.StopRecording();
        const std::vector<int16_t> all = m_server.Captured();
        // A loaded machine may hold a tone back for a moment: a short hole
        // in it is not a second beat.
        const std::vector<double> onsets = Onsets({all.begin() + std::ptrdiff_t(from), all.end()}, 1000, 120);
        EXPECT_GE(onsets.size(), 19u);
        EXPECT_LE(onsets.size(), 20u);
    }
}

TEST_F(PulseSoundPlayer, ALoopSoundsOnAndTwoChimesInARowAreHeardWholeInOrder)
{
    const auto player = MakePlayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs));
    ASSERT_TRUE(m_server.Record());

    const std::size_t loopFrom = m_server.CapturedCount();
    ASSERT_TRUE(player->Play(ToneWave(700, 200), true));
    HearFor(2.0);
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    HearFor(0.5);
    EXPECT_EQ(m_ended, 0) << "a loop never ends by itself";

    // The second chime follows the first's end, as the view's queue does.
    const std::size_t chimesFrom = m_server.CapturedCount();
    const WaveImage first = ToneWave(500, 300), second = ToneWave(1500, 300);
    player->SetOnceSoundEnded([&] {
        ++m_ended;
        if (m_ended == 1) {
            EXPECT_TRUE(player->Play(second, false));
        }
    });
    ASSERT_TRUE(player->Play(first, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_ended == 2; }, kGuardMs));
    HearFor(0.3);
    m_server.StopRecording();

    const std::vector<int16_t> all = m_server.Captured();
    const std::vector<int16_t> loop(all.begin() + std::ptrdiff_t(loopFrom), all.begin() + std::ptrdiff_t(chimesFrom));
    // A loaded machine may hold the stream back for a moment (the server
    // then plays a short silence); no more than that.
    EXPECT_GE(Loudness(LoudRuns(loop)), 1.5) << "it sounded on";
    EXPECT_LT(LongestGap(loop), 1.0);

    // The capture's loud stretches by pitch, in order: each chime whole.
    std::vector<int16_t> chimes(all.begin() + std::ptrdiff_t(chimesFrom), all.end());
    std::vector<std::pair<double, double>> heard;  // pitch, loud seconds
    std::vector<double> edges;                     // the first chime's end, the second's start
    for (const auto& [start, end] : LoudRuns(chimes)) {
        const double pitch = Pitch(chimes, start, end);
        if (heard.empty() || std::abs(heard.back().first - pitch) > 200) {
            heard.push_back({pitch, 0});
            edges.push_back(start);
        }
        heard.back().second += end - start;
        if (heard.size() == 1)
            edges.front() = end;
    }
    ASSERT_EQ(heard.size(), 2u) << "two chimes";
    EXPECT_NEAR(heard[0].first, 500, 25) << "the first first";
    EXPECT_NEAR(heard[1].first, 1500, 75);
    for (const auto& [pitch, seconds] : heard)
        EXPECT_NEAR(seconds, 0.3, 0.02) << pitch << " Hz whole";
    EXPECT_LT(edges[1] - edges[0], 1.0) << "back to back";
}

TEST_F(PulseSoundPlayer, AfterTheServerRestartsTheOutputIsBackAndALoopIsHeardAgain)
{
    const auto player = MakePlayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs));
    const WaveImage alarm = ToneWave(800, 200);
    // What the view does: a standing loop is asked for again when an output comes.
    player->SetOutputChanged([&](bool present) {
        m_changes.push_back(present);
        if (present)
            player->Play(alarm, true);
    });
    ASSERT_TRUE(player->Play(alarm, true));

    m_server.Kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->HasOutput(); }, kGuardMs));
    EXPECT_FALSE(player->IsPlaying()) << "what played went with the server";
    EXPECT_FALSE(player->Play(alarm, true));

    ASSERT_TRUE(m_server.Start()) << m_server.Why();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs)) << "back once the server is";
    EXPECT_EQ(m_changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(player->IsPlaying());
    ASSERT_TRUE(m_server.Record());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Loudness(LoudRuns(m_server.Captured())) >= 1.0; }, kGuardMs))
        << "the loop is heard again";
    m_server.StopRecording();
    EXPECT_LT(LongestGap(m_server.Captured()), 1.0);
}

// The sound goes where the server's default output goes.
TEST_F(PulseSoundPlayer, TheStreamFollowsTheDefaultOutput)
{
    const auto player = MakePlayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs));
    ASSERT_TRUE(player->Play(ToneWave(900, 200), true));
    ASSERT_EQ(m_server.Pactl({"load-module", "module-null-sink", "sink_name=headphones"}), 0);
    ASSERT_EQ(m_server.Pactl({"set-default-sink", "headphones"}), 0);
    ASSERT_TRUE(m_server.Record("headphones"));
    // A sink's first capture may come as one block of what it held: wait
    // for the sound itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Loudness(LoudRuns(m_server.Captured())) >= 1.0; }, kGuardMs))
        << "heard on the new default";
    m_server.StopRecording();
    EXPECT_TRUE(player->HasOutput());
    EXPECT_TRUE(m_changes.empty()) << "the output never went";
}

// What counts as an output: none without a server or with only the dummy
// sink; one as soon as a real sink comes.
TEST_F(PulseSoundPlayer, OnlyARealSinkCountsAsAnOutput)
{
    const struct {
        const char* name;
        const char* sink;  // of the server; null: no server at all
    } cases[] = {{"no server", nullptr}, {"only the dummy output", "auto_null"}, {"no sink", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPrivatePulse server;
        if (c.sink && !server.Start(c.sink))
            GTEST_SKIP() << server.Why();
        server.UseInThisProcess();
        m_log.clear();
        m_changes.clear();
        const auto player = MakePlayer();
        EXPECT_FALSE(player->HasOutput());
        ASSERT_FALSE(m_log.empty());
        EXPECT_NE(m_log.front().find("silent"), std::string::npos) << m_log.front();
        EXPECT_FALSE(player->Play(ToneWave(1000, 100), true));
        EXPECT_FALSE(player->IsPlaying());
        if (!c.sink)
            continue;
        // A sink loaded into the running server is an output at once.
        ASSERT_EQ(server.Pactl({"load-module", "module-null-sink", "sink_name=speaker"}), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs));
        EXPECT_EQ(m_changes, std::vector<bool>{true});
        EXPECT_TRUE(player->Play(ToneWave(1000, 100), true));
    }
    m_server.UseInThisProcess();
    const auto player = MakePlayer();
    m_log.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(player->Play(std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3}), false));
    EXPECT_EQ(m_log.size(), 1u) << "a refused image is logged once";
}
