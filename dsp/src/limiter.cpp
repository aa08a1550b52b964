#include "wavelorn/dsp/limiter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "wavelorn/dsp/true_peak.h"

namespace wavelorn::dsp {
namespace {

// Look-ahead: the gain is down before a peak arrives, over 5 ms, short enough not to be heard
// as a dip ahead of the beat, long enough that the fall is no click.
constexpr double kLookAheadSeconds = 0.005;
// Points between samples are interpolated only where a neighbouring sample exceeds this share of
// the ceiling: below it the points of music cannot reach the ceiling.
constexpr double kNearShare = 0.6;
// Release time constant: 100 ms recovers between beats without pumping on every note.
constexpr double kReleaseSeconds = 0.1;
// A correction lowers the gain this little further than the overshoot it removes, so that the
// rounding of the output to float cannot leave it a hair above the ceiling (about 1e-5 dB).
constexpr double kCorrectionMargin = 1.0 - 0x1p-20;
// Rounds of correction: one nearly always suffices; every round only lowers the gain.
constexpr int kMaxCorrections = 16;

std::size_t look_ahead(double sample_rate) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::round(sample_rate * kLookAheadSeconds)));
}

// The gain each sample needs on its own: its largest absolute value over the channels, and the
// points between it and the next sample near loud samples, brought down to the ceiling. A point
// between i − 1 and i needs the gain down at i as well.
std::vector<float> needed_gain(Channels channels, std::size_t frames, double ceiling) {
  const double near = kNearShare * ceiling;
  std::vector<float> need(frames, 1.0f);
  for (std::size_t i = 0; i < frames; ++i) {
    double p = 0;
    for (const Channel& x : channels) {
      p = std::max(p, static_cast<double>(std::abs(x[i])));
      if (std::abs(x[i]) > near || (i + 1 < frames && std::abs(x[i + 1]) > near)) p = std::max(p, peak_between(x, i));
    }
    if (p > ceiling) need[i] = static_cast<float>(ceiling / p);
  }
  for (std::size_t i = frames - 1; i > 0; --i) need[i] = std::min(need[i], need[i - 1]);
  return need;
}

// The gain curve from the needed gains: the look-ahead minimum, an instant attack to it with an
// exponential release, then a box average over the look-ahead length so the fall is smooth, and
// never above what a sample needs. The limiter counts as already down to the first look-ahead
// minimum before the signal starts: a signal loud from its first sample is then limited as
// smoothly as anywhere else, instead of its first 5 ms being clamped sample by sample.
void plan_gain(const std::vector<float>& need, std::size_t length, double sample_rate, std::vector<float>& gain) {
  const std::size_t frames = need.size();
  // Look-ahead minimum over need[i … i + length − 1]: a monotonic queue of (index) walking
  // backwards, its values rising from front to back.
  std::vector<std::size_t> queue(length + 1);
  std::size_t head = 0, count = 0;
  const auto at = [&](std::size_t k) -> std::size_t& { return queue[(head + k) % queue.size()]; };
  for (std::size_t i = frames; i-- > 0;) {
    while (count > 0 && need[at(count - 1)] >= need[i]) --count;
    at(count++) = i;
    if (at(0) >= i + length) {
      head = (head + 1) % queue.size();
      --count;
    }
    gain[i] = need[at(0)];
  }

  const double release = 1.0 - std::exp(-1.0 / (kReleaseSeconds * sample_rate));
  double g = 1.0;
  for (std::size_t i = 0; i < frames; ++i) {
    g = std::min(static_cast<double>(gain[i]), g + (1.0 - g) * release);
    gain[i] = static_cast<float>(g);
  }

  // The box average of the last `length` values of the release curve; the ring holds them.
  std::vector<float> ring(length, gain[0]);
  double sum = static_cast<double>(gain[0]) * static_cast<double>(length);
  for (std::size_t i = 0; i < frames; ++i) {
    float& oldest = ring[i % length];
    sum += static_cast<double>(gain[i]) - static_cast<double>(oldest);
    oldest = gain[i];
    gain[i] = std::min(static_cast<float>(sum / static_cast<double>(length)), need[i]);
  }
}

// Where the limited output would still exceed the ceiling (a sample, or a point between samples
// whose neighbourhood the gain changes across), lowers the needed gain of the samples involved
// by the overshoot. Returns whether anything was over.
bool correct_overshoots(Channels channels, const std::vector<float>& gain, double ceiling, std::vector<float>& need) {
  constexpr std::size_t kWindow = kInterpolationBefore + 1 + kInterpolationAfter;
  // A point is a weighted sum of its 12 neighbours with weights whose magnitudes add up to less
  // than 2: where no neighbour exceeds half the ceiling, no point can exceed the ceiling.
  const double quiet = ceiling / 2;
  bool over = false;
  const auto lower = [&](std::size_t from, std::size_t to, double factor) {
    for (std::size_t k = from; k < to; ++k)
      need[k] = std::min(need[k], static_cast<float>(gain[k] * factor * kCorrectionMargin));
    over = true;
  };
  const std::size_t frames = gain.size();
  for (const Channel& x : channels) {
    // The last kWindow output samples, written twice so that they can be read contiguously.
    float window[2 * kWindow] = {};
    std::size_t last_loud = 0;
    bool any_loud = false;
    for (std::size_t k = 0; k < frames; ++k) {
      const float y = x[k] * gain[k];
      window[k % kWindow] = window[k % kWindow + kWindow] = y;
      if (std::abs(y) > quiet) {
        last_loud = k;
        any_loud = true;
      }
      if (std::abs(y) > ceiling) lower(k, k + 1, ceiling / std::abs(y));
      // The points between i and i + 1 read samples i − 5 … k = i + 6.
      if (k + 1 < kWindow || !any_loud || last_loud + kWindow <= k) continue;
      const std::size_t i = k - kInterpolationAfter;
      const double point =
          peak_between(std::span<const float>(window + (k + 1) % kWindow, kWindow), kInterpolationBefore);
      if (point > ceiling) lower(i - kInterpolationBefore, k + 1, ceiling / point);
    }
  }
  return over;
}

}  // namespace

double limit_to(WritableChannels channels, double sample_rate, double ceiling) {
  const std::size_t frames = frame_count(channels);
  if (frames == 0 || !(ceiling > 0) || !std::isfinite(ceiling) || !(sample_rate > 0) || !std::isfinite(sample_rate))
    return 0;
  const std::vector<Channel> input = read_only(channels);
  std::vector<float> need = needed_gain(input, frames, ceiling);
  std::vector<float> gain(frames);
  const std::size_t length = look_ahead(sample_rate);
  plan_gain(need, length, sample_rate, gain);
  for (int round = 0; round < kMaxCorrections && correct_overshoots(input, gain, ceiling, need); ++round)
    plan_gain(need, length, sample_rate, gain);

  float lowest = 1.0f;
  for (const std::span<float>& channel : channels)
    for (std::size_t i = 0; i < frames; ++i) channel[i] *= gain[i];
  for (const float g : gain) lowest = std::min(lowest, g);
  return -20.0 * std::log10(static_cast<double>(lowest));
}

}  // namespace wavelorn::dsp
