#include "wavelorn/dsp/loudness.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "wavelorn/dsp/biquad.h"

namespace wavelorn::dsp {
namespace {

// The analog prototypes of the K-weighting stages: at 48 kHz they give BS.1770's coefficient
// table, and any other sample rate gets the same curve rather than the 48 kHz numbers.
// Stage 1, the head's high shelf (+4 dB above about 1.7 kHz).
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfDb = 3.999843853973347;
constexpr double kShelfVbPower = 0.4996667741545416;
// Stage 2, the revised low-frequency B-curve: a high-pass near 38 Hz.
constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

// Segments of 100 ms; a gating block is four of them (400 ms, 75 % overlap).
constexpr double kSegmentSeconds = 0.1;
constexpr std::size_t kSegmentsPerBlock = 4;
// BS.1770's offset that puts a 997 Hz full-scale sine in one channel at −3.01 LUFS.
constexpr double kOffset = -0.691;
// EBU R128: blocks at or below −70 LUFS are silence, and a block more than 10 LU below the
// loudness of the rest does not count.
constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

Biquad shelf_stage(double sample_rate) {
  const double K = std::tan(std::numbers::pi * kShelfHz / sample_rate);
  const double Vh = std::pow(10.0, kShelfDb / 20.0);
  const double Vb = std::pow(Vh, kShelfVbPower);
  const double a0 = 1.0 + K / kShelfQ + K * K;
  return {(Vh + Vb * K / kShelfQ + K * K) / a0, 2.0 * (K * K - Vh) / a0, (Vh - Vb * K / kShelfQ + K * K) / a0,
          2.0 * (K * K - 1.0) / a0, (1.0 - K / kShelfQ + K * K) / a0};
}

Biquad high_pass_stage(double sample_rate) {
  const double K = std::tan(std::numbers::pi * kHighPassHz / sample_rate);
  const double a0 = 1.0 + K / kHighPassQ + K * K;
  return {1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / kHighPassQ + K * K) / a0};
}

double loudness(double mean_square) { return kOffset + 10.0 * std::log10(mean_square); }

// Adds each segment's sum of squares of the K-weighted channel to `segments`. Both stages run in
// double precision one after the other, without rounding between them.
void add_segment_energy(Channel channel, const Biquad& shelf, const Biquad& high_pass, std::size_t hop,
                        std::vector<double>& segments) {
  double x1 = 0, x2 = 0, u1 = 0, u2 = 0, y1 = 0, y2 = 0;
  std::size_t i = 0;
  for (double& segment : segments) {
    double energy = 0;
    for (const std::size_t end = i + hop; i < end; ++i) {
      const double x0 = channel[i];
      const double u0 = shelf.b0 * x0 + shelf.b1 * x1 + shelf.b2 * x2 - shelf.a1 * u1 - shelf.a2 * u2;
      const double y0 = u0 - 2.0 * u1 + u2 - high_pass.a1 * y1 - high_pass.a2 * y2;
      energy += y0 * y0;
      x2 = x1;
      x1 = x0;
      u2 = u1;
      u1 = u0;
      y2 = y1;
      y1 = y0;
    }
    segment += energy;
  }
}

}  // namespace

double measure_lufs(Channels channels, double sample_rate) {
  constexpr double kSilent = -std::numeric_limits<double>::infinity();
  if (!std::isfinite(sample_rate) || sample_rate <= 0) return kSilent;
  const auto hop = static_cast<std::size_t>(std::round(sample_rate * kSegmentSeconds));
  if (hop == 0) return kSilent;
  const std::size_t segment_count = frame_count(channels) / hop;
  if (segment_count < kSegmentsPerBlock) return kSilent;

  std::vector<double> segments(segment_count, 0.0);
  const Biquad shelf = shelf_stage(sample_rate);
  const Biquad high_pass = high_pass_stage(sample_rate);
  for (const Channel& channel : channels) add_segment_energy(channel, shelf, high_pass, hop, segments);

  // Mean square of every block, then the two gates.
  static_assert(kSegmentsPerBlock == 4, "a block adds four segments");
  const double block_samples = static_cast<double>(kSegmentsPerBlock * hop);
  std::vector<double> blocks;
  blocks.reserve(segment_count - kSegmentsPerBlock + 1);
  for (std::size_t b = 0; b + kSegmentsPerBlock <= segment_count; ++b) {
    const double z = (segments[b] + segments[b + 1] + segments[b + 2] + segments[b + 3]) / block_samples;
    if (loudness(z) > kAbsoluteGate) blocks.push_back(z);
  }
  if (blocks.empty()) return kSilent;
  double sum = 0;
  for (const double z : blocks) sum += z;
  const double threshold = loudness(sum / static_cast<double>(blocks.size())) + kRelativeGate;
  double kept_sum = 0;
  std::size_t kept = 0;
  for (const double z : blocks) {
    if (loudness(z) > threshold) {
      kept_sum += z;
      ++kept;
    }
  }
  return loudness(kept_sum / static_cast<double>(kept));
}

}  // namespace wavelorn::dsp
