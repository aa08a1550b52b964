#include "wavelorn/dsp/loudness.h"

#include <array>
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

// The two K-weighting stages on one channel, in double precision one after the other without
// rounding between them.
class KWeighting {
 public:
  KWeighting() = default;
  KWeighting(const Biquad& shelf, const Biquad& high_pass) : shelf_(shelf), high_pass_(high_pass) {}

  double next(double x0) {
    const double u0 = shelf_.b0 * x0 + shelf_.b1 * x1_ + shelf_.b2 * x2_ - shelf_.a1 * u1_ - shelf_.a2 * u2_;
    const double y0 = u0 - 2.0 * u1_ + u2_ - high_pass_.a1 * y1_ - high_pass_.a2 * y2_;
    x2_ = x1_;
    x1_ = x0;
    u2_ = u1_;
    u1_ = u0;
    y2_ = y1_;
    y1_ = y0;
    return y0;
  }

 private:
  Biquad shelf_{}, high_pass_{};
  double x1_ = 0, x2_ = 0, u1_ = 0, u2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds each segment's sum of squares of N K-weighted channels to `segments`, channel after
// channel. Filtering two channels in one loop lets the processor overlap their independent
// recursions.
template <std::size_t N>
void add_segment_energy(const Channel* channels, const Biquad& shelf, const Biquad& high_pass, std::size_t hop,
                        std::vector<double>& segments) {
  std::array<KWeighting, N> filters;
  filters.fill(KWeighting(shelf, high_pass));
  for (std::size_t s = 0, i = 0; s < segments.size(); ++s) {
    std::array<double, N> energy{};
    for (const std::size_t end = i + hop; i < end; ++i) {
      for (std::size_t c = 0; c < N; ++c) {
        const double y = filters[c].next(channels[c][i]);
        energy[c] += y * y;
      }
    }
    for (std::size_t c = 0; c < N; ++c) segments[s] += energy[c];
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
  std::size_t c = 0;
  for (; c + 1 < channels.size(); c += 2) add_segment_energy<2>(&channels[c], shelf, high_pass, hop, segments);
  if (c < channels.size()) add_segment_energy<1>(&channels[c], shelf, high_pass, hop, segments);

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
