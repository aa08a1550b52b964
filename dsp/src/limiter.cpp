#include "wavelorn/dsp/limiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "wavelorn/dsp/true_peak.h"

namespace wavelorn::dsp {
namespace {

// Look-ahead: the gain is down before a peak arrives, over 5 ms, short enough not to be heard
// as a dip ahead of the beat, long enough that the fall is no click.
constexpr double kLookAheadSeconds = 0.005;
// The needed gain looks at the points between samples only where a neighbouring sample exceeds
// this share of the ceiling: below it the points of music hardly ever reach the ceiling, and the
// check of the output catches those that do.
constexpr double kNearShare = 0.6;
// Release time constant: 100 ms recovers between beats without pumping on every note.
constexpr double kReleaseSeconds = 0.1;
// A correction lowers the gain this little further than the overshoot it removes, so that the
// rounding of the output to float cannot leave it a hair above the ceiling (about 1e-5 dB).
constexpr double kCorrectionMargin = 1.0 - 0x1p-20;
// Rounds of correction: one suffices on music (two on the harshest test signals); every round
// only lowers the gain. The bound only keeps a pathological signal from looping.
constexpr int kMaxCorrections = 16;

// Samples handled together by the interpolation of peaks (see peaks_between).
constexpr std::size_t kBlock = 64;

std::size_t look_ahead(double sample_rate) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::round(sample_rate * kLookAheadSeconds)));
}

// The gain each sample needs on its own: its largest absolute value over the channels, and the
// points between it and the next sample near loud samples, brought down to the ceiling. A point
// between i − 1 and i needs the gain down at i as well.
std::vector<float> needed_gain(Channels channels, std::size_t frames, double ceiling) {
  const float near = static_cast<float>(kNearShare * ceiling);
  std::vector<float> need(frames, 1.0f);
  double peak[kBlock], between[kBlock];
  for (std::size_t from = 0; from < frames; from += kBlock) {
    const std::size_t n = std::min(kBlock, frames - from);
    std::fill_n(peak, n, 0.0);
    for (const Channel& x : channels) {
      bool any_near = false;
      for (std::size_t j = 0; j < n; ++j) {
        peak[j] = std::max(peak[j], static_cast<double>(std::abs(x[from + j])));
        any_near = any_near || std::abs(x[from + j]) > near;
      }
      if (from + n < frames) any_near = any_near || std::abs(x[from + n]) > near;
      if (!any_near) continue;
      peaks_between(x, from, {between, n});
      for (std::size_t j = 0, i = from; j < n; ++j, ++i)
        if (std::abs(x[i]) > near || (i + 1 < frames && std::abs(x[i + 1]) > near))
          peak[j] = std::max(peak[j], between[j]);
    }
    for (std::size_t j = 0; j < n; ++j)
      if (peak[j] > ceiling) need[from + j] = static_cast<float>(ceiling / peak[j]);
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
  // Look-ahead minimum over need[i … i + length − 1]: a monotonic queue of indices walking
  // backwards, their values rising from front to back; it never holds more than `length`.
  std::vector<std::size_t> queue(length);
  std::size_t head = 0, count = 0;
  const auto slot = [&](std::size_t k) {
    const std::size_t at = head + k;
    return at < length ? at : at - length;
  };
  for (std::size_t i = frames; i-- > 0;) {
    while (count > 0 && need[queue[slot(count - 1)]] >= need[i]) --count;
    if (count > 0 && queue[head] >= i + length) {
      head = slot(1);
      --count;
    }
    queue[slot(count++)] = i;
    gain[i] = need[queue[head]];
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
  for (std::size_t i = 0, oldest = 0; i < frames; ++i, oldest = oldest + 1 < length ? oldest + 1 : 0) {
    sum += static_cast<double>(gain[i]) - static_cast<double>(ring[oldest]);
    ring[oldest] = gain[i];
    gain[i] = std::min(static_cast<float>(sum / static_cast<double>(length)), need[i]);
  }
}

// Where the limited output would still exceed the ceiling (a sample, or a point between samples
// whose neighbourhood the gain changes across), lowers the needed gain of the samples involved
// by the overshoot. Returns whether anything was over.
bool correct_overshoots(Channels channels, const std::vector<float>& gain, double ceiling, std::vector<float>& need) {
  // A point is a weighted sum of its 12 neighbours whose weights' magnitudes add up to less than 2
  // (1.96): where no neighbour exceeds half the ceiling, no point can exceed the ceiling.
  const double quiet = ceiling / 2;
  const std::size_t frames = gain.size();
  bool over = false;
  const auto lower = [&](std::size_t from, std::size_t to, double factor) {
    for (std::size_t k = from; k < to; ++k)
      need[k] = std::min(need[k], static_cast<float>(gain[k] * factor * kCorrectionMargin));
    over = true;
  };
  // The output around a block of positions, the samples their points read included.
  float output[kInterpolationBefore + kBlock + kInterpolationAfter];
  double between[kBlock];
  for (const Channel& x : channels) {
    for (std::size_t from = 0; from < frames; from += kBlock) {
      const std::size_t n = std::min(kBlock, frames - from);
      const std::size_t lo = from < kInterpolationBefore ? 0 : from - kInterpolationBefore;
      const std::size_t hi = std::min(frames, from + n + kInterpolationAfter);
      bool any_loud = false;
      for (std::size_t k = lo; k < hi; ++k) {
        const float y = x[k] * gain[k];
        output[k - lo] = y;
        any_loud = any_loud || std::abs(y) > quiet;
      }
      if (!any_loud) continue;
      for (std::size_t i = from; i < from + n; ++i)
        if (std::abs(output[i - lo]) > ceiling) lower(i, i + 1, ceiling / std::abs(output[i - lo]));
      peaks_between({output, hi - lo}, from - lo, {between, n});
      for (std::size_t j = 0, i = from; j < n; ++j, ++i)
        if (between[j] > ceiling) lower(i - kInterpolationBefore, i + kInterpolationAfter + 1, ceiling / between[j]);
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

  for (const std::span<float>& channel : channels)
    for (std::size_t i = 0; i < frames; ++i) channel[i] *= gain[i];
  const float lowest = *std::min_element(gain.begin(), gain.end());
  return lowest < 1.0f ? -20.0 * std::log10(static_cast<double>(lowest)) : 0.0;
}

}  // namespace wavelorn::dsp
