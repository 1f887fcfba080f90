#include "app/NorqEventLogger.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Event.h"
#include "platform/Folders.h"
#include "platform/Thread.h"

CNorqEventLogger* g_eventLogger = nullptr;

namespace {

using TimePoint = std::chrono::system_clock::time_point;

constexpr double kKeepDays = 45.0;
constexpr size_t kMaxPatternLength = 258;
constexpr size_t kFormatBufferSize = 255;
constexpr uint32_t kWriterWakeMs = 1000;
constexpr uint32_t kWriterExitWaitMs = 5000;
const char* const kLogFolderName = "Norq_Logs";
const char* const kLogPrefix = "Quorin_";
const char* const kLogSuffix = ".Log";

// Guards g_eventLogger: creation and shutdown take it exclusively, LogEvent
// holds it shared while it logs, so shutdown never frees a logger in use.
std::shared_mutex s_instanceLock;
bool s_shutDown = false;
// Raised by Shutdown before it waits for the lock. The lock lets readers in
// ahead of a waiting writer, so threads that log without a pause would keep
// the shutdown waiting for as long as they run; from here on they stay out.
std::atomic<bool> s_closing{false};

// Local calendar fields of a time. Formatted by hand so that no process
// locale can turn the day and month names or the digits into anything else.
struct LocalTime {
    int year, month, day, hour, minute, second, weekday;
};

LocalTime ToLocal(TimePoint when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

// "%Y%m%d"
std::string DateText(const LocalTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    return text;
}

// "_%H%M%S"
std::string TimeText(const LocalTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "_%02d%02d%02d", t.hour, t.minute, t.second);
    return text;
}

bool EndsWithNewline(const std::string& text)
{
    return !text.empty() && text.back() == '\n';
}

std::string WithLineEnd(std::string text)
{
    if (!EndsWithNewline(text))
        text += "\r\n";
    return text;
}

const std::string& UnderscoreLine()
{
    static const std::string line = std::string(108, '_') + "\r\n";
    return line;
}

bool IsLogFileName(const std::string& name)
{
    const std::string prefix = kLogPrefix;
    const std::string suffix = kLogSuffix;
    return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0
        && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TimePoint FromStatx(const struct statx_timestamp& stamp)
{
    // Stamps past what the clock holds (after 2262 in nanoseconds) would
    // wrap to a date long gone and get a new file deleted: pin them instead.
    using Seconds = std::chrono::seconds;
    const auto limit = std::chrono::duration_cast<Seconds>(TimePoint::duration::max()).count() - 1;
    if (stamp.tv_sec >= limit)
        return TimePoint::max();
    if (stamp.tv_sec <= -limit)
        return TimePoint::min();
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        Seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
size_t Utf8Length(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    const auto follows = [&](size_t count, unsigned low, unsigned high) {
        const unsigned second = byte(at + 1);
        if (second < low || second > high)
            return false;
        for (size_t i = 2; i <= count; ++i)
            if ((byte(at + i) & 0xC0u) != 0x80u)
                return false;
        return true;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return follows(2, low, high) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(3, low, high) ? 4 : 0;
    }
    return 0;
}

// The line and paragraph separators and the bidirectional controls: a
// reader would break the line there, or show the text in another order.
bool IsHiddenControl(std::string_view text, size_t i, size_t length, uint32_t& code)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (length == 2 && at(0) == 0xD8 && at(1) == 0x9C) {
        code = 0x061C;
        return true;
    }
    if (length != 3 || at(0) != 0xE2)
        return false;
    code = 0x2000u + ((at(1) & 0x3Fu) << 6) + (at(2) & 0x3Fu);
    return code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// Each entry is one line of text whoever wrote it (the remote's own text
// among them): control characters and bytes that are not UTF-8 are shown
// as escapes, so no entry can end early, forge a line or make the file
// binary to the tools that read it. The backslash is escaped too, so that
// every line reads back as what was logged.
void AppendEscaped(std::string& line, std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    const auto escape = [&](unsigned char c) {
        line += "\\x";
        line += hex[c >> 4];
        line += hex[c & 0x0F];
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text, i);
        uint32_t code = 0;
        if (c == '\r' || c == '\n' || c == '\t' || c == '\\') {
            line += '\\';
            line += c == '\r' ? 'r' : c == '\n' ? 'n' : c == '\t' ? 't' : '\\';
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            escape(c);  // the C1 controls, U+0080 to U+009F
            escape(static_cast<unsigned char>(text[i + 1]));
        } else if (IsHiddenControl(text, i, length, code)) {
            line += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                line += hex[(code >> shift) & 0x0F];
        } else {
            line.append(text, i, length);
        }
        i += length == 0 ? 1 : length;
    }
}

} // namespace

std::optional<std::string> UnescapeLogText(std::string_view line)
{
    std::string out;
    const auto hexValue = [&](size_t at, size_t count) -> std::optional<uint32_t> {
        if (at + count > line.size())
            return std::nullopt;
        uint32_t value = 0;
        for (size_t k = at; k < at + count; ++k) {
            const char h = line[k];
            const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return value;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        if (++i == line.size())
            return std::nullopt;
        switch (line[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            const auto byte = hexValue(i + 1, 2);
            if (!byte)
                return std::nullopt;
            out += static_cast<char>(*byte);
            i += 2;
            break;
        }
        case 'u': {
            const auto code = hexValue(i + 1, 4);
            if (!code || *code < 0x80)
                return std::nullopt;
            if (*code < 0x800) {
                out += static_cast<char>(0xC0 | (*code >> 6));
            } else {
                out += static_cast<char>(0xE0 | (*code >> 12));
                out += static_cast<char>(0x80 | ((*code >> 6) & 0x3F));
            }
            out += static_cast<char>(0x80 | (*code & 0x3F));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

struct CNorqEventLogger::State {
    explicit State(Clock c) : clock(std::move(c)) {}

    void LoggingThread();
    void WritePass();
    bool WriteWhole(std::string& line);
    bool OpenLogFile();
    bool CloseLogFile();
    void DeleteOldLogs() const;
    std::vector<std::string> ListOld() const;
    static void DeleteOld(const std::vector<std::string>& paths);
    void Enqueue(std::string line);

    Clock clock;
    std::string baseFolder;
    std::string logFolder;
    std::string logFileName;
    std::string fullPath;
    std::string dateText;
    std::string timeText;
    TimePoint startTime;
    TimePoint cutoff;

    int fd = -1;
    std::atomic<bool> running{true};
    CEvent workEvent{CEvent::Reset::Automatic};
    CEvent exitEvent{CEvent::Reset::Automatic};
    std::thread writer;

    std::mutex lock;
    std::condition_variable passDone;
    std::deque<std::string> queue;
    // Counters under `lock`, so that a caller can tell when its lines are in.
    uint64_t linesQueued = 0;
    uint64_t linesWritten = 0;
    uint64_t passesStarted = 0;
    uint64_t passesDone = 0;

    // The writer's own: lines taken from the queue and not yet written.
    std::deque<std::string> batch;
};

void CNorqEventLogger::State::Enqueue(std::string line)
{
    {
        std::lock_guard guard(lock);
        queue.push_back(std::move(line));
        ++linesQueued;
    }
    workEvent.Set();
}

void CNorqEventLogger::State::LoggingThread()
{
    SetThreadName("EventLogger");
    while (running.load()) {
        (void)workEvent.Wait(kWriterWakeMs);  // a line or the time-out: a pass runs either way
        WritePass();
    }
    // Whatever arrived while stopping, the end banner among it.
    WritePass();
    exitEvent.Set();
}

void CNorqEventLogger::State::WritePass()
{
    uint64_t pass = 0;
    uint64_t done = 0;
    try {
        {
            std::lock_guard guard(lock);
            pass = ++passesStarted;
            if (batch.empty())
                batch.swap(queue);
            else
                while (!queue.empty()) {
                    batch.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
        }
        if (!batch.empty() && OpenLogFile()) {
            // A line that cannot be written stays first in the batch and is
            // tried again with the next pass; nothing after it is skipped.
            while (!batch.empty() && WriteWhole(batch.front())) {
                batch.pop_front();
                ++done;
            }
            CloseLogFile();
        }
    } catch (const std::exception&) {
        // Out of memory: keep what is held and try again on the next pass.
    }
    {
        std::lock_guard guard(lock);
        linesWritten += done;
        passesDone = pass;
    }
    passDone.notify_all();
}

// One write per line: with the file in append mode, lines of two runs that
// share the file interleave whole.
bool CNorqEventLogger::State::WriteWhole(std::string& line)
{
    size_t offset = 0;
    while (offset < line.size()) {
        const ssize_t n = ::write(fd, line.data() + offset, line.size() - offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            line.erase(0, offset);
            return false;
        }
        offset += static_cast<size_t>(n);
    }
    return true;
}

bool CNorqEventLogger::State::OpenLogFile()
{
    (void)CreateFolderWithParents(logFolder);  // a folder not made shows as the open failing
    if (fd < 0)
        fd = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return fd >= 0;
}

bool CNorqEventLogger::State::CloseLogFile()
{
    // The descriptor is gone after close() whatever it returns; keeping it
    // as "open" would write into whatever file reuses the number.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return true;
}

void CNorqEventLogger::State::DeleteOldLogs() const
{
    const std::string pattern = logFolder + "/" + kLogPrefix + "*" + kLogSuffix;
    if (pattern.size() >= kMaxPatternLength)
        return;

    try {
        DeleteOld(ListOld());
    } catch (const std::exception&) {
        // The clean-up is a courtesy; it never stops the log from starting.
    }
}

std::vector<std::string> CNorqEventLogger::State::ListOld() const
{
    std::vector<std::string> old;
    std::error_code error;
    for (std::filesystem::directory_iterator it(logFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsLogFileName(name))
            continue;
        const std::string path = logFolder + "/" + name;
        struct statx info {};
        if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME, &info) != 0)
            continue;
        if (!(info.stx_mask & STATX_TYPE) || S_ISDIR(info.stx_mode) || !(info.stx_mask & STATX_MTIME))
            continue;
        // Not every file system keeps a birth time, and a copied file may
        // carry an older modification time: the earlier of the two counts.
        TimePoint age = FromStatx(info.stx_mtime);
        if (info.stx_mask & STATX_BTIME)
            age = std::min(age, FromStatx(info.stx_btime));
        if (age < cutoff)
            old.push_back(path);
    }
    return old;
}

void CNorqEventLogger::State::DeleteOld(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        ::unlink(path.c_str()); // a file that will not go is left
}

CNorqEventLogger::CNorqEventLogger(const std::string& baseFolder)
    : CNorqEventLogger(baseFolder, [] { return std::chrono::system_clock::now(); })
{
}

CNorqEventLogger::CNorqEventLogger(const std::string& baseFolder, Clock clock)
    : m_state(std::make_shared<State>(std::move(clock)))
{
    State& s = *m_state;
    s.startTime = s.clock();
    s.cutoff = s.startTime
        - std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::ratio<86400>>(kKeepDays));
    const LocalTime start = ToLocal(s.startTime);
    s.baseFolder = baseFolder;
    s.dateText = DateText(start);
    s.timeText = TimeText(start);
    s.logFolder = baseFolder;
    if (s.logFolder.empty() || s.logFolder.back() != '/')
        s.logFolder += '/';
    s.logFolder += kLogFolderName;
    s.logFileName = kLogPrefix + s.dateText + s.timeText + kLogSuffix;
    s.fullPath = s.logFolder + "/" + s.logFileName;

    // The writer shares the state, so it can outlive a destructor that
    // stopped waiting for it.
    std::shared_ptr<State> shared = m_state;
    s.writer = std::thread([shared] { shared->LoggingThread(); });

    s.DeleteOldLogs();
}

CNorqEventLogger::~CNorqEventLogger()
{
    {
        std::unique_lock guard(s_instanceLock);
        if (g_eventLogger == this) {
            g_eventLogger = nullptr;
            s_shutDown = true;
        }
    }
    State& s = *m_state;
    s.running.store(false);
    s.workEvent.Set();
    if (s.exitEvent.Wait(kWriterExitWaitMs)) {
        s.writer.join();
        // Lines that reached the queue after the writer's last pass.
        s.WritePass();
        s.CloseLogFile();
    } else {
        // The writer is stuck in the file system; it holds its own share of
        // the state and finishes on its own.
        s.writer.detach();
    }
}

std::string CNorqEventLogger::FormatLine(const char* tag, const std::string& text) const
{
    const LocalTime t = ToLocal(m_state->clock());
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "PID %u, TID %u:  %04d%02d%02d %02d:%02d:%02d:  ", CurrentProcessId(),
        CurrentThreadId(), t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string line;
    line.reserve(sizeof prefix + (tag != nullptr ? 64 : 0) + text.size() + 2);
    line += prefix;
    if (tag != nullptr && *tag != '\0') {
        line += tag;
        line += ' ';
    }
    // A text's own line end stays its end; any other is shown escaped.
    std::string_view body = text;
    std::string_view end = "\r\n";
    if (body.ends_with("\r\n"))
        body.remove_suffix(2);
    else if (body.ends_with('\n')) {
        body.remove_suffix(1);
        end = "\n";
    }
    AppendEscaped(line, body);
    line += end;
    return line;
}

void CNorqEventLogger::Log(const char* tag, const std::string& text)
{
    m_state->Enqueue(FormatLine(tag, text));
}

void CNorqEventLogger::LogFormat(const char* tag, const char* format, ...)
{
    char text[kFormatBufferSize] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    text[kFormatBufferSize - 1] = '\0';
    Log(tag, text);
}

void CNorqEventLogger::QueueLine(const std::string& text)
{
    m_state->Enqueue(WithLineEnd(text));
}

// "%A, %B %d, %Y:  " then " %H::%M::%S  ***\r\n"
std::string CNorqEventLogger::BannerTime() const
{
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December"};
    const LocalTime t = ToLocal(m_state->clock());
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d:   %02d::%02d::%02d  ***\r\n", days[t.weekday % 7],
        months[(t.month + 11) % 12], t.day, t.year, t.hour, t.minute, t.second);
    return text;
}

void CNorqEventLogger::LogSessionStarted(const std::string& applicationName, const std::string& versionText)
{
    QueueLine("\r\n\r\n");
    QueueLine(UnderscoreLine());
    QueueLine(UnderscoreLine());
    Log("CQuorinView::CQuorinView",
        "*** " + applicationName + " " + versionText + " Session Started at " + BannerTime());
}

void CNorqEventLogger::LogSessionEnded(const std::string& applicationName, const std::string& versionText)
{
    Log("CQuorinView::~CQuorinView", "*** " + applicationName + " " + versionText + " Session ended at " + BannerTime());
    QueueLine(UnderscoreLine());
    QueueLine(UnderscoreLine());
    QueueLine("\r\n\r\n");
}

const std::string& CNorqEventLogger::LogFolder() const
{
    return m_state->logFolder;
}

const std::string& CNorqEventLogger::FullPath() const
{
    return m_state->fullPath;
}

bool CNorqEventLogger::WaitForWriter(uint32_t timeoutMs)
{
    State& s = *m_state;
    std::unique_lock guard(s.lock);
    const uint64_t target = s.linesQueued;
    // A pass that starts from now on takes every line queued so far.
    const uint64_t needed = s.passesStarted + 1;
    guard.unlock();
    s.workEvent.Set();
    guard.lock();
    const bool passed = s.passDone.wait_for(
        guard, std::chrono::milliseconds(timeoutMs), [&] { return s.passesDone >= needed; });
    return passed && s.linesWritten >= target;
}

CNorqEventLogger* CNorqEventLogger::GetInstance()
{
    if (s_closing.load())
        return nullptr;
    {
        std::shared_lock guard(s_instanceLock);
        if (s_shutDown || g_eventLogger != nullptr)
            return s_shutDown ? nullptr : g_eventLogger;
    }
    std::unique_lock guard(s_instanceLock);
    if (s_shutDown)
        return nullptr;
    if (g_eventLogger == nullptr) {
        std::string folder;
        if (!GetMyDocumentsFolder(folder))
            return nullptr;
        try {
            g_eventLogger = new CNorqEventLogger(folder);
        } catch (const std::exception&) {
            return nullptr; // no thread to be had: run without a log
        }
    }
    return g_eventLogger;
}

void CNorqEventLogger::Shutdown()
{
    CNorqEventLogger* logger = nullptr;
    s_closing.store(true);
    {
        std::unique_lock guard(s_instanceLock);
        s_shutDown = true;
        logger = g_eventLogger;
        g_eventLogger = nullptr;
    }
    delete logger;
}

void CNorqEventLogger::RearmForTests()
{
    Shutdown();
    std::unique_lock guard(s_instanceLock);
    s_shutDown = false;
    s_closing.store(false);
}

void LogEvent(const char* tag, const char* format, ...)
{
    char text[kFormatBufferSize] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    text[kFormatBufferSize - 1] = '\0';
    LogEventText(tag, text);
}

void LogEventText(const char* tag, const std::string& text)
{
    if (CNorqEventLogger::GetInstance() == nullptr)
        return;
    std::shared_lock guard(s_instanceLock);
    if (g_eventLogger != nullptr)
        g_eventLogger->Log(tag, text);
}
