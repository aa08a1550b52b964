// The DSP core on the four-minute benchmark song. Counters: minutes of audio analysed per
// second, and stretching speed in times real time. scripts/bench sets these beside the
// WebAssembly build and the outside stretchers.

#include <benchmark/benchmark.h>

#include <vector>

#include "song.h"
#include "wavelorn/dsp/key.h"
#include "wavelorn/dsp/tempo.h"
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

}  // namespace

BENCHMARK_MAIN();
