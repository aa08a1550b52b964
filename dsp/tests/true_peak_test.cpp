/*
 * Measures signals whose true peak is known beforehand: a sine that peaks between samples, signals
 * whose largest sample is the peak, and silence. peak_between is also called on its own, to pin
 * down the positions where it has enough samples to interpolate.
 */
#include "wavelorn/dsp/true_peak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "signals.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

double db(double linear) { return 20.0 * std::log10(linear); }

TEST(TruePeak, FindsThePeakBetweenSamples) {
  // A sine at a quarter of the sample rate, 45° off: every sample sits at 0.707 of the peak,
  // which lies halfway between two samples.
  Samples quarter(4000);
  for (std::size_t i = 0; i < quarter.size(); ++i)
    quarter[i] =
        static_cast<float>(0.5 * std::sin(std::numbers::pi / 2 * static_cast<double>(i) + std::numbers::pi / 4));
  const Channel channels[] = {quarter};
  EXPECT_NEAR(db(true_peak(channels)), db(0.5), 0.05);
  EXPECT_NEAR(db(peak_between(quarter, 100)), db(0.5), 0.05);
}

TEST(TruePeak, IsTheSamplePeakWhereNothingOvershootsAndZeroForSilence) {
  const Samples low = sine(100, 1, 44100, 0.25);
  Samples impulse = silence(1, 44100);
  impulse[5000] = -0.8f;
  const Samples nothing = silence(1, 44100);
  const Channel both[] = {low, impulse};
  EXPECT_EQ(true_peak(both), 0.8f);
  const Channel slow[] = {low};
  EXPECT_NEAR(db(true_peak(slow)), db(0.25), 0.001);
  const Channel silent[] = {nothing};
  EXPECT_EQ(true_peak(silent), 0.0);
  EXPECT_EQ(true_peak({}), 0.0);
}

// With 12 samples only position 5 has a full window, from 5 − 5 = 0 to 5 + 6 = 11. Position 4
// would need sample −1 and position 6 sample 12, so both give 0.
TEST(TruePeak, InterpolatesOnlyWhereAllTwelveTapsAreInside) {
  const Samples loud(12, 0.9f);
  EXPECT_EQ(peak_between(loud, 4), 0.0);
  EXPECT_GT(peak_between(loud, 5), 0.0);  // samples 0 … 11
  EXPECT_EQ(peak_between(loud, 6), 0.0);
}

}  // namespace
}  // namespace wavelorn::dsp
