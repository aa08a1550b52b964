#include "wavelorn/dsp/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "signals.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

double amplitude(double dbfs) { return std::pow(10.0, dbfs / 20.0); }

double lufs(const Samples& left, const Samples& right, double sr) {
  const Channel channels[] = {left, right};
  return measure_lufs(channels, sr);
}

// A 1 kHz sine in both channels, in sections of {seconds, peak dBFS}.
Samples sections(const std::vector<std::pair<double, double>>& parts, double sr) {
  Samples out;
  for (const auto& [seconds, dbfs] : parts) {
    const Samples part = sine(1000, seconds, sr, amplitude(dbfs));
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

struct Tech3341Case {
  std::string name;
  std::vector<std::pair<double, double>> sections;
  double expected;
};

class EbuTech3341 : public testing::TestWithParam<Tech3341Case> {};

// EBU Tech 3341's minimum requirements for integrated loudness: within 0.1 LU.
TEST_P(EbuTech3341, MeasuresTheIntegratedLoudnessWithinATenthOfALoudnessUnit) {
  const Samples tone = sections(GetParam().sections, 48000);
  EXPECT_NEAR(lufs(tone, tone, 48000), GetParam().expected, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases1To5, EbuTech3341,
    testing::Values(Tech3341Case{"Case1", {{20, -23}}, -23}, Tech3341Case{"Case2", {{20, -33}}, -33},
                    // The quiet sections fall under the relative gate …
                    Tech3341Case{"Case3", {{10, -36}, {60, -23}, {10, -36}}, -23},
                    // … and those at −72 dBFS under the absolute one.
                    Tech3341Case{"Case4", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, -23},
                    Tech3341Case{"Case5", {{20, -26}, {20.1, -20}, {20, -26}}, -23}),
    [](const auto& tested) { return tested.param.name; });

TEST(MeasureLufs, AFullScale997HzSineInOneChannelIsMinus3Point01) {
  const Samples tone = sine(997, 5, 48000, 1.0);
  const Samples quiet = silence(5, 48000);
  EXPECT_NEAR(lufs(tone, quiet, 48000), -3.01, 0.005);
}

TEST(MeasureLufs, KWeightsTheSameCurveAtEverySampleRate) {
  // A 1 kHz sine peaking at −20 dBFS in both channels for 3 s is −20.0 LUFS at 48 kHz, where the
  // filter is the standard's table, and at the other rates that the filter is computed for.
  for (const double sr : {44100.0, 48000.0, 96000.0}) {
    const Samples tone = sine(1000, 3, sr, amplitude(-20));
    EXPECT_NEAR(lufs(tone, tone, sr), -20.0, 0.05) << sr << " Hz";
  }
}

TEST(MeasureLufs, IsSilentUnder400MsOrBelowMinus70Lufs) {
  const double sr = 44100;
  const Samples block = sine(1000, 0.4, sr, 0.5);
  const Samples short_of_a_block(block.begin(), block.end() - 1);
  const Samples faint = sine(1000, 5, sr, amplitude(-75));
  const Samples nothing = silence(5, sr);
  EXPECT_TRUE(std::isfinite(lufs(block, block, sr)));
  EXPECT_EQ(lufs(short_of_a_block, short_of_a_block, sr), -INFINITY);
  EXPECT_EQ(lufs(faint, faint, sr), -INFINITY);
  EXPECT_EQ(lufs(nothing, nothing, sr), -INFINITY);
  EXPECT_EQ(lufs(block, block, 0), -INFINITY);
  EXPECT_EQ(lufs(block, block, NAN), -INFINITY);
}

}  // namespace
}  // namespace wavelorn::dsp
