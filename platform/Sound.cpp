/*
 * Stands in for a real player: Play and Stop append a Record and set or clear the wave held as
 * playing, while EndOnceSound and SetOutput act out the events a real player would report, calling
 * the registered callbacks.
 */
#include "platform/Sound.h"

#include <utility>

bool CRecordingSoundPlayer::Play(WaveImage wave, bool loop)
{
    if (!wave || wave->empty() || !m_hasOutput)
        return false;
    m_calls.push_back({loop ? Call::PlayLooped : Call::PlayOnce, wave});
    m_playing = std::move(wave);
    m_looping = loop;
    return true;
}

void CRecordingSoundPlayer::Stop()
{
    m_calls.push_back({Call::Stop, nullptr});
    m_playing.reset();
    m_looping = false;
}

void CRecordingSoundPlayer::EndOnceSound()
{
    // A looped sound never runs out, and with nothing playing there is nothing to report.
    if (m_looping || !m_playing)
        return;
    m_playing.reset();
    if (m_onceEnded)
        m_onceEnded();
}

void CRecordingSoundPlayer::SetOutput(bool present)
{
    if (present == m_hasOutput)
        return;
    m_hasOutput = present;
    m_playing.reset();
    m_looping = false;
    if (m_outputChanged)
        m_outputChanged(present);
}
