#include "wavelorn/dsp/glue_compressor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wavelorn::dsp {
namespace {

// The knee in dB: the ratio fades in over 3 dB either side of the threshold, so the compression
// has no audible onset.
constexpr double kKneeDb = 6.0;
// The detector follows the mean square over about 10 ms: slow enough to hear loudness rather
// than single waveform peaks, fast enough for a kick drum.
constexpr double kDetectorSeconds = 0.01;
// Keeps the level finite in silence.
constexpr double kSilenceFloor = 1e-12;
// The reported reduction averages the samples this close below the threshold and above: the
// loud parts, where the compressor is working or about to.
constexpr double kReportRangeDb = 10.0;

// 10 / ln 10: dB of power per neper.
constexpr double kDbPerNeper = 10.0 / std::numbers::ln10;

double coefficient(double seconds, double sample_rate) { return 1.0 - std::exp(-1.0 / (seconds * sample_rate)); }

// Reduction in dB (≤ 0) that the static curve asks for at `over` dB above the threshold.
double wanted_reduction(double over, double ratio) {
  const double slope = 1.0 / ratio - 1.0;
  if (2.0 * over > kKneeDb) return slope * over;
  if (2.0 * over > -kKneeDb) return slope * (over + kKneeDb / 2) * (over + kKneeDb / 2) / (2.0 * kKneeDb);
  return 0;
}

}  // namespace

double glue_compress(WritableChannels channels, double sample_rate, double threshold, double ratio, double attack,
                     double release) {
  if (!(sample_rate > 0) || !std::isfinite(sample_rate) || !(ratio >= 1) || !(attack > 0) || !(release > 0)) return 0;
  const std::size_t frames = frame_count(channels);
  const double detector = coefficient(kDetectorSeconds, sample_rate);
  const double attack_coef = coefficient(attack, sample_rate);
  const double release_coef = coefficient(release, sample_rate);
  double ms = 0;
  double reduction = 0;
  double reported = 0;
  std::size_t counted = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    double p = 0;
    for (const std::span<float>& channel : channels) p = std::max(p, static_cast<double>(channel[i]) * channel[i]);
    ms += (p - ms) * detector;
    // 10 log10(ms) and 10^(reduction / 20) through log and exp, the cheaper pair.
    const double level = kDbPerNeper * std::log(ms + kSilenceFloor);
    const double wanted = wanted_reduction(level - threshold, ratio);
    reduction += (wanted - reduction) * (wanted < reduction ? attack_coef : release_coef);
    const double gain = std::exp(reduction / (2.0 * kDbPerNeper));
    for (const std::span<float>& channel : channels) channel[i] = static_cast<float>(channel[i] * gain);
    if (level > threshold - kReportRangeDb) {
      reported -= reduction;
      ++counted;
    }
  }
  return counted ? reported / static_cast<double>(counted) : 0;
}

}  // namespace wavelorn::dsp
