#include "wavelorn/dsp/key.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "wavelorn/dsp/fft.h"
#include "wavelorn/dsp/mix_mono.h"

namespace wavelorn::dsp {
namespace {

// Rate the mono mix is decimated to: enough for the 2 kHz top of the chroma range, and a
// quarter of the work at 44.1 kHz.
constexpr double kAnalysisRate = 11025.0;
// Two minutes from the middle of the song carry the key; intros and outros often do not.
constexpr double kWindowSeconds = 120.0;
// 8192 samples at 11 kHz resolve about 1.3 Hz per bin: semitones apart even at 55 Hz.
constexpr std::size_t kFrame = 8192;
constexpr std::size_t kHop = kFrame / 2;
// The chroma range: from A1 up to where harmonics start to outweigh the notes.
constexpr double kLowestHz = 55.0;
constexpr double kHighestHz = 2000.0;
constexpr double kTuningHz = 440.0;  // A4, MIDI note 69

// Krumhansl–Schmuckler profiles, index 0 = the tonic.
constexpr std::array<double, 12> kMajorProfile = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                                  2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr std::array<double, 12> kMinorProfile = {6.33, 2.68, 3.52, 5.38, 2.6,  3.53,
                                                  2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// Averages of every whole run of `factor` samples.
std::vector<float> decimate(std::span<const float> mono, std::size_t factor) {
  std::vector<float> out(mono.size() / factor);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double sum = 0.0;
    for (std::size_t k = 0; k < factor; ++k) sum += mono[i * factor + k];
    out[i] = static_cast<float>(sum / static_cast<double>(factor));
  }
  return out;
}

// Pearson correlation of the chroma with the profile rotated to `tonic`.
double correlation(const std::array<double, 12>& chroma, const std::array<double, 12>& profile, int tonic) {
  double chroma_mean = 0.0, profile_mean = 0.0;
  for (int i = 0; i < 12; ++i) chroma_mean += chroma[i], profile_mean += profile[i];
  chroma_mean /= 12.0;
  profile_mean /= 12.0;
  double numerator = 0.0, chroma_sq = 0.0, profile_sq = 0.0;
  for (int i = 0; i < 12; ++i) {
    const double c = chroma[i] - chroma_mean;
    const double p = profile[(i - tonic + 12) % 12] - profile_mean;
    numerator += c * p;
    chroma_sq += c * c;
    profile_sq += p * p;
  }
  const double product = chroma_sq * profile_sq;
  return numerator / (product == 0.0 ? 1.0 : std::sqrt(product));
}

}  // namespace

std::optional<KeyEstimate> detect_key(Channels channels, double sample_rate) {
  if (!(sample_rate > 0) || !std::isfinite(sample_rate)) return std::nullopt;
  const auto factor = static_cast<std::size_t>(std::max(1.0, std::floor(sample_rate / kAnalysisRate)));
  const double rate = sample_rate / static_cast<double>(factor);
  const std::vector<float> signal = decimate(mix_mono(channels), factor);

  const std::size_t span = std::min(signal.size(), static_cast<std::size_t>(std::round(rate * kWindowSeconds)));
  const std::size_t start = (signal.size() - span) / 2;
  if (span < kFrame) return std::nullopt;

  std::vector<float> window(kFrame);
  for (std::size_t i = 0; i < kFrame; ++i)
    window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFrame));

  const double frame = static_cast<double>(kFrame);
  const auto first_bin = static_cast<std::size_t>(std::ceil(kLowestHz * frame / rate));
  const auto last_bin = std::min(kFrame / 2 - 1, static_cast<std::size_t>(std::floor(kHighestHz * frame / rate)));
  std::vector<int> pitch_class(last_bin + 1);
  for (std::size_t k = first_bin; k <= last_bin; ++k) {
    const double note = std::round(69.0 + 12.0 * std::log2(static_cast<double>(k) * rate / frame / kTuningHz));
    pitch_class[k] = static_cast<int>(note) % 12;
  }

  const Fft fft(kFrame);
  std::vector<double> re(kFrame), im(kFrame);
  std::array<double, 12> chroma{};
  for (std::size_t at = start; at + kFrame <= start + span; at += kHop) {
    for (std::size_t i = 0; i < kFrame; ++i) re[i] = static_cast<double>(signal[at + i]) * window[i];
    std::fill(im.begin(), im.end(), 0.0);
    fft.forward(re, im);
    for (std::size_t k = first_bin; k <= last_bin; ++k)
      chroma[pitch_class[k]] += std::sqrt(std::sqrt(re[k] * re[k] + im[k] * im[k]));
  }

  KeyEstimate best{0, KeyMode::major};
  double best_score = -2.0;
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (const KeyMode mode : {KeyMode::major, KeyMode::minor}) {
      const double score = correlation(chroma, mode == KeyMode::major ? kMajorProfile : kMinorProfile, tonic);
      if (score > best_score) best = {tonic, mode}, best_score = score;
    }
  }
  return best;
}

}  // namespace wavelorn::dsp
