// The Qt sound player. Headless there is normally no audio output: then every
// Play fails and the player says it has none. The cases that need an output
// are skipped without one.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/WaveFile.h"
#include "platform/qt/PcmSource.h"
#include "platform/qt/QtSoundPlayer.h"

namespace {

constexpr int kRate = 22050;

WaveImage Tone(int ms)
{
    std::vector<int16_t> samples(std::size_t(kRate * ms / 1000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * std::numbers::pi * 880 * double(i) / kRate));
    return MakeWaveImage(samples, kRate);
}

WaveImage Bytes(std::vector<uint8_t> bytes)
{
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

bool HaveOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

class QtSoundPlayer : public ::testing::Test {
protected:
    std::vector<std::string> m_log;
    int m_silentReports = 0;
    CQtSoundPlayer m_player{[this](const std::string& line) { m_log.push_back(line); }};
    void SetUp() override
    {
        m_player.SetOutputChanged([this](bool present) { m_silentReports += present ? 0 : 1; });
    }
};

} // namespace

TEST_F(QtSoundPlayer, WithoutAnOutputEveryPlayFailsAndTheSilenceIsLoggedOnce)
{
    if (HaveOutput())
        GTEST_SKIP() << "an audio output device exists";
    EXPECT_FALSE(m_player.HasOutput()) << "known from the start";
    const WaveImage tone = Tone(100);
    for (const bool loop : {true, false, true, true}) {
        EXPECT_FALSE(m_player.Play(tone, loop));
        EXPECT_FALSE(m_player.IsPlaying());
    }
    EXPECT_EQ(m_silentReports, 0) << "no change to tell";
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("alarm sounds are silent"), std::string::npos) << m_log[0];
}

TEST_F(QtSoundPlayer, AnImageThatIsNotPcmWaveIsRefusedAndLoggedOnce)
{
    std::vector<uint8_t> floatWave = *Tone(100);
    floatWave[20] = 3; // IEEE float samples
    const std::vector<WaveImage> refused{nullptr, Bytes({}), Bytes(std::vector<uint8_t>(64, 0x55)),
                                         Bytes(floatWave)};
    const std::size_t before = m_log.size();  // a missing output is logged as the player starts
    for (const WaveImage& image : refused)
        EXPECT_FALSE(m_player.Play(image, true));
    EXPECT_EQ(m_silentReports, 0) << "a bad image says nothing of the output";
    ASSERT_EQ(m_log.size(), before + 1);
    EXPECT_NE(m_log.back().find("not a PCM WAVE"), std::string::npos) << m_log.back();
}

TEST_F(QtSoundPlayer, WithAnOutputALoopPlaysOnUntilStoppedAndASoundOnceEnds)
{
    if (!HaveOutput())
        GTEST_SKIP() << "no audio output device";
    int ended = 0;
    m_player.SetOnceSoundEnded([&] { ++ended; });
    // Fifty rounds of 20 ms: more than the output reads ahead.
    ASSERT_TRUE(m_player.Play(Tone(20), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_player.Repeats() >= 50; }, 60000));
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_FALSE(m_player.Play(Bytes({1, 2, 3}), false));
    EXPECT_TRUE(m_player.IsPlaying()) << "a refused sound leaves the loop playing";
    m_player.Stop();
    EXPECT_FALSE(m_player.IsPlaying());

    EXPECT_EQ(ended, 0) << "a stopped loop did not end by itself";

    ASSERT_TRUE(m_player.Play(Tone(100), false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_player.IsPlaying(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 5000)) << "its listener is told, once";
    EXPECT_EQ(m_silentReports, 0);
}

// A device that is listed but will not play (a busy sink, a broken server)
// must not pass for an output at the next look: the silent-alarm notice
// would go while the alarms are silent. Here the listed device is made up
// and the system has none, so every start fails.
TEST(QtSoundPlayerOutput, AnOutputThatWouldNotStartStaysMissingUntilAnotherDeviceComes)
{
    if (HaveOutput())
        GTEST_SKIP() << "a real output would start";
    QByteArray listed = "busy-sink";
    std::vector<std::string> log;
    std::vector<bool> told;
    CQtSoundPlayer player([&](const std::string& line) { log.push_back(line); }, [&] { return listed; });
    player.SetOutputChanged([&](bool present) { told.push_back(present); });
    EXPECT_TRUE(player.HasOutput()) << "a listed device counts until it is tried";

    struct Step {
        const char* device;
        bool play;
        bool present;
    } const steps[] = {{"busy-sink", true, false},   {"busy-sink", false, false}, {"busy-sink", false, false},
                       {"other-sink", false, true},  {"other-sink", false, true}, {"other-sink", true, false},
                       {"other-sink", false, false}, {"", false, false},          {"busy-sink", false, true}};
    std::vector<bool> expectedTold;
    bool present = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.device) + (step.play ? " after a play" : " at a look"));
        listed = step.device;
        if (step.play) {
            EXPECT_FALSE(player.Play(Tone(100), true));
        }
        player.LookAtOutputs();
        EXPECT_EQ(player.HasOutput(), step.present);
        if (step.present != present)
            expectedTold.push_back(step.present);
        present = step.present;
    }
    EXPECT_EQ(told, expectedTold) << "each change told once";
    EXPECT_EQ(log.size(), expectedTold.size()) << "each change logged once, nothing repeated";
}

// A once-sound ends in silence, which is what the audio server drops when it
// is told the sound ended; a loop has no end and no tail.
TEST(PcmSource, AOnceSoundIsFollowedByItsSilentTailAndALoopIsNot)
{
    const WaveImage image = Bytes({1, 2, 3, 4, 5, 6});
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        CPcmSource source(image, 2, 4, loop, 6, 0x80);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray read;
        for (int i = 0; i < 10; ++i)
            read += source.read(3);
        const QByteArray pcm("\x03\x04\x05\x06", 4);
        const QByteArray expected = loop ? pcm.repeated(8).left(30) : pcm + QByteArray(6, '\x80');
        EXPECT_EQ(read, expected);
    }
}
