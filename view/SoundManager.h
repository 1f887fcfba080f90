#pragma once
// The view's sounds: a table of waves, four sound rows (the "Sound Profile")
// by six columns (beat, beat above 400, blood-pressure notice, pulse beat,
// alarm, breath), and the connection chimes. The only caller of the
// platform's single-voice player: it knows what plays, keeps the one-shot
// tones out of a standing alarm and of a chime, sounds each chime whole in
// its turn, and brings the alarm loop back when the chimes have ended.
//
// Whether the alarm loop stands is the alarm's state, not the speaker's:
// without an output device every Play fails and the loop still stands.
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "platform/Sound.h"

class CSoundManager {
public:
    static constexpr int kRows = 4;
    static constexpr int kColumns = 6;
    // Chimes that wait behind the one playing; a flapping link must not
    // queue minutes of them.
    static constexpr std::size_t kMaxWaitingChimes = 4;

    explicit CSoundManager(ISoundPlayer& player);
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Fills the table with our generated waves. False when making them
    // failed (out of memory); the cells not filled stay null.
    bool LoadSounds();

    void SetWave(int row, int column, WaveImage wave);
    // Null outside the table.
    WaveImage Wave(int row, int column) const;

    // The current row: the "Sound Profile" when it names one (0..3), else 0.
    void SetRow(int soundProfile);
    int Row() const { return m_row; }

    // The alarm loop (the alarm column of the current row) stands from
    // StartAlarmLoop until StopAlarmLoop. It sounds at once unless a chime
    // plays; then it sounds when the chime ends. A null cell sounds nothing
    // and stops any sound, as the player does with no sound. A loop that
    // sounds already plays on undisturbed unless its row has changed. When
    // an output comes, a standing loop sounds again.
    void StartAlarmLoop();
    // The loop no longer stands; a chime playing plays on.
    void StopAlarmLoop();
    bool AlarmLoopStanding() const { return m_loopStanding; }

    // A tone of the current row (beat, pulse, breath, blood-pressure
    // notice), once. Withheld (false) while the alarm loop stands or a
    // chime plays, outside the table, or when the player refused; a null
    // cell stops any sound and plays nothing.
    bool PlayTone(int column);

    // A chime (connected, connection lost) played whole, in place of
    // whatever plays but another chime: that one plays to its end and this
    // one follows (true), the moment it ends. With kMaxWaitingChimes
    // waiting the oldest of them is dropped, so that the last heard tells
    // the link's present state. False when the player refused it.
    bool PlayChime(WaveImage wave);
    bool ChimePlaying() const { return m_chimePlaying; }

    // Whether the player has an audio output, and who hears when one
    // appears (true) or goes away (false).
    bool HasOutput() const { return m_player.HasOutput(); }
    void SetOutputListener(std::function<void(bool present)> changed) { m_outputListener = std::move(changed); }

private:
    void SoundLoop();
    // With the player idle: the next waiting chime, else the standing loop.
    void SoundNext();
    void OnOnceSoundEnded();
    void OnOutputChanged(bool present);

    ISoundPlayer& m_player;
    const std::shared_ptr<CSoundManager*> m_self = std::make_shared<CSoundManager*>(this);
    std::array<std::array<WaveImage, kColumns>, kRows> m_waves;
    int m_row = 0;
    bool m_loopStanding = false;
    bool m_loopSounding = false;  // the player took the loop and nothing has replaced it
    WaveImage m_loopWave;         // what it plays while it sounds
    bool m_chimePlaying = false;
    std::deque<WaveImage> m_waitingChimes;  // never filled unless a chime plays
    std::function<void(bool)> m_outputListener;
};
