// The core's entry points for the page. Channels arrive planar in one buffer: channel c's
// samples start at channels + c * length.
//
// WASM CONTRACT: these signatures are mirrored by page/src/audio/dsp-core.d.ts and used by
// page/src/audio/dsp.ts.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "wavelorn/dsp/beat_follow.h"
#include "wavelorn/dsp/key.h"
#include "wavelorn/dsp/mix_mono.h"
#include "wavelorn/dsp/tempo.h"
#include "wavelorn/dsp/wsola.h"

namespace {

using namespace wavelorn::dsp;

template <typename Sample>
std::vector<std::span<Sample>> planar(Sample* channels, int count, std::size_t length) {
  std::vector<std::span<Sample>> views;
  for (int c = 0; c < count; ++c) views.emplace_back(channels + static_cast<std::size_t>(c) * length, length);
  return views;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void wl_mix_mono(const float* channels, int count, int length, float* out) {
  const auto mono = mix_mono(planar(channels, count, length));
  std::copy(mono.begin(), mono.end(), out);
}

// Writes bpm and firstBeat to out[0] and out[1]; returns 0 when there is no estimate.
EMSCRIPTEN_KEEPALIVE int wl_analyze_tempo(const float* channels, int count, int length, double sr, double* out) {
  const auto tempo = analyze_tempo(planar(channels, count, length), sr);
  if (!tempo) return 0;
  out[0] = tempo->bpm;
  out[1] = tempo->first_beat;
  return 1;
}

// Writes the tonic to out[0] and the mode (0 major, 1 minor) to out[1]; returns 0 when there
// is no estimate.
EMSCRIPTEN_KEEPALIVE int wl_detect_key(const float* channels, int count, int length, double sr, int* out) {
  const auto key = detect_key(planar(channels, count, length), sr);
  if (!key) return 0;
  out[0] = key->pc;
  out[1] = key->mode == KeyMode::minor ? 1 : 0;
  return 1;
}

// Returns a block the caller frees: [first, count, times…] as doubles.
EMSCRIPTEN_KEEPALIVE double* wl_follow_beats(const float* channels, int count, int length, double sr, double t0,
                                             double period, double max_drift) {
  const BeatTrace trace = follow_beats(planar(channels, count, length), sr, t0, period, max_drift);
  auto* block = static_cast<double*>(std::malloc((trace.times.size() + 2) * sizeof(double)));
  if (!block) return nullptr;
  block[0] = trace.first;
  block[1] = static_cast<double>(trace.times.size());
  std::copy(trace.times.begin(), trace.times.end(), block + 2);
  return block;
}

// Samples per channel that wl_wsola_stretch writes.
EMSCRIPTEN_KEEPALIVE int wl_wsola_output_length(int length, double rate, double sr) {
  return static_cast<int>(wsola_output_length(static_cast<std::size_t>(length), rate, sr));
}

// Writes the stretched channels planar to out, wl_wsola_output_length samples each.
EMSCRIPTEN_KEEPALIVE void wl_wsola_stretch(const float* channels, int count, int length, double rate, double sr,
                                           float* out) {
  const std::size_t out_length = wsola_output_length(static_cast<std::size_t>(length), rate, sr);
  wsola_stretch_into(planar(channels, count, length), rate, sr, planar(out, count, out_length));
}
}
