// What the sound player makes heard, measured on a private PulseAudio
// server's null sink recorded by a bare recorder (no latency asked, so the
// sink runs at what the player asks, as on a PC where it is the only
// client):
//   Latency      Play to the first sound over 50 short tones (median, worst)
//   ChimeGap     the end of one chime to the start of the one queued after it
//                by the view's sound manager
//   LoopGap      the longest quiet in a steady tone looped for 5 s
//   Restart      the server killed and started again, five times: from the
//                new server's first answer to the output told back, when
//                the standing alarm is played again (heard one Latency
//                later); the capture checks that it is heard
// A capture position is put on the wall clock by the moments its chunks
// arrive: a sample was played no later than its chunk arrived, so the
// latencies are upper bounds, off by at most the recorder's delivery delay
// (reported as ClockSlack, the spread of that bound).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "platform/qt/PulseSoundPlayer.h"
#include "support/PrivatePulse.h"
#include "view/SoundManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGuardMs = 30000;


double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The wall-clock moment (ms after `epoch`) at which the capture's first
// sample was played, at the latest; and the spread of that bound.
std::pair<double, double> CaptureOrigin(const CPrivatePulse& server, Clock::time_point epoch)
{
    std::vector<double> bounds;
    for (const auto& [when, count] : server.Arrivals())
        bounds.push_back(Ms(when - epoch) - 1000.0 * double(count) / CPrivatePulse::kRate);
    if (bounds.empty())
        return {0, 0};
    std::sort(bounds.begin(), bounds.end());
    return {bounds.front(), bounds[bounds.size() / 2] - bounds.front()};
}

struct Bench {
    CPrivatePulse server;
    std::unique_ptr<CPulseSoundPlayer> player;
    bool ready = false;

    Bench()
    {
        if (!server.Start()) {
            fprintf(stderr, "no audio server: %s\n", server.Why().c_str());
            return;
        }
        server.UseInThisProcess();
        player = std::make_unique<CPulseSoundPlayer>(nullptr);
        ready = QTest::qWaitFor([&] { return player->HasOutput(); }, kGuardMs) && server.Record();
    }
    void HearFor(double seconds)
    {
        const std::size_t until = server.CapturedCount() + std::size_t(seconds * CPrivatePulse::kRate);
        if (!QTest::qWaitFor([&] { return server.CapturedCount() >= until; }, kGuardMs))
            fprintf(stderr, "the recorder stalled\n");
    }
};

void Latency(benchmark::State& state)
{
    for (auto _ : state) {
        Bench b;
        if (!b.ready) {
            state.SkipWithError("no private audio server");
            return;
        }
        const Clock::time_point epoch = Clock::now();
        const WaveImage tone = ToneWave(1000, 60);
        std::vector<double> asked;
        for (int i = 0; i < 50; ++i) {
            asked.push_back(Ms(Clock::now() - epoch));
            b.player->Play(tone, false);
            QTest::qWait(250 + (i * 37) % 100);  // the tones fall at every phase of the buffer
        }
        b.HearFor(0.5);
        b.server.StopRecording();
        const auto [origin, slack] = CaptureOrigin(b.server, epoch);
        const std::vector<double> onsets = Onsets(b.server.Captured());
        std::vector<double> latencies;
        for (const double at : asked) {
            const auto heard = std::find_if(onsets.begin(), onsets.end(),
                                            [&](double o) { return origin + 1000 * o >= at - 5; });
            if (heard != onsets.end())
                latencies.push_back(origin + 1000 * *heard - at);
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["Heard"] = double(latencies.size());
        state.counters["MedianMs"] = latencies.empty() ? -1 : latencies[latencies.size() / 2];
        state.counters["WorstMs"] = latencies.empty() ? -1 : latencies.back();
        state.counters["ClockSlackMs"] = slack;
    }
}

void ChimeGap(benchmark::State& state)
{
    for (auto _ : state) {
        Bench b;
        if (!b.ready) {
            state.SkipWithError("no private audio server");
            return;
        }
        const std::size_t from = b.server.CapturedCount();
        // Through the view's sound manager, which queues the second.
        CSoundManager sounds(*b.player);
        sounds.PlayChime(ToneWave(500, 400));
        sounds.PlayChime(ToneWave(1500, 400));
        if (!QTest::qWaitFor([&] { return !sounds.ChimePlaying(); }, kGuardMs)) {
            state.SkipWithError("the chimes' ends were not told");
            return;
        }
        b.HearFor(0.3);
        b.server.StopRecording();
        const std::vector<int16_t> all = b.server.Captured();
        const auto runs = LoudRuns({all.begin() + std::ptrdiff_t(from), all.end()});
        state.counters["Chimes"] = double(runs.size());
        state.counters["GapMs"] = runs.size() == 2 ? 1000 * (runs[1].first - runs[0].second) : -1;
    }
}

void LoopGap(benchmark::State& state)
{
    for (auto _ : state) {
        Bench b;
        if (!b.ready) {
            state.SkipWithError("no private audio server");
            return;
        }
        b.player->Play(ToneWave(700, 200), true);
        b.HearFor(0.3);
        const std::size_t from = b.server.CapturedCount();
        b.HearFor(5.0);
        const std::size_t to = b.server.CapturedCount();
        b.player->Stop();
        b.server.StopRecording();
        const std::vector<int16_t> all = b.server.Captured();
        state.counters["LongestGapMs"] =
            1000 * LongestGap({all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to)});
    }
}

void Restart(benchmark::State& state)
{
    for (auto _ : state) {
        Bench b;
        if (!b.ready) {
            state.SkipWithError("no private audio server");
            return;
        }
        const WaveImage alarm = ToneWave(800, 200);
        b.player->SetOutputChanged([&](bool present) {
            if (present)
                b.player->Play(alarm, true);
        });
        b.player->Play(alarm, true);
        // The new server's sink runs idle in two-second blocks until the
        // player connects, so the capture cannot put the alarm's return on
        // the clock; the player's news can, and the capture says it came.
        std::vector<double> told;
        int heard = 0;
        for (int i = 0; i < 5; ++i) {
            b.server.StopRecording();
            b.server.Kill();
            if (!QTest::qWaitFor([&] { return !b.player->HasOutput(); }, kGuardMs))
                break;
            // Gone for a moment, as a server restarting after a crash is.
            QTest::qWait(300 + 150 * i);
            // From the moment the new server answers.
            Clock::time_point epoch;
            if (!b.server.Start() || (epoch = Clock::now(), !b.server.Record())) {
                state.SkipWithError("the server would not start again");
                return;
            }
            if (!QTest::qWaitFor([&] { return b.player->HasOutput(); }, kGuardMs))
                break;
            told.push_back(Ms(Clock::now() - epoch));
            b.HearFor(1.0);
            b.server.StopRecording();
            heard += Onsets(b.server.Captured()).empty() ? 0 : 1;
        }
        std::sort(told.begin(), told.end());
        state.counters["OutputBackMedianMs"] = told.empty() ? -1 : told[told.size() / 2];
        state.counters["OutputBackWorstMs"] = told.empty() ? -1 : told.back();
        state.counters["HeardAgain"] = heard;
    }
}

BENCHMARK(Latency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChimeGap)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoopGap)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Restart)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
