#include "wavelorn/dsp/glue_compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signals.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

constexpr double kSr = 44100;

// The level in dB that the compressor's detector reads from a sine of this amplitude (its mean
// square, A²/2).
double detector_db(double amplitude) { return 10.0 * std::log10(amplitude * amplitude / 2); }

struct SteadyCase {
  double over_db;  // the tone's level above the threshold
  double ratio;
  double expected_db;  // the reduction the static curve gives
};

class GlueOnASteadyTone : public testing::TestWithParam<SteadyCase> {};

TEST_P(GlueOnASteadyTone, SettlesOnTheSoftKneeCurve) {
  const SteadyCase& c = GetParam();
  Samples left = sine(200, 3, kSr, 0.5), right = left;
  const Samples original = left;
  std::vector<std::span<float>> channels{left, right};
  const double threshold = detector_db(0.5) - c.over_db;
  const double mean = glue_compress(channels, kSr, threshold, c.ratio, 0.03, 0.25);
  // Peak gain over the last period, once settled.
  double in = 0, out = 0;
  for (std::size_t i = left.size() - 220; i < left.size(); ++i) {
    in = std::max(in, static_cast<double>(std::abs(original[i])));
    out = std::max(out, static_cast<double>(std::abs(left[i])));
  }
  EXPECT_NEAR(20.0 * std::log10(out / in), -c.expected_db, 0.1);
  EXPECT_EQ(left, right);
  EXPECT_NEAR(mean, c.expected_db, 0.15);  // the mean over the loud samples, the attack included
}

INSTANTIATE_TEST_SUITE_P(Curve, GlueOnASteadyTone,
                         testing::Values(SteadyCase{10, 2, 5.0},  // above the knee: (1 − 1/2) × 10
                                         SteadyCase{10, 3, 6.667},
                                         SteadyCase{0, 2, 0.375},  // at the threshold: ½ × 3² / 12
                                         SteadyCase{-2, 2, 0.042}));

TEST(Glue, LeavesQuietMusicAloneAndReportsNoReduction) {
  Samples left = sine(200, 2, kSr, 0.05), right = left;
  const Samples original = left;
  std::vector<std::span<float>> channels{left, right};
  EXPECT_EQ(glue_compress(channels, kSr, detector_db(0.05) + 20, 2, 0.03, 0.25), 0.0);
  EXPECT_EQ(left, original);
}

TEST(Glue, ClampsDownFasterThanItLetsGo) {
  // A loud second after a quiet one, then quiet again: the reduction arrives within the attack
  // time and leaves over the longer release.
  Samples left = sine(200, 3, kSr, 0.05);
  for (std::size_t i = 44100; i < 88200; ++i) left[i] *= 20;
  Samples right = left;
  const Samples original = left;
  std::vector<std::span<float>> channels{left, right};
  glue_compress(channels, kSr, detector_db(1.0) - 6, 2, 0.03, 0.25);
  const auto gain_db = [&](double t) {
    const auto i = static_cast<std::size_t>(t * kSr);
    double in = 0, out = 0;
    for (std::size_t k = i; k < i + 220; ++k) {
      in = std::max(in, static_cast<double>(std::abs(original[k])));
      out = std::max(out, static_cast<double>(std::abs(left[k])));
    }
    return 20.0 * std::log10(out / in);
  };
  EXPECT_NEAR(gain_db(1.9), -3.0, 0.1);  // settled: 6 dB over at ratio 2
  EXPECT_LT(gain_db(1.1), -2.5);         // 100 ms in: most of the way down
  EXPECT_LT(gain_db(2.1), -1.0);         // 100 ms after: still letting go
  EXPECT_GT(gain_db(2.9), -0.2);
}

}  // namespace
}  // namespace wavelorn::dsp
