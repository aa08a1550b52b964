// The DSP core on the four-minute benchmark song. Counters: minutes of audio analysed per
// second, stretching and mastering speed in times real time, and the loudness and true peak
// measured. scripts/bench sets these beside the WebAssembly build, the outside stretchers and
// libebur128.

#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <vector>

#include "song.h"
#include "wavelorn/dsp/key.h"
#include "wavelorn/dsp/loudness.h"
#include "wavelorn/dsp/mastering.h"
#include "wavelorn/dsp/tempo.h"
#include "wavelorn/dsp/true_peak.h"
#include "wavelorn/dsp/wsola.h"

namespace {

using namespace wavelorn::dsp;

const std::vector<std::vector<float>>& the_song() {
  static const auto s = bench::song();
  return s;
}

std::vector<Channel> channels() {
  const auto& s = the_song();
  return {s.begin(), s.end()};
}

double song_minutes() { return bench::kSongSeconds / 60.0; }

void BM_AnalyzeTempoAndKey(benchmark::State& state) {
  const auto in = channels();
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyze_tempo(in, bench::kSongSampleRate));
    benchmark::DoNotOptimize(detect_key(in, bench::kSongSampleRate));
  }
  // Minutes of audio analysed per second of work.
  state.counters["audio_minutes_per_s"] =
      benchmark::Counter(song_minutes() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyzeTempoAndKey)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_WsolaStretch(benchmark::State& state) {
  const auto in = channels();
  const double rate = static_cast<double>(state.range(0)) / 100.0;
  for (auto _ : state) benchmark::DoNotOptimize(wsola_stretch(in, rate, bench::kSongSampleRate));
  // Seconds of song stretched per second of work.
  state.counters["x_real_time"] =
      benchmark::Counter(bench::kSongSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WsolaStretch)->Arg(106)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

const std::vector<std::vector<float>>& the_song_as_written() {
  static const auto s = bench::song_as_written();
  return s;
}

void BM_MeasureLufsAndTruePeak(benchmark::State& state) {
  const auto& s = the_song_as_written();
  const std::vector<Channel> in(s.begin(), s.end());
  double lufs = 0, peak = 0;
  for (auto _ : state) {
    lufs = measure_lufs(in, bench::kSongSampleRate);
    peak = true_peak(in);
  }
  state.counters["lufs"] = lufs;
  state.counters["true_peak_dbtp"] = 20.0 * std::log10(peak);
}
BENCHMARK(BM_MeasureLufsAndTruePeak)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The export's whole mastering to the streaming target (clean): every step and pass, on a fresh
// copy of the song each time (the copy is not timed).
void BM_MasterToStream(benchmark::State& state) {
  const auto& s = the_song_as_written();
  MasterResult result;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = s;
    const std::vector<std::span<float>> channels(copy.begin(), copy.end());
    state.ResumeTiming();
    result = master_buffer(channels, bench::kSongSampleRate, *master_target("stream"), *master_style("clean"));
  }
  state.counters["x_real_time"] =
      benchmark::Counter(bench::kSongSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["after_lufs"] = result.after;
  state.counters["true_peak_dbtp"] = result.true_peak;
}
BENCHMARK(BM_MasterToStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
