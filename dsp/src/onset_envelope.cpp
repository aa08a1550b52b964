#include "wavelorn/dsp/onset_envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wavelorn::dsp {
namespace {

// Frames per second the envelope aims for: 5 ms resolves beat positions well enough for the
// phase search and keeps the autocorrelation affordable.
constexpr double kFramesPerSecond = 200.0;
// Shortest frame in samples, so that very low sample rates still average over a few samples.
constexpr std::size_t kMinHop = 64;
// Split point between the kick drum's band and everything above it.
constexpr double kLowBandHz = 150.0;
// Scales frame energy before the logarithm: quiet passages still register rises, loud ones
// are compressed so that one hit does not dwarf the rest.
constexpr double kEnergyScale = 1000.0;
// The low band's rises count more: the kick usually carries the beat.
constexpr double kLowBandWeight = 1.5;
// Half-width of the moving mean that is subtracted, in seconds: longer than a beat's attack,
// shorter than a phrase, so crescendos do not read as onsets.
constexpr double kTrendSeconds = 0.4;

}  // namespace

std::size_t envelope_hop(double sample_rate) {
  return std::max(kMinHop, static_cast<std::size_t>(std::round(sample_rate / kFramesPerSecond)));
}

std::vector<float> onset_envelope(std::span<const float> mono, double sample_rate, std::size_t hop) {
  const std::size_t frames = hop ? mono.size() / hop : 0;
  std::vector<float> raw(frames);
  const double a = std::exp(-2.0 * std::numbers::pi * kLowBandHz / sample_rate);
  double lp = 0.0, previous_low = 0.0, previous_high = 0.0;
  for (std::size_t f = 0; f < frames; ++f) {
    double e_low = 0.0, e_high = 0.0;
    for (const float x : mono.subspan(f * hop, hop)) {
      lp = lp * a + x * (1.0 - a);
      const double high = x - lp;
      e_low += lp * lp;
      e_high += high * high;
    }
    const double low = std::log(1.0 + kEnergyScale * e_low / static_cast<double>(hop));
    const double high = std::log(1.0 + kEnergyScale * e_high / static_cast<double>(hop));
    raw[f] =
        static_cast<float>(kLowBandWeight * std::max(0.0, low - previous_low) + std::max(0.0, high - previous_high));
    previous_low = low;
    previous_high = high;
  }

  const double fps = sample_rate / static_cast<double>(hop);
  const auto w = static_cast<std::ptrdiff_t>(std::round(fps * kTrendSeconds));
  const auto n = static_cast<std::ptrdiff_t>(frames);
  std::vector<float> envelope(frames);
  // Each window is summed afresh: a running sum would carry rounding from loud passages into
  // the silence after them.
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, i - w);
    const std::ptrdiff_t to = std::min(n - 1, i + w);
    double sum = 0.0;
    for (std::ptrdiff_t k = from; k <= to; ++k) sum += raw[k];
    const double mean = sum / static_cast<double>(to - from + 1);
    envelope[i] = static_cast<float>(std::max(0.0, raw[i] - mean));
  }
  return envelope;
}

}  // namespace wavelorn::dsp
