#pragma once
// The player's side on the PulseAudio client thread: the connection to the
// server, the one playback stream and the output it plays on. The stream
// reads one sound at a time from here and silence when there is none.
//
// The news (a once-sound played out, an output come or gone) is told on
// the client thread; the player carries it to its own.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>


// Signed 16-bit mono at the stream's rate.
using StreamPcm = std::shared_ptr<const std::vector<int16_t>>;

class CPulseOutput {
public:
    static constexpr int kRate = 44100;

    struct News {
        std::function<void(uint64_t sound)> played;  // a once-sound's last sample was heard
        std::function<void(bool present, const std::string& why)> output;
    };

    explicit CPulseOutput(News news);
    ~CPulseOutput();
    CPulseOutput(const CPulseOutput&) = delete;
    CPulseOutput& operator=(const CPulseOutput&) = delete;

    // Whether there is an output, once the server has first answered (or
    // `timeout` has passed: then none), and why.
    std::pair<bool, std::string> FirstAnswer(std::chrono::milliseconds timeout);

    // What the stream reads from now on, numbered for its news; null: silence.
    void Sound(StreamPcm pcm, bool loop, uint64_t number);

private:
    struct Query;

    void Connect();
    void OpenStream();
    void RetireStream();
    void Lost(const std::string& why);
    void RetryLater();
    void OnRetry();
    void Route();
    void Decide(const Query& query);
    void Write(std::size_t bytes);
    void Fill(int16_t* out, std::size_t frames);
    void WatchEnd(uint64_t afterUsec);
    void OnEndTiming();
    void Tell(bool present, const std::string& why);

    static void ContextState(pa_context* context, void* self);
    static void StreamState(pa_stream* stream, void* self);
    static void StreamWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void StreamMoved(pa_stream* stream, void* self);
    static void ServerEvent(pa_context* context, pa_subscription_event_type_t event, uint32_t index, void* self);
    static void ServerInfo(pa_context* context, const pa_server_info* info, void* query);
    static void SinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* query);

    News m_news;
    pa_threaded_mainloop* m_loop = nullptr;
    // Owned by the client thread, under the loop's lock.
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_context* m_deadContext = nullptr;  // freed by the next retry, not inside its own news
    pa_stream* m_deadStream = nullptr;
    pa_time_event* m_retry = nullptr;
    pa_time_event* m_endWatch = nullptr;
    std::vector<std::unique_ptr<Query>> m_queries;
    uint64_t m_lastQuery = 0;
    std::vector<std::unique_ptr<Query>> m_deadQueries;  // of the dead context, freed with it
    uint64_t m_written = 0;  // bytes written to the stream since it opened
    bool m_connected = false;      // the context in use has been ready
    bool m_serverMissing = false;  // since the last connection failed
    bool m_present = false;
    std::string m_why;
    bool m_told = false;
    // What the stream reads, swapped under the loop's lock.
    StreamPcm m_pcm;
    std::size_t m_at = 0;
    bool m_looping = false;
    uint64_t m_number = 0;
    // A once-sound written to its end and not yet heard to its end.
    bool m_endPending = false;
    uint64_t m_endIndex = 0;
    uint64_t m_endNumber = 0;
    // The first answer, for the constructor's wait.
    std::mutex m_answerMutex;
    std::condition_variable m_answered;
    bool m_hasAnswer = false;
    std::pair<bool, std::string> m_answer;
};
