#pragma once
// A private PulseAudio server for a test: its own runtime folder and
// socket, one null sink, no autospawn; and a bare recorder (parec, asking
// for no latency) on that sink's monitor, so the sink runs at what the
// program under test asks for, as on a PC where it is the only client.
// Every wait here only guards against a hang.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Sound.h"

class CPrivatePulse {
public:
    static constexpr int kRate = 44100;  // what the recorder captures, mono

    CPrivatePulse();
    ~CPrivatePulse();
    CPrivatePulse(const CPrivatePulse&) = delete;
    CPrivatePulse& operator=(const CPrivatePulse&) = delete;

    // Starts the server with one null sink named `sink` (none when empty).
    // False, with Why(), when it will not start.
    bool Start(const std::string& sink = "quorin_test");
    // Ends the server at once, as a crash would.
    void Kill();
    const std::string& Why() const { return m_why; }
    // What PULSE_SERVER names for a client of this server.
    std::string Server() const { return "unix:" + m_dir + "/native"; }
    // Points this process's clients at the server.
    void UseInThisProcess() const;

    // pactl against the server; its exit status is 0 on success.
    int Pactl(const std::vector<std::string>& args) const;

    // The recorder on `sink`'s monitor, once connected, capturing afresh.
    // False when it would not connect.
    bool Record(const std::string& sink = "quorin_test");
    void StopRecording();
    // What the recorder has captured so far.
    std::vector<int16_t> Captured() const;
    std::size_t CapturedCount() const;
    // The steady-clock moment at which each chunk arrived, with the count
    // of samples captured by then.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> Arrivals() const;
    // Waits until `count` samples are captured; false on `timeout`.
    bool WaitCaptured(std::size_t count, std::chrono::seconds timeout) const;

private:
    pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) const;
    std::vector<std::string> Environment() const;

    std::string m_dir;
    std::string m_why;
    pid_t m_server = -1;
    pid_t m_recorder = -1;
    int m_pipe = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_captured;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> m_arrivals;
};

// Where sound starts in a capture: samples louder than `threshold` after
// at least `quietMs` of quiet. In seconds from the capture's start.
std::vector<double> Onsets(const std::vector<int16_t>& samples, int threshold = 1000, double quietMs = 30);
// The longest quiet stretch between the first and the last loud sample,
// in seconds.
double LongestGap(const std::vector<int16_t>& samples, std::size_t from = 0, int threshold = 1000);
// The loud runs of a capture, as (start, end) in seconds, split where it
// is quiet for at least `quietMs`.
std::vector<std::pair<double, double>> LoudRuns(const std::vector<int16_t>& samples, int threshold = 1000,
                                                double quietMs = 30);
// A steady tone of whole periods at 22050 Hz, so that a loop of it never
// falls quiet: what the player is given to play.
WaveImage ToneWave(double hz, int ms);
