#include "wavelorn/dsp/tempo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dot_product.h"
#include "wavelorn/dsp/mix_mono.h"
#include "wavelorn/dsp/onset_envelope.h"

namespace wavelorn::dsp {
namespace {

// Shortest envelope worth measuring: a few bars at the slowest tempo.
constexpr double kMinSeconds = 4.0;
// Longest stretch of the envelope correlated: two minutes from the middle of the song is plenty
// for a steady tempo and bounds the work on long mixes.
constexpr double kWindowSeconds = 120.0;
constexpr double kMinBpm = 60.0;
constexpr double kMaxBpm = 200.0;
// Lags up to 16 beats at the slowest tempo, so the fine pick can use long multiples.
constexpr double kMaxLagBeats = 16.0;
constexpr double kCoarseStep = 0.5;
// Beat multiples in the coarse score, each weighted 1/m.
constexpr int kCoarseMultiples = 4;
// The tempo preference: a log-normal bump around 120 BPM, 0.9 octaves wide, that settles
// half/double ambiguities towards the tempo a listener would tap.
constexpr double kPreferredBpm = 120.0;
constexpr double kPreferenceOctaves = 0.9;
// The fine pick searches ±2 % around the coarse tempo in hundredths.
constexpr double kFineSpan = 0.02;
constexpr double kFineStep = 0.01;
constexpr int kFineMultiples = 16;
// Tempos this close to a whole number are taken as that whole number (drum machines, DAWs).
constexpr double kWholeSnap = 0.06;
// Beat phase candidates every half frame.
constexpr double kPhaseStep = 0.5;

// Autocorrelation of the envelope at whole lags 1 … max_lag, each sum divided by its length;
// read between whole lags on a straight line, and as 0 from max_lag on.
class Autocorrelation {
 public:
  Autocorrelation(std::span<const float> segment, std::size_t max_lag) : values_(max_lag + 1) {
    for (std::size_t lag = 1; lag <= max_lag; ++lag) {
      const std::size_t count = segment.size() - lag;
      values_[lag] = static_cast<float>(dot(segment.data(), segment.data() + lag, count) / static_cast<double>(count));
    }
  }

  double at(double lag) const {
    const double max_lag = static_cast<double>(values_.size() - 1);
    if (!(lag < max_lag) || lag < 0) return 0.0;
    const auto whole = static_cast<std::size_t>(lag);
    const double fraction = lag - static_cast<double>(whole);
    return values_[whole] + (values_[whole + 1] - static_cast<double>(values_[whole])) * fraction;
  }

  double max_lag() const { return static_cast<double>(values_.size() - 1); }

 private:
  std::vector<float> values_;
};

double preference(double bpm) {
  const double octaves = std::log2(bpm / kPreferredBpm) / kPreferenceOctaves;
  return std::exp(-0.5 * octaves * octaves);
}

double coarse_tempo(const Autocorrelation& acf, double fps) {
  double best = kPreferredBpm, best_score = -1.0;
  const int steps = static_cast<int>((kMaxBpm - kMinBpm) / kCoarseStep);
  for (int s = 0; s <= steps; ++s) {
    const double bpm = kMinBpm + s * kCoarseStep;
    const double period = fps * 60.0 / bpm;
    double score = 0.0;
    for (int m = 1; m <= kCoarseMultiples; ++m) score += acf.at(m * period) / m;
    score *= preference(bpm);
    if (score > best_score) best = bpm, best_score = score;
  }
  return best;
}

double fine_tempo(const Autocorrelation& acf, double fps, double coarse) {
  const double from = coarse * (1.0 - kFineSpan), to = coarse * (1.0 + kFineSpan);
  double best = from, best_score = -1.0;
  // Steps counted, not accumulated, so that the candidates stay on the hundredths.
  for (int s = 0;; ++s) {
    const double bpm = from + s * kFineStep;
    if (bpm > to) break;
    const double period = fps * 60.0 / bpm;
    double score = 0.0;
    for (int m = 1; m <= kFineMultiples && m * period < acf.max_lag(); ++m) score += acf.at(m * period);
    if (score > best_score) best = bpm, best_score = score;
  }
  return best;
}

double rounded_tempo(double bpm) {
  const double whole = std::round(bpm);
  if (std::abs(bpm - whole) < kWholeSnap) return whole;
  return std::round(bpm * 100.0) / 100.0;
}

// The phase (in frames, below one beat) whose train of beats collects the most onset strength
// over the whole envelope.
double best_phase(std::span<const float> envelope, double period) {
  const double last = static_cast<double>(envelope.size()) - 1.0;
  double best = 0.0, best_sum = -1.0;
  for (int s = 0;; ++s) {
    const double phase = s * kPhaseStep;
    if (!(phase < period)) break;
    double sum = 0.0;
    for (int k = 0;; ++k) {
      const double x = phase + k * period;
      if (!(x < last)) break;
      const auto i = static_cast<std::size_t>(x);
      const double fraction = x - static_cast<double>(i);
      sum += envelope[i] + (envelope[i + 1] - static_cast<double>(envelope[i])) * fraction;
    }
    if (sum > best_sum) best = phase, best_sum = sum;
  }
  return best;
}

}  // namespace

std::optional<TempoEstimate> analyze_tempo(Channels channels, double sample_rate) {
  if (!(sample_rate > 0) || !std::isfinite(sample_rate)) return std::nullopt;
  const std::size_t hop = envelope_hop(sample_rate);
  const double fps = sample_rate / static_cast<double>(hop);
  const std::vector<float> envelope = onset_envelope(mix_mono(channels), sample_rate, hop);
  const std::size_t n = envelope.size();
  if (static_cast<double>(n) < fps * kMinSeconds) return std::nullopt;

  const std::size_t seg_len = std::min(n, static_cast<std::size_t>(std::round(fps * kWindowSeconds)));
  const std::span<const float> segment(envelope.data() + (n - seg_len) / 2, seg_len);
  // Lags leave at least two products each; a window of under three frames (only at sample
  // rates of a few hertz) has none, and reads as silence.
  const auto max_lag = std::min(std::max<std::size_t>(seg_len, 2) - 2,
                                static_cast<std::size_t>(std::ceil(fps * 60.0 / kMinBpm * kMaxLagBeats)) + 2);
  const Autocorrelation acf(segment, max_lag);

  const double bpm = rounded_tempo(fine_tempo(acf, fps, coarse_tempo(acf, fps)));
  const double phase = best_phase(envelope, fps * 60.0 / bpm);
  return TempoEstimate{bpm, phase * static_cast<double>(hop) / sample_rate};
}

}  // namespace wavelorn::dsp
