#include "wavelorn/dsp/mastering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wavelorn/dsp/biquad.h"
#include "wavelorn/dsp/glue_compressor.h"
#include "wavelorn/dsp/limiter.h"
#include "wavelorn/dsp/loudness.h"
#include "wavelorn/dsp/true_peak.h"

namespace wavelorn::dsp {
namespace {

// The limiter aims this far under the target's peak limit: the margin that an MP3 or AAC
// encoder's own overshoot eats.
constexpr double kEncoderMarginDb = 0.2;
constexpr int kMaxPasses = 10;
// Done when the loudness is this close to the target (under what anyone hears) …
constexpr double kLoudnessToleranceLu = 0.1;
// … and the true peak at most this far over the limit.
constexpr double kPeakToleranceDb = 0.05;
// Under heavy limiting a dB more gain buys less than a dB of loudness; the correction divides
// by the slope the last two passes measured, held to this range so that one odd pass cannot
// send the gain far off.
constexpr double kMinSlope = 0.15;
constexpr double kMaxSlope = 1.0;
// Passes whose gains differ by less than this say nothing about the slope.
constexpr double kMinGainStepDb = 0.01;
// The largest gain step up in one pass.
constexpr double kMaxGainStepDb = 12.0;
// Keeps the dB of a zero peak finite.
constexpr double kPeakFloor = 1e-12;

double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

Mastering::Mastering(WritableChannels channels, double sample_rate, const MasterTarget& target,
                     const MasterStyle& style)
    : channels_(channels.begin(), channels.end()), sample_rate_(sample_rate), target_(target), style_(style) {}

void Mastering::step() {
  switch (next_) {
    case MasterStep::measure:
      return measure();
    case MasterStep::tone:
      return tone();
    case MasterStep::pass:
      return run_pass();
    case MasterStep::done:
      return;
  }
}

void Mastering::measure() {
  result_.before = measure_lufs(read_only(channels_), sample_rate_);
  if (!std::isfinite(result_.before)) {
    finish_silent();
  } else if (!style_.eq.empty() || style_.glue) {
    next_ = MasterStep::tone;
  } else {
    start_passes(result_.before);
  }
}

void Mastering::tone() {
  for (const EqMove& move : style_.eq) {
    const Biquad coefs = biquad_coefs(move.type, move.hz, sample_rate_, move.db, move.q);
    for (const std::span<float>& channel : channels_) biquad_run(channel, coefs, channel);
  }
  if (style_.glue) {
    const GlueSettings& glue = *style_.glue;
    const double threshold = measure_lufs(read_only(channels_), sample_rate_) + glue.above_loudness;
    result_.glue_reduction = glue_compress(channels_, sample_rate_, threshold, glue.ratio, glue.attack, glue.release);
  }
  const double loudness = measure_lufs(read_only(channels_), sample_rate_);
  if (std::isfinite(loudness)) {
    start_passes(loudness);
  } else {
    finish_silent();  // the EQ took away all there was to hear (rumble alone)
  }
}

void Mastering::finish_silent() {
  constexpr double kSilent = -std::numeric_limits<double>::infinity();
  result_ = {.silent = true, .before = kSilent, .after = kSilent};
  next_ = MasterStep::done;
}

void Mastering::start_passes(double loudness) {
  kept_.clear();
  for (const std::span<float>& channel : channels_) kept_.emplace_back(channel.begin(), channel.end());
  gain_ = target_.loudness - loudness;
  ceiling_ = target_.peak_limit - kEncoderMarginDb;
  next_ = MasterStep::pass;
  pass_ = 1;
}

void Mastering::run_pass() {
  const double scale = db_to_gain(gain_);
  for (std::size_t c = 0; c < channels_.size(); ++c)
    std::transform(kept_[c].begin(), kept_[c].end(), channels_[c].begin(),
                   [scale](float x) { return static_cast<float>(x * scale); });
  result_.gain = gain_;
  result_.limiter_reduction = limit_to(channels_, sample_rate_, db_to_gain(ceiling_));
  const std::vector<Channel> result = read_only(channels_);
  result_.true_peak = 20.0 * std::log10(true_peak(result) + kPeakFloor);
  result_.after = measure_lufs(result, sample_rate_);

  const double error = target_.loudness - result_.after;
  const double excess = result_.true_peak - target_.peak_limit;
  if ((std::abs(error) < kLoudnessToleranceLu && excess <= kPeakToleranceDb) || pass_ == kMaxPasses) {
    next_ = MasterStep::done;
    kept_.clear();
    return;
  }
  ++pass_;
  if (excess > kPeakToleranceDb) {
    ceiling_ -= excess + kPeakToleranceDb;
    previous_.reset();
    return;
  }
  double slope = 1.0;
  if (previous_ && std::abs(gain_ - previous_->gain) > kMinGainStepDb)
    slope = std::clamp((result_.after - previous_->after) / (gain_ - previous_->gain), kMinSlope, kMaxSlope);
  previous_ = Remembered{gain_, result_.after};
  gain_ += std::min(kMaxGainStepDb, error / slope);
}

MasterResult master_buffer(WritableChannels channels, double sample_rate, const MasterTarget& target,
                           const MasterStyle& style, const std::function<void(MasterStep step, int pass)>& progress) {
  Mastering mastering(channels, sample_rate, target, style);
  while (mastering.next() != MasterStep::done) {
    if (progress) progress(mastering.next(), mastering.pass());
    mastering.step();
  }
  return mastering.result();
}

}  // namespace wavelorn::dsp
