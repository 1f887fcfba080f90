/*
 * Runs a private PulseAudio server inside a temporary folder, talks to it with pactl, and records
 * one sink's monitor through parec into memory. The constructor makes the folder and a client
 * config. Environment and Spawn start every child with variables that point into that folder, with
 * stdout going to a pipe or /dev/null and stderr appended to a log named after the program. Start
 * must succeed before Record; Record's reader thread fills m_captured and m_arrivals under
 * m_mutex, and the accessors copy them out. The free functions then find loud runs, onsets and
 * gaps in a capture, and ToneWave builds a tone to play.
 */
#include "support/PrivatePulse.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/WaveFile.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Reaps the child and retries while a signal interrupts waitpid. It returns the exit code, or -1
// when the child did not exit normally, for example after the SIGKILL that Kill sends.
int WaitExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A poll that only guards against a hang.
template <class Done>
bool PollUntil(Done done, std::chrono::seconds timeout)
{
    const auto end = Clock::now() + timeout;
    // The condition is checked before any sleep, so one that already holds returns at once;
    // otherwise it is checked again every 20 ms.
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

CPrivatePulse::CPrivatePulse()
{
    // mkdtemp fills in the six X's in place; when it fails, m_dir stays empty and Start reports
    // that.
    char pattern[] = "/tmp/quorin-pulse-XXXXXX";
    if (mkdtemp(pattern))
        m_dir = pattern;
    // With autospawn off, pactl and parec cannot start a server of their own while the private one
    // is down; Environment points PULSE_CLIENTCONFIG at this file.
    std::ofstream(m_dir + "/client.conf") << "autospawn = no\n";
}

CPrivatePulse::~CPrivatePulse()
{
    // The recorder is stopped first, so its reader thread has ended before the server goes; then
    // the folder is removed, and any error from that is ignored.
    StopRecording();
    Kill();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::vector<std::string> CPrivatePulse::Environment() const
{
    std::vector<std::string> env;
    // Copies the parent's environment but drops these six variables, tested as prefixes with
    // rfind(name, 0), then appends values inside m_dir. This keeps an inherited setting from
    // leading a child to another server or state folder.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        for (const char* name : {"PULSE_SERVER=", "XDG_RUNTIME_DIR=", "HOME=", "PULSE_RUNTIME_PATH=",
                                 "PULSE_CLIENTCONFIG=", "PULSE_STATE_PATH="})
            if (entry.rfind(name, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    env.push_back("PULSE_SERVER=" + Server());
    env.push_back("XDG_RUNTIME_DIR=" + m_dir);
    env.push_back("HOME=" + m_dir);
    env.push_back("PULSE_RUNTIME_PATH=" + m_dir + "/runtime");
    env.push_back("PULSE_STATE_PATH=" + m_dir + "/state");
    env.push_back("PULSE_CLIENTCONFIG=" + m_dir + "/client.conf");
    return env;
}

pid_t CPrivatePulse::Spawn(const std::vector<std::string>& argv, int stdoutFd) const
{
    // The args and envp arrays hold pointers into env and argv, so those strings must live until
    // posix_spawnp has returned.
    std::vector<std::string> env = Environment();
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is named after argv[0]'s base name, for example m_dir/pulseaudio.log, which Start
    // reads when the server fails to start.
    const std::string log = m_dir + "/" + std::filesystem::path(argv[0]).filename().string() + ".log";
    // A given descriptor (the recorder's pipe) becomes the child's stdout; without one, the output
    // is discarded.
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    // posix_spawnp searches PATH for the program; when it fails, pid is reset to -1 for the
    // callers.
    if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void CPrivatePulse::UseInThisProcess() const
{
    // Only these two variables are set here, overwriting any existing values, unlike the full set
    // that Environment gives to children.
    setenv("PULSE_SERVER", Server().c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (m_dir + "/client.conf").c_str(), 1);
}

int CPrivatePulse::Pactl(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pactl output goes to /dev/null. The result is -1 when pactl could not be spawned,
    // otherwise its exit status.
    const pid_t pid = Spawn(argv, -1);
    return pid < 0 ? -1 : WaitExit(pid);
}

bool CPrivatePulse::Start(const std::string& sink)
{
    if (m_dir.empty()) {
        m_why = "no temporary folder for the audio server";
        return false;
    }
    // Not running as the user it was made for (CI runs as root), the server
    // still runs as a plain per-user one: --system=false.
    std::vector<std::string> argv{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                                  "--use-pid-file=false", "--disallow-exit", "--realtime=false",
                                  "--high-priority=false", "--log-target=stderr",
                                  "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + m_dir + "/native"};
    if (!sink.empty()) {
        argv.push_back("-L");
        argv.push_back("module-null-sink sink_name=" + sink);
    }
    m_server = Spawn(argv, -1);
    if (m_server < 0) {
        m_why = "pulseaudio would not run: " + std::string(std::strerror(errno));
        return false;
    }
    const bool up = PollUntil(
        [&] {
            int status = 0;
            // A server that has already exited is reaped here and m_server becomes -1, which ends
            // the poll early and makes the check below fail.
            if (waitpid(m_server, &status, WNOHANG) == m_server) {
                m_server = -1;
                return true;
            }
            return Pactl({"info"}) == 0;
        },
        std::chrono::seconds(30));
    if (!up || m_server < 0) {
        std::ifstream log(m_dir + "/pulseaudio.log");
        std::string text((std::istreambuf_iterator<char>(log)), {});
        // Keeps only the last 600 characters of the log: a 1000-character log yields substr(400).
        m_why = "the private audio server did not start: " + text.substr(text.size() > 600 ? text.size() - 600 : 0);
        Kill();
        return false;
    }
    return true;
}

void CPrivatePulse::Kill()
{
    if (m_server < 0)
        return;
    // SIGKILL gives the server no clean shutdown; WaitExit then reaps it so no zombie remains.
    kill(m_server, SIGKILL);
    WaitExit(m_server);
    m_server = -1;
}

bool CPrivatePulse::Record(const std::string& sink)
{
    int fds[2];
    // With O_CLOEXEC, neither end leaks into other children; the dup2 file action still gives
    // parec the write end as its stdout.
    if (pipe2(fds, O_CLOEXEC) < 0)
        return false;
    m_recorder = Spawn({"parec", "--raw", "--format=s16le", "--channels=1", "--rate=" + std::to_string(kRate),
                        "--device=" + sink + ".monitor"},
                       fds[1]);
    // The parent closes its copy of the write end, so read returns 0 once parec ends and the
    // reader thread stops.
    close(fds[1]);
    if (m_recorder < 0) {
        close(fds[0]);
        return false;
    }
    m_pipe = fds[0];
    {
        // The buffers are cleared under the lock before the thread starts, so each recording
        // begins empty.
        std::lock_guard lock(m_mutex);
        m_captured.clear();
        m_arrivals.clear();
    }
    m_reader = std::thread([this] {
        char buffer[4096];
        std::size_t odd = 0;
        char carry = 0;
        for (;;) {
            // When the last read left an odd byte, this read lands at buffer+1 and the carried
            // byte is put back at buffer[0]. Example: 5 bytes give two samples and carry the fifth
            // byte to the next read.
            const ssize_t n = read(m_pipe, buffer + odd, sizeof buffer - odd);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (odd)
                buffer[0] = carry;
            const std::size_t have = odd + std::size_t(n);
            const auto now = Clock::now();
            std::lock_guard lock(m_mutex);
            for (std::size_t i = 0; i + 1 < have; i += 2)
                m_captured.push_back(int16_t(uint16_t(uint8_t(buffer[i]) | (uint8_t(buffer[i + 1]) << 8))));
            odd = have % 2;
            carry = buffer[have - 1];
            // Records the time of this read together with the running sample count after it.
            m_arrivals.emplace_back(now, m_captured.size());
        }
    });
    // A fresh null sink plays its first seconds at once and then sleeps: a
    // suspend and resume once the recorder is connected lets it capture
    // from now on.
    const bool connected = PollUntil(
        [&] {
            // Any line from the source-output list counts as connected, because grep -q . succeeds
            // on any output; the pipeline needs sh.
            const pid_t pid = Spawn({"sh", "-c", "pactl list short source-outputs | grep -q ."}, -1);
            return pid >= 0 && WaitExit(pid) == 0;
        },
        std::chrono::seconds(30));
    if (!connected)
        return false;
    return Pactl({"suspend-sink", sink, "1"}) == 0 && Pactl({"suspend-sink", sink, "0"}) == 0;
}

void CPrivatePulse::StopRecording()
{
    if (m_recorder >= 0) {
        // SIGTERM ends parec, which closes the pipe's write end; the reader then gets EOF. The
        // join comes before the close, so the thread is never reading a closed descriptor.
        kill(m_recorder, SIGTERM);
        WaitExit(m_recorder);
        m_recorder = -1;
    }
    if (m_reader.joinable())
        m_reader.join();
    if (m_pipe >= 0) {
        close(m_pipe);
        m_pipe = -1;
    }
}

std::vector<int16_t> CPrivatePulse::Captured() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can read while the reader thread keeps
    // appending.
    return m_captured;
}

std::size_t CPrivatePulse::CapturedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_captured.size();
}

std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> CPrivatePulse::Arrivals() const
{
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

bool CPrivatePulse::WaitCaptured(std::size_t count, std::chrono::seconds timeout) const
{
    return PollUntil([&] { return CapturedCount() >= count; }, timeout);
}

std::vector<std::pair<double, double>> LoudRuns(const std::vector<int16_t>& samples, int threshold, double quietMs)
{
    // A sample is loud when |s| >= threshold, and a new run starts when the distance to the
    // previous loud sample exceeds quiet. Example: 30 ms is 1323 samples, so loud samples at 0..99
    // and 2000 give the runs (0, 100/44100) and (2000/44100, 2001/44100).
    const auto quiet = std::size_t(quietMs * CPrivatePulse::kRate / 1000);
    std::vector<std::pair<double, double>> runs;
    bool loud = false;
    std::size_t start = 0, last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) < threshold)
            continue;
        if (!loud || i - last > quiet) {
            if (loud)
                runs.emplace_back(double(start) / CPrivatePulse::kRate, double(last + 1) / CPrivatePulse::kRate);
            start = i;
            loud = true;
        }
        last = i;
    }
    if (loud)
        runs.emplace_back(double(start) / CPrivatePulse::kRate, double(last + 1) / CPrivatePulse::kRate);
    return runs;
}

std::vector<double> Onsets(const std::vector<int16_t>& samples, int threshold, double quietMs)
{
    std::vector<double> onsets;
    for (const auto& run : LoudRuns(samples, threshold, quietMs))
        onsets.push_back(run.first);
    return onsets;
}

double LongestGap(const std::vector<int16_t>& samples, std::size_t from, int threshold)
{
    // Counts the quiet samples between consecutive loud ones from `from` onward: loud samples at
    // 10 and 20 leave a gap of 9. Fewer than two loud samples give 0.
    std::size_t longest = 0, last = 0;
    bool seen = false;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) < threshold)
            continue;
        if (seen)
            longest = std::max(longest, i - last - 1);
        seen = true;
        last = i;
    }
    return double(longest) / CPrivatePulse::kRate;
}

WaveImage ToneWave(double hz, int ms)
{
    constexpr int kWaveRate = 22050;
    // The length is rounded to whole periods, at least one. Example: 440 Hz for 100 ms is 44
    // periods, so count is 44*22050/440 = 2205 samples at amplitude 12000.
    const auto periods = std::max(1L, std::lround(hz * ms / 1000));
    const auto count = std::size_t(std::lround(double(periods) * kWaveRate / hz));
    std::vector<int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = int16_t(12000 * std::sin(2 * std::numbers::pi * hz * double(i) / kWaveRate));
    return MakeWaveImage(samples, kWaveRate);
}
