/*
 * Plays 16-bit mono PCM through a PulseAudio threaded main loop and reports through News whether
 * an output can be heard and when a once-sound has been heard. The constructor connects a context;
 * once it is ready a playback stream is opened, and sink and server events, stream moves and a
 * ready stream call Route, which asks for server information and the sink list so that Decide can
 * move the stream to a real sink. The server's write requests pull samples from the PCM given to
 * Sound, and a timer compares stream time with the end of a once-sound before reporting it. A
 * failing stream or context is retired and freed by the next retry, a second later, which also
 * reconnects. Sound and the constructor take the main-loop lock; everything else runs in the
 * loop's callbacks, and the first answer is shared with FirstAnswer through its own mutex.
 */
#include "platform/qt/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

namespace {

// Signed 16-bit little-endian mono at kRate: one frame is one int16_t, which Write and Fill rely
// on when they count bytes as samples.
constexpr pa_sample_spec kSpec{PA_SAMPLE_S16LE, CPulseOutput::kRate, 1};
// The whole latency asked of the server, sink included: a sound asked for
// is heard within about this.
constexpr pa_usec_t kTargetLatencyUsec = 30 * PA_USEC_PER_MSEC;
// Retries come one second apart.
constexpr pa_usec_t kRetryUsec = PA_USEC_PER_SEC;
// The sink PulseAudio makes up when there is no sound hardware.
constexpr char kDummySink[] = "auto_null";

// Holds the main-loop lock for its scope, so no loop callback runs while the state it guards
// changes.
class CLoopLock {
public:
    explicit CLoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~CLoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    CLoopLock(const CLoopLock&) = delete;
    CLoopLock& operator=(const CLoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

std::string ContextError(pa_context* context)
{
    return pa_strerror(pa_context_errno(context));
}

// No news of `stream` reaches us after this.
void Detach(pa_stream* stream)
{
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
}

// Ends the stream's connection, then gives up this object's reference to it.
void Free(pa_stream* stream)
{
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

} // namespace

// One request for server information followed by the sink list. self is cleared when the
// connection is lost, so answers still arriving return at once; number tells whether the query is
// the latest begun.
struct CPulseOutput::Query {
    CPulseOutput* self = nullptr;
    uint64_t number = 0;
    std::string defaultSink;
    std::vector<std::pair<std::string, std::string>> sinks;  // name, description
};

CPulseOutput::CPulseOutput(News news) : m_news(std::move(news))
{
    m_loop = pa_threaded_mainloop_new();
    // Without a main loop nothing plays, and Tell gives the first answer at once, so FirstAnswer
    // does not wait out its timeout.
    if (!m_loop) {
        Tell(false, "Sound: the audio client could not start; alarm sounds are silent.");
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "Sound");
    {
        CLoopLock lock(m_loop);
        Connect();
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        // A null m_loop makes Sound and the destructor do nothing.
        m_loop = nullptr;
        Tell(false, "Sound: the audio client could not start; alarm sounds are silent.");
    }
}

CPulseOutput::~CPulseOutput()
{
    if (!m_loop)
        return;
    // Stopping the loop first means no callback runs while the live and retired streams and
    // contexts are torn down.
    pa_threaded_mainloop_stop(m_loop);
    for (pa_stream* stream : {m_stream, m_deadStream}) {
        if (stream) {
            Detach(stream);
            Free(stream);
        }
    }
    for (pa_context* context : {m_context, m_deadContext}) {
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
    }
    pa_threaded_mainloop_free(m_loop);
}

std::pair<bool, std::string> CPulseOutput::FirstAnswer(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_answerMutex);
    // Waits until Tell has given an answer or the timeout passes; only the first answer is kept,
    // later ones go to the news.
    if (!m_answered.wait_for(lock, timeout, [this] { return m_hasAnswer; }))
        return {false, "Sound: the audio server has not answered yet; alarm sounds are silent."};
    return m_answer;
}

void CPulseOutput::Sound(StreamPcm pcm, bool loop, uint64_t number)
{
    if (!m_loop)
        return;
    // The lock keeps the loop from writing while the sound is swapped.
    CLoopLock lock(m_loop);
    m_pcm = std::move(pcm);
    // A new sound starts at its first sample; a null pcm leaves Fill writing silence.
    m_at = 0;
    m_looping = loop;
    m_number = number;
    // An end still pending belongs to the sound replaced and is never reported.
    m_endPending = false;
}

void CPulseOutput::Connect()
{
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quorin");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "quorin");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Quorin", props);
    pa_proplist_free(props);
    if (!m_context) {
        Lost("Sound: the audio client could not start; alarm sounds are silent.");
        return;
    }
    pa_context_set_state_callback(m_context, &CPulseOutput::ContextState, this);
    // A server is not ours to start: without one we look again every second.
    pa_context* context = m_context;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && m_context == context) {
        // While the server stays missing the earlier message is repeated, so Tell treats the retry
        // as no news.
        const std::string why = m_serverMissing ? m_why
                                                : "Sound: there is no audio server (" + ContextError(context)
                                                      + "); alarm sounds are silent.";
        m_serverMissing = true;
        Lost(why);
    }
}

void CPulseOutput::ContextState(pa_context* context, void* self)
{
    auto* out = static_cast<CPulseOutput*>(self);
    // News from a context already retired is ignored.
    if (context != out->m_context)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // A ready context clears the missing mark, asks for news of sinks and of the server, and
        // opens the stream.
        out->m_connected = true;
        out->m_serverMissing = false;
        pa_context_set_subscribe_callback(context, &CPulseOutput::ServerEvent, out);
        if (pa_operation* op = pa_context_subscribe(
                context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
                nullptr))
            pa_operation_unref(op);
        out->OpenStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // A retry that finds no server yet says nothing new.
        const std::string why = out->m_serverMissing && !out->m_connected
                                    ? out->m_why
                                    : (out->m_connected ? "Sound: the audio server is gone ("
                                                        : "Sound: there is no audio server (")
                                          + ContextError(context) + "); alarm sounds are silent.";
        out->m_serverMissing = true;
        out->Lost(why);
        break;
    }
    default:
        break;
    }
}

void CPulseOutput::OpenStream()
{
    m_stream = pa_stream_new(m_context, "Alarms and tones", &kSpec, nullptr);
    if (!m_stream) {
        Tell(false, "Sound: the audio server refused a stream (" + ContextError(m_context)
                        + "); alarm sounds are silent.");
        RetryLater();
        return;
    }
    // The new stream's write index starts at 0, and m_endIndex is counted from it.
    m_written = 0;
    pa_stream_set_state_callback(m_stream, &CPulseOutput::StreamState, this);
    pa_stream_set_write_callback(m_stream, &CPulseOutput::StreamWrite, this);
    pa_stream_set_moved_callback(m_stream, &CPulseOutput::StreamMoved, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // tlength is the target latency converted to bytes of kSpec; -1 leaves each other field to the
    // server.
    attr.tlength = uint32_t(pa_usec_to_bytes(kTargetLatencyUsec, &kSpec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    // Adjusted latency: the server sets the sink's own buffer from ours too.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                         | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        Tell(false, "Sound: the audio server refused a stream (" + ContextError(m_context)
                        + "); alarm sounds are silent.");
        // The stream is retired rather than freed here, and the retry opens a new one.
        RetireStream();
        RetryLater();
    }
}

void CPulseOutput::StreamState(pa_stream* stream, void* self)
{
    auto* out = static_cast<CPulseOutput*>(self);
    if (stream != out->m_stream)
        return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        out->Route();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: {
        // Its sink went with no other to take it, or the server refused it.
        const std::string why = ContextError(out->m_context);
        out->RetireStream();
        // A once-sound on the lost stream will never be heard to its end, so its end is not
        // reported.
        out->m_endPending = false;
        // While the context is not ready, its own state change reports the loss through Lost
        // instead.
        if (pa_context_get_state(out->m_context) == PA_CONTEXT_READY) {
            out->Tell(false, "Sound: the audio server has no output to play on (" + why
                                 + "); alarm sounds are silent.");
            out->RetryLater();
        }
        break;
    }
    default:
        break;
    }
}

void CPulseOutput::RetireStream()
{
    // It is freed later, not inside its own news; one retired before and
    // not yet freed goes now rather than be forgotten.
    Detach(m_stream);
    // At most one retired stream waits for OnRetry.
    if (m_deadStream)
        Free(m_deadStream);
    m_deadStream = m_stream;
    m_stream = nullptr;
}

void CPulseOutput::Lost(const std::string& why)
{
    if (m_stream)
        RetireStream();
    // The context is kept until OnRetry, so it is not freed inside its own state callback.
    m_connected = false;
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        if (m_deadContext)
            pa_context_unref(m_deadContext);
        m_deadContext = m_context;
        m_context = nullptr;
    }
    // Their answers, if any come, are for a connection that is gone.
    for (auto& query : m_queries) {
        query->self = nullptr;
        // The queries are kept alive beside the retired context, since its callbacks still hold
        // their raw pointers; OnRetry frees them with it.
        m_deadQueries.push_back(std::move(query));
    }
    m_queries.clear();
    // A pending end belongs to a stream now gone.
    m_endPending = false;
    Tell(false, why);
    RetryLater();
}

void CPulseOutput::RetryLater()
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), kRetryUsec);
    // One timer serves every retry: several failures before it fires only move it to one second
    // from the latest.
    if (m_retry)
        api->time_restart(m_retry, &when);
    else
        m_retry = api->time_new(
            api, &when, [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                static_cast<CPulseOutput*>(self)->OnRetry();
            },
            this);
}

void CPulseOutput::OnRetry()
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    // The timer is freed and cleared first, so a RetryLater from Connect or OpenStream below makes
    // a new one.
    api->time_free(m_retry);
    m_retry = nullptr;
    if (m_deadStream) {
        Free(m_deadStream);
        m_deadStream = nullptr;
    }
    if (m_deadContext) {
        pa_context_disconnect(m_deadContext);
        pa_context_unref(m_deadContext);
        m_deadContext = nullptr;
        // The retired queries go with their context.
        m_deadQueries.clear();
    }
    // No context: connect again. A ready context without a stream: open one. Otherwise there is
    // nothing to retry.
    if (!m_context)
        Connect();
    else if (!m_stream && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        OpenStream();
}

void CPulseOutput::ServerEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self)
{
    auto* out = static_cast<CPulseOutput*>(self);
    // A sink come while the stream had none to open on.
    if (!out->m_stream && out->m_context)
        out->OpenStream();
    else
        out->Route();
}

void CPulseOutput::StreamMoved(pa_stream*, void* self)
{
    static_cast<CPulseOutput*>(self)->Route();
}

void CPulseOutput::Route()
{
    if (!m_context || !m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    auto query = std::make_unique<Query>();
    query->self = this;
    // Each query gets the next number, so SinkInfo can tell which was begun last.
    query->number = ++m_lastQuery;
    // The query is kept only if the request started; otherwise it is freed when this scope ends.
    if (pa_operation* op = pa_context_get_server_info(m_context, &CPulseOutput::ServerInfo, query.get())) {
        pa_operation_unref(op);
        m_queries.push_back(std::move(query));
    }
}

void CPulseOutput::ServerInfo(pa_context* context, const pa_server_info* info, void* data)
{
    auto* query = static_cast<Query*>(data);
    if (!query->self)
        return;
    // Without information the default stays empty, and Decide falls back to the first real sink.
    if (info && info->default_sink_name)
        query->defaultSink = info->default_sink_name;
    if (pa_operation* op = pa_context_get_sink_info_list(context, &CPulseOutput::SinkInfo, query)) {
        pa_operation_unref(op);
        return;
    }
    // No list comes: the query is over, and what was told stands.
    CPulseOutput* out = query->self;
    std::erase_if(out->m_queries, [query](const std::unique_ptr<Query>& q) { return q.get() == query; });
}

void CPulseOutput::SinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* query = static_cast<Query*>(data);
    if (!query->self)
        return;
    // eol 0 carries one sink; a positive eol ends the list, a negative one reports an error.
    if (eol == 0 && info) {
        query->sinks.emplace_back(info->name ? info->name : "", info->description ? info->description : "");
        return;
    }
    CPulseOutput* out = query->self;
    // A query begun before the latest change may hold an old default: the
    // one begun after it decides. A list cut short by an error decides
    // nothing: its missing sinks would read as no output.
    if (eol > 0 && query->number == out->m_lastQuery)
        out->Decide(*query);
    std::erase_if(out->m_queries, [query](const std::unique_ptr<Query>& q) { return q.get() == query; });
}

void CPulseOutput::Decide(const Query& query)
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    std::vector<std::pair<std::string, std::string>> real;
    // The dummy sink is dropped: playing on it is silence.
    for (const auto& sink : query.sinks)
        if (sink.first != kDummySink)
            real.push_back(sink);
    if (real.empty()) {
        Tell(false, "Sound: the audio server has only its dummy output (no sound hardware); alarm sounds are silent.");
        return;
    }
    // The default output, or the first real one while the default is the dummy.
    auto target = std::find_if(real.begin(), real.end(), [&](const auto& s) { return s.first == query.defaultSink; });
    // Sinks "auto_null" (default) and "hdmi" give the target "hdmi"; a default that is itself real
    // is the target.
    if (target == real.end())
        target = real.begin();
    const char* on = pa_stream_get_device_name(m_stream);
    const std::string current = on ? on : "";
    // The move completes later; the moved callback then calls Route, which reports the new sink.
    if (current != target->first) {
        if (pa_operation* op = pa_context_move_sink_input_by_name(m_context, pa_stream_get_index(m_stream),
                                                                   target->first.c_str(), nullptr, nullptr))
            pa_operation_unref(op);
    }
    const auto playsOn = std::find_if(real.begin(), real.end(), [&](const auto& s) { return s.first == current; });
    // The sink told is the one the stream is on now; when that is the dummy, nothing is told until
    // the move has happened.
    if (playsOn != real.end())
        Tell(true, "Sound: playing on the audio output \"" + playsOn->second + "\".");
}

void CPulseOutput::StreamWrite(pa_stream* stream, std::size_t bytes, void* self)
{
    auto* out = static_cast<CPulseOutput*>(self);
    // Write requests from a retired stream are ignored.
    if (stream == out->m_stream)
        out->Write(bytes);
}

void CPulseOutput::Write(std::size_t bytes)
{
    // The server's buffer may hold less than asked, so writing goes on until the request is met or
    // fails.
    while (bytes >= sizeof(int16_t)) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
            return;
        // Clipped to the request and rounded down to whole samples: 1001 bytes become 1000.
        size = std::min(size, bytes) / sizeof(int16_t) * sizeof(int16_t);
        Fill(static_cast<int16_t*>(data), size / sizeof(int16_t));
        if (pa_stream_write(m_stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        m_written += size;
        bytes -= size;
    }
}

void CPulseOutput::Fill(int16_t* out, std::size_t frames)
{
    std::size_t done = 0;
    while (done < frames && m_pcm) {
        const std::vector<int16_t>& pcm = *m_pcm;
        const std::size_t n = std::min(frames - done, pcm.size() - m_at);
        std::memcpy(out + done, pcm.data() + m_at, n * sizeof(int16_t));
        m_at += n;
        done += n;
        // Stopping short of the end means the buffer is full.
        if (m_at < pcm.size())
            break;
        if (m_looping) {
            m_at = 0;
            continue;
        }
        // Its last sample is in: it ends when the server has played that far.
        m_endPending = true;
        // The byte index in the stream where the last sample ends: with 4800 bytes written before
        // this buffer and 100 samples filled, 5000.
        m_endIndex = m_written + done * sizeof(int16_t);
        m_endNumber = m_number;
        m_pcm.reset();
        // m_endIndex less m_written is this buffer's bytes up to the last sample; the wait adds
        // the target latency so the timer fires near when that sample is heard.
        WatchEnd(pa_bytes_to_usec(m_endIndex - std::min(m_endIndex, m_written), &kSpec) + kTargetLatencyUsec);
    }
    // Whatever follows, with no sound or after a once-sound's end, is silence.
    std::fill(out + done, out + frames, int16_t(0));
}

void CPulseOutput::WatchEnd(uint64_t afterUsec)
{
    // The wait is never shorter than 2 ms; a timer already set is moved instead of a second one
    // being made.
    const pa_usec_t when = pa_rtclock_now() + std::max<uint64_t>(afterUsec, 2 * PA_USEC_PER_MSEC);
    if (m_endWatch) {
        pa_context_rttime_restart(m_context, m_endWatch, when);
        return;
    }
    m_endWatch = pa_context_rttime_new(
        m_context, when,
        [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
            auto* out = static_cast<CPulseOutput*>(self);
            // The event is freed each time it fires, and the next WatchEnd makes a new one.
            api->time_free(event);
            out->m_endWatch = nullptr;
            out->OnEndTiming();
        },
        this);
}

void CPulseOutput::OnEndTiming()
{
    // A sound replaced or a stream lost since the timer was set needs no check.
    if (!m_endPending || !m_stream)
        return;
    pa_operation* op = pa_stream_update_timing_info(
        m_stream,
        [](pa_stream* stream, int, void* self) {
            auto* out = static_cast<CPulseOutput*>(self);
            if (stream != out->m_stream || !out->m_endPending)
                return;
            pa_usec_t now = 0;
            const pa_usec_t end = pa_bytes_to_usec(out->m_endIndex, &kSpec);
            // Without a stream time the check is tried again in 5 ms.
            if (pa_stream_get_time(stream, &now) < 0) {
                out->WatchEnd(5 * PA_USEC_PER_MSEC);
                return;
            }
            if (now < end) {
                // Short of the end, the timer waits the rest of the way.
                out->WatchEnd(end - now);
                return;
            }
            out->m_endPending = false;
            if (out->m_news.played)
                out->m_news.played(out->m_endNumber);
        },
        this);
    if (op)
        pa_operation_unref(op);
    else
        WatchEnd(5 * PA_USEC_PER_MSEC);
}

void CPulseOutput::Tell(bool present, const std::string& why)
{
    // A retry that fails as the last one did is not news.
    if (m_told && present == m_present && why == m_why)
        return;
    m_told = true;
    m_present = present;
    m_why = why;
    {
        std::lock_guard lock(m_answerMutex);
        // Only the first answer is kept for FirstAnswer; later changes reach the news alone.
        if (!m_hasAnswer) {
            m_hasAnswer = true;
            m_answer = {present, why};
        }
    }
    // Waiters are woken after the mutex is released.
    m_answered.notify_all();
    if (m_news.output)
        m_news.output(present, why);
}
