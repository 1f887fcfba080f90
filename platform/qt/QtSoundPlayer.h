#pragma once
// The single-voice wave player over Qt Multimedia: one sound at a time from
// the default audio output, a sound may loop, a new sound or Stop ends the
// one playing. UI thread only.
//
// Without an output device (or when the output will not start) Play fails.
// The player follows the system's output devices (their news, and a look
// every second) and tells its listener
// when an output appears or goes away, logging each change, so that the
// window can say for as long as it lasts that alarm sounds are silent. An
// output that would not start, or stopped with an error, stays counted as
// missing until a Play succeeds or another default device appears. It
// re-tries the output on every Play, so a device plugged in later is used.
#include <QAudio>
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "platform/Sound.h"

class QAudioSink;
class QMediaDevices;
class CPcmSource;

class CQtSoundPlayer : public ISoundPlayer {
public:
    using LogFunction = std::function<void(const std::string&)>;
    // The id of the system's default audio output, empty when there is none.
    using DefaultOutputId = std::function<QByteArray()>;

    // Without defaultOutputId the system's own is asked.
    explicit CQtSoundPlayer(LogFunction log, DefaultOutputId defaultOutputId = {});
    ~CQtSoundPlayer() override;
    CQtSoundPlayer(const CQtSoundPlayer&) = delete;
    CQtSoundPlayer& operator=(const CQtSoundPlayer&) = delete;

    // False, and the sound playing goes on, for an image that is not a PCM
    // WAVE file; false when there is no output to play it on.
    bool Play(WaveImage wave, bool loop) override;
    void Stop() override;
    bool IsPlaying() const override { return m_playing; }
    // Told from the event loop, never from inside the output's own signal:
    // the listener may start the next sound, which replaces the output.
    void SetOnceSoundEnded(std::function<void()> ended) override { m_onceEnded = std::move(ended); }
    bool HasOutput() const override { return m_hasOutput; }
    void SetOutputChanged(std::function<void(bool present)> changed) override { m_outputChanged = std::move(changed); }

    // How often the looped sound playing has started over.
    int Repeats() const;
    // What the device news and the look every second do.
    void LookAtOutputs();

private:
    void OnStateChanged(QAudio::State state);
    void SetHasOutput(bool present, const std::string& why);
    void LogRefusalOnce();

    LogFunction m_log;
    DefaultOutputId m_defaultOutputId;
    std::function<void()> m_onceEnded;
    std::function<void(bool)> m_outputChanged;
    QObject m_notifier;  // queued news of an ended sound dies with the player
    std::unique_ptr<QMediaDevices> m_devices;
    QTimer m_devicePoll;
    bool m_hasOutput = true;
    bool m_startFailed = false;  // the output last tried would not play
    QByteArray m_lastOutputId;
    bool m_loggedRefusal = false;
    bool m_playing = false;
    bool m_looping = false;
    bool m_starting = false; // a failed start is reported by Play
    // The sink goes first: it reads the source until it stops.
    std::unique_ptr<CPcmSource> m_source;
    std::unique_ptr<QAudioSink> m_sink;
};
