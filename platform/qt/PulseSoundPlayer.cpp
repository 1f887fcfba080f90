#include "platform/qt/PulseSoundPlayer.h"

#include <QMetaObject>
#include <chrono>

#include "platform/WaveFile.h"
#include "platform/qt/PulseOutput.h"

namespace {

// Long enough for a server on this machine to answer, short enough not to
// hold up the window when there is none.
constexpr std::chrono::milliseconds kFirstAnswerWait{1500};

int SampleAt(const std::vector<uint8_t>& image, const WavePcm& pcm, std::size_t frame)
{
    const std::size_t bytesPerSample = std::size_t(pcm.bitsPerSample / 8);
    const uint8_t* at = image.data() + pcm.dataOffset + frame * bytesPerSample * std::size_t(pcm.channels);
    int sum = 0;
    for (int c = 0; c < pcm.channels; ++c, at += bytesPerSample)
        sum += bytesPerSample == 1 ? (int(at[0]) - 0x80) * 256 : int(int16_t(uint16_t(at[0] | (at[1] << 8))));
    return sum / pcm.channels;
}

// The wave as the stream plays it: 16-bit mono at its rate, resampled
// linearly.
StreamPcm ToStreamPcm(const std::vector<uint8_t>& image, const WavePcm& pcm)
{
    const std::size_t frames = pcm.dataBytes / (std::size_t(pcm.bitsPerSample / 8) * std::size_t(pcm.channels));
    const double step = double(pcm.sampleRate) / CPulseOutput::kRate;
    const auto count = std::max<std::size_t>(1, std::size_t(double(frames) / step));
    auto out = std::make_shared<std::vector<int16_t>>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = double(i) * step;
        const auto left = std::min(std::size_t(at), frames - 1);
        const std::size_t right = std::min(left + 1, frames - 1);
        const double part = at - double(left);
        (*out)[i] = int16_t((1.0 - part) * SampleAt(image, pcm, left) + part * SampleAt(image, pcm, right));
    }
    return out;
}

} // namespace

CPulseSoundPlayer::CPulseSoundPlayer(LogFunction log) : m_log(std::move(log))
{
    CPulseOutput::News news;
    // Told on the client thread; heard on ours, in order. News still on
    // its way when the player goes dies with m_notifier.
    news.played = [this](uint64_t sound) {
        QMetaObject::invokeMethod(&m_notifier, [this, sound] { OnOnceSoundPlayed(sound); }, Qt::QueuedConnection);
    };
    news.output = [this](bool present, const std::string& why) {
        QMetaObject::invokeMethod(&m_notifier, [this, present, why] { OnOutput(present, why); }, Qt::QueuedConnection);
    };
    m_output = std::make_unique<CPulseOutput>(std::move(news));
    const auto [present, why] = m_output->FirstAnswer(kFirstAnswerWait);
    m_hasOutput = present;
    m_loggedWhy = why;
    if (m_log)
        m_log(why);
}

CPulseSoundPlayer::~CPulseSoundPlayer()
{
    // Its thread ends here, before the notifier it posts to.
    m_output.reset();
}

bool CPulseSoundPlayer::Play(WaveImage wave, bool loop)
{
    const std::optional<WavePcm> pcm = wave ? ParseWave(*wave) : std::nullopt;
    if (!pcm) {
        LogRefusalOnce();
        return false;
    }
    if (!m_hasOutput) {
        Stop();
        return false;
    }
    m_output->Sound(ToStreamPcm(*wave, *pcm), loop, ++m_sound);
    m_playing = true;
    return true;
}

void CPulseSoundPlayer::Stop()
{
    m_output->Sound(nullptr, false, ++m_sound);
    m_playing = false;
}

void CPulseSoundPlayer::OnOnceSoundPlayed(uint64_t sound)
{
    // News of a sound stopped or replaced since says nothing.
    if (sound != m_sound || !m_playing)
        return;
    m_playing = false;
    if (m_onceEnded)
        m_onceEnded();
}

void CPulseSoundPlayer::OnOutput(bool present, const std::string& why)
{
    // Each new reason is logged once: the service technician reads why.
    if (why != m_loggedWhy && m_log)
        m_log(why);
    m_loggedWhy = why;
    if (present == m_hasOutput)
        return;
    m_hasOutput = present;
    // What played is lost with its output; the listener asks again for
    // what should sound.
    if (!present)
        Stop();
    if (m_outputChanged)
        m_outputChanged(present);
}

void CPulseSoundPlayer::LogRefusalOnce()
{
    if (m_loggedRefusal || !m_log)
        return;
    m_loggedRefusal = true;
    m_log("Sound: refused a sound that is not a PCM WAVE image.");
}
