/*
 * Compares the forward transform with a direct sum over all inputs for each bin, using complex
 * input so that mistakes mixing the real and imaginary parts show.
 */
#include "wavelorn/dsp/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace wavelorn::dsp {
namespace {

class FftSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FftSize, MatchesTheDirectSumOfTheDefinition) {
  const std::size_t n = GetParam();
  std::vector<double> re(n), im(n);
  for (std::size_t i = 0; i < n; ++i) {
    re[i] = std::sin(0.37 * i * i + 1.0);
    im[i] = std::cos(1.3 * i) * 0.5;
  }
  std::vector<double> want_re(n), want_im(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t t = 0; t < n; ++t) {
      // Reducing k * t modulo n in integers keeps the angle within one turn, where sine and cosine
      // lose less precision: for n = 8, k = 3, t = 5, 15 becomes 7.
      const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / n;
      want_re[k] += re[t] * std::cos(angle) - im[t] * std::sin(angle);
      want_im[k] += re[t] * std::sin(angle) + im[t] * std::cos(angle);
    }
  }
  // Overwrites re and im, so the direct sums must be finished first.
  Fft(n).forward(re, im);
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_NEAR(re[k], want_re[k], 1e-9 * n) << "bin " << k;
    EXPECT_NEAR(im[k], want_im[k], 1e-9 * n) << "bin " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftSize, ::testing::Values(1, 2, 4, 8, 64, 1024));

}  // namespace
}  // namespace wavelorn::dsp
