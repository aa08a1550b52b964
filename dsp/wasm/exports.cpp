// The core's entry points for the page. Channels arrive planar in one buffer: channel c's
// samples start at channels + c * length.
//
// WASM CONTRACT: these signatures are mirrored by page/src/audio/dsp-core.d.ts and used by
// page/src/audio/dsp.ts.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "wavelorn/dsp/beat_follow.h"
#include "wavelorn/dsp/key.h"
#include "wavelorn/dsp/loudness.h"
#include "wavelorn/dsp/mastering.h"
#include "wavelorn/dsp/mix_mono.h"
#include "wavelorn/dsp/tempo.h"
#include "wavelorn/dsp/true_peak.h"
#include "wavelorn/dsp/wsola.h"

namespace {

using namespace wavelorn::dsp;

template <typename Sample>
std::vector<std::span<Sample>> planar(Sample* channels, int count, std::size_t length) {
  std::vector<std::span<Sample>> views;
  for (int c = 0; c < count; ++c) views.emplace_back(channels + static_cast<std::size_t>(c) * length, length);
  return views;
}

// A mastering in progress with the settings it was handed; its channels stay where the page put
// them.
struct MasterJob {
  MasterTarget target;
  std::vector<EqMove> eq;
  std::optional<GlueSettings> glue;
  Mastering mastering;

  MasterJob(std::span<float> planar_channels, int count, std::size_t length, double sr, const double* settings)
      : target{settings[0], settings[1]},
        eq(read_eq(settings + 2)),
        glue(read_glue(settings + 3 + 4 * eq.size())),
        mastering(planar(planar_channels.data(), count, length), sr, target, {eq, glue}) {}

  // [count, (type, Hz, dB, Q) for each]
  static std::vector<EqMove> read_eq(const double* at) {
    std::vector<EqMove> moves(static_cast<std::size_t>(at[0]));
    for (std::size_t m = 0; m < moves.size(); ++m) {
      const double* move = at + 1 + 4 * m;
      moves[m] = {static_cast<BiquadType>(move[0]), move[1], move[2], move[3]};
    }
    return moves;
  }
  // [0] for none, or [1, dB above the loudness, ratio, attack, release]
  static std::optional<GlueSettings> read_glue(const double* at) {
    if (at[0] == 0) return std::nullopt;
    return GlueSettings{at[1], at[2], at[3], at[4]};
  }
};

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

// Integrated loudness in LUFS, -Infinity for silence.
EMSCRIPTEN_KEEPALIVE double wl_measure_lufs(const float* channels, int count, int length, double sr) {
  return measure_lufs(planar(channels, count, length), sr);
}

// The linear true peak.
EMSCRIPTEN_KEEPALIVE double wl_true_peak(const float* channels, int count, int length) {
  return true_peak(planar(channels, count, length));
}

// Starts mastering the channels in place with the settings block [target LUFS, peak limit dBTP,
// EQ moves, glue] (see MasterJob). The job is run with wl_master_step and freed with
// wl_master_end; the channels must stay in place until then.
EMSCRIPTEN_KEEPALIVE MasterJob* wl_master_begin(float* channels, int count, int length, double sr,
                                                const double* settings) {
  const auto total = static_cast<std::size_t>(count) * static_cast<std::size_t>(length);
  return new (std::nothrow) MasterJob({channels, total}, count, static_cast<std::size_t>(length), sr, settings);
}

// The step wl_master_step runs next: 0 measure, 1 tone, 2 pass, 3 done (MasterStep).
EMSCRIPTEN_KEEPALIVE int wl_master_next(const MasterJob* job) { return static_cast<int>(job->mastering.next()); }

// The number of the pass that wl_master_step runs next, from 1.
EMSCRIPTEN_KEEPALIVE int wl_master_pass(const MasterJob* job) { return job->mastering.pass(); }

EMSCRIPTEN_KEEPALIVE void wl_master_step(MasterJob* job) { job->mastering.step(); }

// Writes silent (0 or 1), before, after, true peak, gain, limiter and glue reductions to out.
EMSCRIPTEN_KEEPALIVE void wl_master_result(const MasterJob* job, double* out) {
  const MasterResult& r = job->mastering.result();
  const double values[] = {r.silent ? 1.0 : 0.0, r.before,        r.after, r.true_peak, r.gain,
                           r.limiter_reduction,  r.glue_reduction};
  std::copy(std::begin(values), std::end(values), out);
}

EMSCRIPTEN_KEEPALIVE void wl_master_end(MasterJob* job) { delete job; }
}
