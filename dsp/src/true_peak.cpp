#include "wavelorn/dsp/true_peak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace wavelorn::dsp {
namespace {

constexpr std::size_t kTaps = kInterpolationBefore + 1 + kInterpolationAfter;
constexpr std::size_t kPhases = 3;  // the points at 1/4, 2/4 and 3/4 between two samples
// The sinc is windowed by a raised cosine reaching 0 at ±7 samples, just past the outer taps.
constexpr double kWindowHalfWidth = 7.0;
// Positions interpolated together: their sums are independent, so they fill the SIMD lanes and
// the pipeline while each one still adds its twelve products in the same order.
constexpr std::size_t kBlock = 64;

using Taps = std::array<std::array<double, kTaps>, kPhases>;

Taps make_taps() {
  Taps taps{};
  for (std::size_t p = 0; p < kPhases; ++p) {
    for (std::size_t k = 0; k < kTaps; ++k) {
      const double t =
          (static_cast<double>(k) - static_cast<double>(kInterpolationBefore)) - static_cast<double>(p + 1) / 4.0;
      const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
      taps[p][k] = sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * t / kWindowHalfWidth));
    }
  }
  return taps;
}

const Taps& taps() {
  static const Taps t = make_taps();
  return t;
}

// The peaks between samples for n ≤ kBlock positions whose taps start at x: position j reads
// x[j … j + 11].
void block_peaks(const float* x, std::size_t n, double* out) {
  const Taps& h = taps();
  double sums[kPhases][kBlock] = {};
  double wide[kBlock];
  for (std::size_t k = 0; k < kTaps; ++k) {
    for (std::size_t j = 0; j < n; ++j) wide[j] = x[j + k];
    for (std::size_t p = 0; p < kPhases; ++p) {
      const double tap = h[p][k];
      for (std::size_t j = 0; j < n; ++j) sums[p][j] += tap * wide[j];
    }
  }
  for (std::size_t j = 0; j < n; ++j)
    out[j] = std::max({std::abs(sums[0][j]), std::abs(sums[1][j]), std::abs(sums[2][j])});
}

}  // namespace

void peaks_between(Channel channel, std::size_t from, std::span<double> out) {
  std::fill(out.begin(), out.end(), 0.0);
  if (channel.size() < kTaps) return;
  // Positions whose taps lie inside: kInterpolationBefore … size − kInterpolationAfter − 1.
  const std::size_t first = std::max(from, kInterpolationBefore);
  const std::size_t end = std::min(from + out.size(), channel.size() - kInterpolationAfter);
  for (std::size_t i = first; i < end; i += kBlock)
    block_peaks(channel.data() + (i - kInterpolationBefore), std::min(kBlock, end - i), out.data() + (i - from));
}

double peak_between(Channel channel, std::size_t i) {
  double peak = 0;
  peaks_between(channel, i, {&peak, 1});
  return peak;
}

double true_peak(Channels channels) {
  float sample_peak = 0;
  for (const Channel& channel : channels)
    for (const float x : channel) sample_peak = std::max(sample_peak, std::abs(x));
  if (sample_peak == 0) return 0;
  double peak = sample_peak;
  const float loud = sample_peak / 2;
  double between[kBlock];
  for (const Channel& channel : channels) {
    const std::size_t positions = channel.empty() ? 0 : channel.size() - 1;
    for (std::size_t from = 0; from < positions; from += kBlock) {
      const std::size_t n = std::min(kBlock, positions - from);
      // Position i counts when sample i or i + 1 is loud.
      const auto is_loud = [&](std::size_t i) { return std::abs(channel[i]) >= loud; };
      bool any = false;
      for (std::size_t i = from; i <= from + n && !any; ++i) any = is_loud(i);
      if (!any) continue;
      peaks_between(channel, from, {between, n});
      for (std::size_t j = 0; j < n; ++j)
        if (is_loud(from + j) || is_loud(from + j + 1)) peak = std::max(peak, between[j]);
    }
  }
  return peak;
}

}  // namespace wavelorn::dsp
