// libebur128, the loudness library, on the same four-minute song as the DSP core's loudness
// benchmark: integrated loudness with true peak, and integrated loudness alone. scripts/bench sets
// its figures beside ours. The library takes interleaved frames; the song is interleaved once,
// outside the timing.

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "song.h"

namespace {

using namespace wavelorn::dsp;

const std::vector<float>& interleaved_song() {
  static const auto frames = [] {
    const auto s = bench::song_as_written();
    std::vector<float> out(s[0].size() * s.size());
    for (std::size_t i = 0; i < s[0].size(); ++i)
      for (std::size_t c = 0; c < s.size(); ++c) out[i * s.size() + c] = s[c][i];
    return out;
  }();
  return frames;
}

struct Measured {
  double lufs;
  double true_peak;
};

Measured measure(int mode) {
  const auto& frames = interleaved_song();
  constexpr unsigned kChannels = 2;
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
      ebur128_init(kChannels, static_cast<unsigned long>(bench::kSongSampleRate), mode),
      [](ebur128_state* s) { ebur128_destroy(&s); });
  if (!st || ebur128_add_frames_float(st.get(), frames.data(), frames.size() / kChannels) != EBUR128_SUCCESS)
    throw std::runtime_error("libebur128 could not take the song");
  Measured m{0, 0};
  ebur128_loudness_global(st.get(), &m.lufs);
  for (unsigned c = 0; c < kChannels && (mode & EBUR128_MODE_TRUE_PEAK); ++c) {
    double peak = 0;
    ebur128_true_peak(st.get(), c, &peak);
    m.true_peak = std::max(m.true_peak, peak);
  }
  return m;
}

void BM_Ebur128LoudnessAndTruePeak(benchmark::State& state) {
  Measured m{};
  for (auto _ : state) m = measure(EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  state.counters["lufs"] = m.lufs;
  state.counters["true_peak_dbtp"] = 20.0 * std::log10(m.true_peak);
}
BENCHMARK(BM_Ebur128LoudnessAndTruePeak)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Ebur128Loudness(benchmark::State& state) {
  Measured m{};
  for (auto _ : state) m = measure(EBUR128_MODE_I);
  state.counters["lufs"] = m.lufs;
}
BENCHMARK(BM_Ebur128Loudness)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
