/*
 * Checks biquad coefficients by the gain they give at chosen frequencies, then the filter loop by
 * its output samples. The gain cases run no audio: they evaluate the transfer function straight
 * from the coefficients, so they test the coefficient formulas apart from the loop.
 */
#include "wavelorn/dsp/biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "signals.h"

namespace wavelorn::dsp {
namespace {

// The filter's gain in dB at `hz`, from its transfer function on the unit circle.
double response_db(const Biquad& c, double hz, double sr) {
  // A delay of one sample at this frequency; its square below is a delay of two. At a quarter of
  // the sample rate z1 is −i and z1 * z1 is −1. The leading 1 in the denominator requires
  // coefficients already divided by a0.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / sr);
  const auto h = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
  return 20.0 * std::log10(std::abs(h));
}

struct ResponseCase {
  std::string name;
  BiquadType type;
  double f0, db, q;
  double at_hz, expected_db;
};

class BiquadResponse : public testing::TestWithParam<ResponseCase> {};

TEST_P(BiquadResponse, HasTheCookbookShape) {
  const ResponseCase& c = GetParam();
  EXPECT_NEAR(response_db(biquad_coefs(c.type, c.f0, 44100, c.db, c.q), c.at_hz, 44100), c.expected_db, 0.02);
}

// At its corner the high-pass gain equals q: 20 log10(0.707) = −3.01 dB. An octave below, it is
// 1/√(1 + 2⁴) = 0.243, or −12.3 dB. A shelf reaches half its decibels at the corner, hence 0.75 of
// 1.5.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BiquadResponse,
    testing::Values(ResponseCase{"HighPassPassesTheMids", BiquadType::hp, 25, 0, 0.707, 1000, 0},
                    ResponseCase{"HighPassIsDown3DbAtItsCorner", BiquadType::hp, 25, 0, 0.707, 25, -3.01},
                    ResponseCase{"HighPassCutsAnOctaveBelow", BiquadType::hp, 25, 0, 0.707, 12.5, -12.3},
                    ResponseCase{"PeakHasItsGainAtItsCentre", BiquadType::peak, 3000, -0.8, 0.8, 3000, -0.8},
                    ResponseCase{"PeakLeavesTheRest", BiquadType::peak, 3000, -0.8, 0.8, 20, 0},
                    ResponseCase{"LowShelfLiftsTheLows", BiquadType::lowshelf, 120, 1.5, 0.707, 10, 1.5},
                    ResponseCase{"LowShelfIsHalfwayAtItsCorner", BiquadType::lowshelf, 120, 1.5, 0.707, 120, 0.75},
                    ResponseCase{"LowShelfLeavesTheHighs", BiquadType::lowshelf, 120, 1.5, 0.707, 10000, 0},
                    ResponseCase{"HighShelfLiftsTheHighs", BiquadType::highshelf, 10000, 2, 0.707, 22000, 2},
                    ResponseCase{"HighShelfLeavesTheLows", BiquadType::highshelf, 10000, 2, 0.707, 100, 0}),
    [](const auto& tested) { return tested.param.name; });

TEST(BiquadRun, StartsFromRestAndMayFilterInPlace) {
  const Biquad c = biquad_coefs(BiquadType::peak, 1000, 44100, 6, 1);
  std::vector<float> impulse(8, 0.0f);
  impulse[0] = 1.0f;
  std::vector<float> out(impulse.size());
  biquad_run(impulse, c, out);
  // y0 = b0, y1 = b1 − a1 b0: nothing but the impulse before it.
  EXPECT_FLOAT_EQ(out[0], static_cast<float>(c.b0));
  EXPECT_FLOAT_EQ(out[1], static_cast<float>(c.b1 - c.a1 * c.b0));

  std::vector<float> song = signals::chords(0, false, 1, 44100);
  std::vector<float> copy(song.size());
  biquad_run(song, c, copy);
  // Must come after the run into copy, since it overwrites its own input. Exact equality also
  // shows that no state is carried over from the earlier run.
  biquad_run(song, c, song);
  EXPECT_EQ(song, copy);
}

}  // namespace
}  // namespace wavelorn::dsp
