#include "wavelorn/dsp/beat_follow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "wavelorn/dsp/mix_mono.h"
#include "wavelorn/dsp/onset_envelope.h"

namespace wavelorn::dsp {
namespace {

// Onsets below this share of the loudest one are not trusted to move a beat.
constexpr double kQuietShare = 0.04;
// Beats are not placed this close to the start or the end of the file (seconds).
constexpr double kStartMargin = 0.02;
constexpr double kEndMargin = 0.05;
// Candidates are searched ±12 % of a beat around the prediction…
constexpr double kSearchShare = 0.12;
// …weighted by a Gaussian 5 % of a beat wide, so a near hit beats a far, slightly louder one.
constexpr double kPullWidthShare = 0.05;
// A beat moves 60 % of the way to its hit: one misplaced onset cannot yank the trace.
constexpr double kPull = 0.6;
// The beat length follows the measured spacing slowly (15 % per beat).
constexpr double kLengthFollow = 0.15;

class Envelope {
 public:
  Envelope(std::vector<float> values, double fps) : values_(std::move(values)), fps_(fps) {}

  // Linear interpolation at time t; 0 outside the envelope.
  double at(double t) const {
    const double x = t * fps_;
    const double last = static_cast<double>(values_.size()) - 1.0;
    if (!(x >= 0.0) || !(x <= last)) return 0.0;
    const auto i = static_cast<std::size_t>(x);
    if (i + 1 >= values_.size()) return values_[i];
    return values_[i] + (values_[i + 1] - static_cast<double>(values_[i])) * (x - static_cast<double>(i));
  }
  double peak() const { return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end()); }
  double fps() const { return fps_; }

 private:
  std::vector<float> values_;
  double fps_;
};

struct Walk {
  const Envelope& envelope;
  double duration, quiet, period, max_drift;

  std::vector<double> beats(double t0, int dir) const {
    std::vector<double> out;
    double t = t0, length = period;
    for (;;) {
      const double pred = t + dir * length;
      if (pred < kStartMargin || pred > duration - kEndMargin) break;
      double best = pred, best_value = 0.0, best_score = 0.0;
      const double from = pred - kSearchShare * length, to = pred + kSearchShare * length;
      const double width = kPullWidthShare * length;
      for (int k = 0;; ++k) {
        const double c = from + k / envelope.fps();
        if (c > to) break;
        const double value = envelope.at(c);
        const double offset = (c - pred) / width;
        const double score = value * std::exp(-0.5 * offset * offset);
        if (score > best_score) best = c, best_value = value, best_score = score;
      }
      const double next = best_value > quiet ? pred + kPull * (best - pred) : pred;
      length = std::clamp((1.0 - kLengthFollow) * length + kLengthFollow * std::abs(next - t),
                          period * (1.0 - max_drift), period * (1.0 + max_drift));
      t = next;
      out.push_back(t);
    }
    return out;
  }
};

}  // namespace

BeatTrace follow_beats(Channels channels, double sample_rate, double t0, double period, double max_drift) {
  const bool walkable = sample_rate > 0 && std::isfinite(sample_rate) && std::isfinite(t0) && period > 0 &&
                        std::isfinite(period) && max_drift >= 0 && max_drift < 1;
  if (!walkable) return {{t0}, 0};
  const std::size_t hop = envelope_hop(sample_rate);
  const Envelope envelope(onset_envelope(mix_mono(channels), sample_rate, hop), sample_rate / static_cast<double>(hop));
  const Walk walk{envelope, static_cast<double>(frame_count(channels)) / sample_rate, kQuietShare * envelope.peak(),
                  period, max_drift};

  const std::vector<double> backward = walk.beats(t0, -1);
  const std::vector<double> forward = walk.beats(t0, +1);
  BeatTrace trace;
  trace.first = -static_cast<int>(backward.size());
  trace.times.assign(backward.rbegin(), backward.rend());
  trace.times.push_back(t0);
  trace.times.insert(trace.times.end(), forward.begin(), forward.end());
  return trace;
}

}  // namespace wavelorn::dsp
