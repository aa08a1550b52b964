#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "wavelorn/dsp/channels.h"
#include "wavelorn/dsp/master_presets.h"

namespace wavelorn::dsp {

struct MasterResult {
  bool silent = false;           // nothing to master: before and after are −infinity, nothing changed
  double before = 0;             // loudness of the mix as it came, LUFS
  double after = 0;              // loudness of the result, LUFS
  double true_peak = 0;          // of the result, dBTP
  double gain = 0;               // dB applied in the last pass
  double limiter_reduction = 0;  // the limiter's deepest reduction in the last pass, dB
  double glue_reduction = 0;     // the glue compressor's mean reduction, dB
};

// The steps of mastering, in order: measure, tone (only for a style with EQ or compression),
// then up to ten passes.
// WASM CONTRACT: the numbers are those of page/src/audio/dsp.ts (MASTER_STEPS).
enum class MasterStep { measure = 0, tone = 1, pass = 2, done = 3 };

// Masters a mix in place, one step at a time, so that the caller can show progress between
// steps: measure the loudness; colour it with the style's EQ and glue compressor; then in each
// pass raise or lower a kept copy of it to the target loudness under a look-ahead limiter, and
// correct the gain from what the pass measured, until the loudness is within 0.1 LU of the target
// and the true peak at most 0.05 dB over the target's limit, or ten passes have run.
class Mastering {
 public:
  // The channels' samples must outlive the mastering.
  Mastering(WritableChannels channels, double sample_rate, const MasterTarget& target, const MasterStyle& style);

  // What the next step() does, and the number of that pass (from 1) when it is one.
  MasterStep next() const { return next_; }
  int pass() const { return pass_; }
  void step();

  // Complete once next() is done.
  const MasterResult& result() const { return result_; }

 private:
  void measure();
  void tone();
  void run_pass();
  void start_passes(double loudness);
  void finish_silent();

  std::vector<std::span<float>> channels_;
  double sample_rate_;
  MasterTarget target_;
  MasterStyle style_;
  MasterStep next_ = MasterStep::measure;
  int pass_ = 0;
  MasterResult result_;

  std::vector<std::vector<float>> kept_;  // every pass starts from this copy
  double gain_ = 0;                       // dB for the next pass
  double ceiling_ = 0;                    // the limiter's ceiling for the next pass, dBTP
  // The pass that the next gain correction compares with, to learn how much loudness a dB of gain
  // buys under the limiter.
  struct Remembered {
    double gain;
    double after;
  };
  std::optional<Remembered> previous_;
};

// All steps of a mastering at once; `progress` hears of each step before it runs.
MasterResult master_buffer(WritableChannels channels, double sample_rate, const MasterTarget& target,
                           const MasterStyle& style,
                           const std::function<void(MasterStep step, int pass)>& progress = nullptr);

}  // namespace wavelorn::dsp
