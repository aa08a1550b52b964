#include "wavelorn/dsp/true_peak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace wavelorn::dsp {
namespace {

constexpr std::size_t kTaps = kInterpolationBefore + 1 + kInterpolationAfter;
constexpr int kPhases = 3;  // the points at 1/4, 2/4 and 3/4 between two samples
// The sinc is windowed by a raised cosine reaching 0 at ±7 samples, just past the outer taps.
constexpr double kWindowHalfWidth = 7.0;

using Taps = std::array<std::array<double, kTaps>, kPhases>;

Taps make_taps() {
  Taps taps{};
  for (int p = 1; p <= kPhases; ++p) {
    for (std::size_t k = 0; k < kTaps; ++k) {
      const double t = (static_cast<double>(k) - static_cast<double>(kInterpolationBefore)) - p / 4.0;
      const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
      taps[p - 1][k] = sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * t / kWindowHalfWidth));
    }
  }
  return taps;
}

const Taps& taps() {
  static const Taps t = make_taps();
  return t;
}

}  // namespace

double peak_between(Channel channel, std::size_t i) {
  if (i < kInterpolationBefore || i + kInterpolationAfter + 1 > channel.size()) return 0;
  const float* x = channel.data() + (i - kInterpolationBefore);
  double peak = 0;
  for (const auto& phase : taps()) {
    double sum = 0;
    for (std::size_t k = 0; k < kTaps; ++k) sum += phase[k] * x[k];
    peak = std::max(peak, std::abs(sum));
  }
  return peak;
}

double true_peak(Channels channels) {
  float sample_peak = 0;
  for (const Channel& channel : channels)
    for (const float x : channel) sample_peak = std::max(sample_peak, std::abs(x));
  if (sample_peak == 0) return 0;
  double peak = sample_peak;
  const float loud = sample_peak / 2;
  for (const Channel& channel : channels) {
    for (std::size_t i = 0; i + 1 < channel.size(); ++i)
      if (std::abs(channel[i]) >= loud || std::abs(channel[i + 1]) >= loud)
        peak = std::max(peak, peak_between(channel, i));
  }
  return peak;
}

}  // namespace wavelorn::dsp
