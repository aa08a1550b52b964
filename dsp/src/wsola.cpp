#include "wavelorn/dsp/wsola.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dot_product.h"
#include "wavelorn/dsp/mix_mono.h"

namespace wavelorn::dsp {
namespace {

// Rates this close to 1 are inaudible as a speed change: the input is returned as it is.
constexpr double kIdentityTolerance = 1e-4;
// Frame length: the shortest power of two covering 40 ms, long enough to hold a low note's
// period, short enough that drum hits are not smeared or doubled.
constexpr double kFrameSeconds = 0.04;
// Frames shorter than this cannot overlap and search (sample rates below about 100 Hz); longer
// ones only come from nonsensical sample rates.
constexpr std::size_t kMinFrame = 4;
constexpr std::size_t kMaxFrame = std::size_t{1} << 20;
// Longest output made, in samples per channel: beyond this a rate is a mistake, not a stretch.
constexpr double kMaxOutput = 2147483647.0;
// The coarse search visits every 4th position comparing every 8th sample; the fine search
// every position within ±4 of the coarse winner comparing every 2nd sample. Together a small
// fraction of a full correlation, and still sample-accurate.
constexpr std::ptrdiff_t kCoarseStep = 4;
constexpr std::size_t kCoarseStride = 8;
constexpr std::ptrdiff_t kFineStep = 1;
constexpr std::size_t kFineStride = 2;
static_assert(kCoarseStride % kCoarseStep == 0 && kFineStride % kFineStep == 0,
              "candidates of one residue class must share their stride");
// Keeps the similarity finite on silence.
constexpr double kEnergyFloor = 1e-9;
// Output samples whose window weights sum to less than this (the fade-in of the first frame)
// are left undivided rather than blown up.
constexpr float kMinWeight = 1e-3f;

// The frame length for a sample rate, or 0 when the rate gives no usable frame.
std::size_t frame_length(double sample_rate) {
  if (!(sample_rate * kFrameSeconds <= static_cast<double>(kMaxFrame))) return 0;
  std::size_t n = 1;
  while (static_cast<double>(n) < sample_rate * kFrameSeconds) n *= 2;
  return n >= kMinFrame ? n : 0;
}

bool usable(std::size_t input_length, double rate, double sample_rate) {
  return std::isfinite(rate) && rate > 0 && static_cast<double>(input_length) / rate <= kMaxOutput &&
         frame_length(sample_rate) > 0;
}

// Finds, among positions lo, lo + step, … ≤ hi, the one whose stretch of the mono mix is most
// like the target's, comparing every stride-th sample of `overlap`. The samples of each
// candidate are first gathered, widened to double, into one contiguous run per residue class:
// the sums then run over contiguous memory (SIMD), and every sample is gathered and widened
// once however many candidates compare it.
class SimilaritySearch {
 public:
  SimilaritySearch(std::span<const float> mono, std::size_t overlap) : mono_(mono), overlap_(overlap) {}

  std::ptrdiff_t best(std::ptrdiff_t lo, std::ptrdiff_t hi, std::ptrdiff_t step, std::size_t stride,
                      std::ptrdiff_t target) {
    const std::size_t count = (overlap_ + stride - 1) / stride;  // compared samples
    const auto classes = static_cast<std::ptrdiff_t>(stride) / step;
    const std::ptrdiff_t candidates = (hi - lo) / step + 1;
    runs_.resize(static_cast<std::size_t>(classes));
    gather(target_, target, stride, count);
    for (std::ptrdiff_t r = 0; r < std::min(classes, candidates); ++r) {
      const std::ptrdiff_t members = (candidates - r + classes - 1) / classes;
      gather(runs_[r], lo + r * step, stride, static_cast<std::size_t>(members - 1) + count);
    }
    std::ptrdiff_t best = lo;
    double best_score = -std::numeric_limits<double>::infinity();
    for (std::ptrdiff_t q = 0; q < candidates; ++q) {
      const double* x = runs_[q % classes].data() + q / classes;
      const DotAndEnergy sums = dot_and_energy(x, target_.data(), count);
      const double score = sums.dot / std::sqrt(sums.energy + kEnergyFloor);
      if (score > best_score) best = lo + q * step, best_score = score;
    }
    return best;
  }

 private:
  void gather(std::vector<double>& out, std::ptrdiff_t from, std::size_t stride, std::size_t count) const {
    out.resize(count);
    const float* p = mono_.data() + from;
    for (std::size_t i = 0; i < count; ++i) out[i] = p[i * stride];
  }

  std::span<const float> mono_;
  std::size_t overlap_;
  std::vector<double> target_;
  std::vector<std::vector<double>> runs_;  // one per residue class of the candidates
};

}  // namespace

std::size_t wsola_output_length(std::size_t input_length, double rate, double sample_rate) {
  if (!usable(input_length, rate, sample_rate)) return 0;
  if (std::abs(rate - 1.0) < kIdentityTolerance) return input_length;
  return static_cast<std::size_t>(std::floor(static_cast<double>(input_length) / rate));
}

std::vector<std::vector<float>> wsola_stretch(Channels channels, double rate, double sample_rate) {
  const std::size_t length = wsola_output_length(frame_count(channels), rate, sample_rate);
  std::vector<std::vector<float>> out(channels.size(), std::vector<float>(length));
  const std::vector<std::span<float>> views(out.begin(), out.end());
  wsola_stretch_into(channels, rate, sample_rate, views);
  return out;
}

void wsola_stretch_into(Channels channels, double rate, double sample_rate, std::span<const std::span<float>> out) {
  const std::size_t in_len = frame_count(channels);
  const std::size_t out_len = wsola_output_length(in_len, rate, sample_rate);
  if (out_len == 0) return;
  if (std::abs(rate - 1.0) < kIdentityTolerance) {
    for (std::size_t c = 0; c < channels.size(); ++c) std::copy_n(channels[c].begin(), in_len, out[c].begin());
    return;
  }

  const std::size_t n = frame_length(sample_rate);
  const std::size_t hs = n / 2;                            // output hop
  const std::size_t overlap = n / 2;                       // samples compared
  const auto radius = static_cast<std::ptrdiff_t>(n / 4);  // search radius
  const double ha = static_cast<double>(hs) * rate;        // input hop, fractional
  const auto in_end = static_cast<std::ptrdiff_t>(in_len);
  const auto last_start = in_end - static_cast<std::ptrdiff_t>(n);  // last full frame

  std::vector<float> window(n);
  for (std::size_t i = 0; i < n; ++i)
    window[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
  for (std::size_t c = 0; c < channels.size(); ++c) std::fill_n(out[c].begin(), out_len, 0.0f);
  const std::vector<float> mono = mix_mono(channels);
  SimilaritySearch search(mono, overlap);

  std::ptrdiff_t previous = 0;
  for (std::size_t j = 0; j * hs < out_len; ++j) {
    std::ptrdiff_t position = 0;
    if (j > 0) {
      const auto nominal = static_cast<std::ptrdiff_t>(std::round(static_cast<double>(j) * ha));
      const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, nominal - radius);
      const std::ptrdiff_t hi = std::min(last_start, nominal + radius);
      if (hi < lo) {
        position = std::max<std::ptrdiff_t>(0, std::min(nominal, last_start));
      } else {
        // The frame that would continue the previous one seamlessly.
        const std::ptrdiff_t target = previous + static_cast<std::ptrdiff_t>(hs);
        const std::ptrdiff_t coarse = search.best(lo, hi, kCoarseStep, kCoarseStride, target);
        position = search.best(std::max(lo, coarse - kCoarseStep), std::min(hi, coarse + kCoarseStep), kFineStep,
                               kFineStride, target);
      }
    }
    const std::size_t at = j * hs;
    // As many samples as the input has left, and no further than the output reaches.
    const std::size_t take = std::min({n, in_len - static_cast<std::size_t>(position), out_len - at});
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const float* x = channels[c].data() + position;
      float* y = out[c].data() + at;
      for (std::size_t i = 0; i < take; ++i) y[i] = static_cast<float>(y[i] + static_cast<double>(x[i]) * window[i]);
    }
    previous = position;
  }

  // The windows' weight sum at every output sample. Frames sit hs apart, so the first half
  // frame has one window and every later sample exactly two, the earlier one added first: one
  // period of hs sums holds them all. Sums too small to divide by become 1, which leaves the
  // sample as it is.
  const auto divisor = [](float weight) { return weight > kMinWeight ? weight : 1.0f; };
  std::vector<float> first(hs), overlapped(hs);
  for (std::size_t i = 0; i < hs; ++i) {
    first[i] = divisor(0.0f + window[i]);
    overlapped[i] = divisor(0.0f + window[i + hs] + window[i]);
  }
  for (const std::span<float> channel : out.first(channels.size())) {
    for (std::size_t at = 0; at < out_len; at += hs) {
      const float* weight = at == 0 ? first.data() : overlapped.data();
      float* y = channel.data() + at;
      // A float quotient rounded once equals the double quotient rounded to float.
      for (std::size_t i = 0; i < std::min(hs, out_len - at); ++i) y[i] /= weight[i];
    }
  }
}

}  // namespace wavelorn::dsp
