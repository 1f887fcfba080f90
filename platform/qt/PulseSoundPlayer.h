#pragma once
// The single-voice wave player over the PulseAudio client library (PipeWire
// desktops serve the same protocol). One playback stream stays open for the
// program's life and is fed from the client library's own thread: Play and
// Stop only swap what it reads, and it plays silence when nothing sounds. A
// fresh stream per sound starts too late to be heard; this one asks the
// server for a short buffer, so a sound is heard within a few tens of
// milliseconds whatever the other clients of the sink ask for.
//
// Without a server it connects again every second, and it follows the
// server's default output through its change events. A server whose only
// output is its dummy sink counts as no output. Play, Stop and the news
// belong to the thread that built the player (the UI thread), which needs
// a running Qt event loop to hear that news.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Sound.h"

class CPulseOutput;

class CPulseSoundPlayer : public ISoundPlayer {
public:
    using LogFunction = std::function<void(const std::string&)>;

    // Waits a moment for the server's first answer, so that HasOutput tells
    // the truth from the start.
    explicit CPulseSoundPlayer(LogFunction log);
    ~CPulseSoundPlayer() override;
    CPulseSoundPlayer(const CPulseSoundPlayer&) = delete;
    CPulseSoundPlayer& operator=(const CPulseSoundPlayer&) = delete;

    // False, and the sound playing goes on, for an image that is not a PCM
    // WAVE file; false when there is no output to play it on.
    bool Play(WaveImage wave, bool loop) override;
    void Stop() override;
    bool IsPlaying() const override { return m_playing; }
    // Told when the last sample has been played out by the server.
    void SetOnceSoundEnded(std::function<void()> ended) override { m_onceEnded = std::move(ended); }
    bool HasOutput() const override { return m_hasOutput; }
    void SetOutputChanged(std::function<void(bool present)> changed) override { m_outputChanged = std::move(changed); }

private:
    void OnOnceSoundPlayed(uint64_t sound);
    void OnOutput(bool present, const std::string& why);
    void LogRefusalOnce();

    LogFunction m_log;
    std::function<void()> m_onceEnded;
    std::function<void(bool)> m_outputChanged;
    QObject m_notifier;  // news posted from the client thread arrives through it
    bool m_hasOutput = false;
    bool m_playing = false;
    uint64_t m_sound = 0;  // the number of the last sound started or stopped
    bool m_loggedRefusal = false;
    std::string m_loggedWhy;
    std::unique_ptr<CPulseOutput> m_output;  // goes first: its thread posts to m_notifier
};
