#include "wavelorn/dsp/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "signals.h"
#include "wavelorn/dsp/true_peak.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

constexpr double kSr = 44100;
const double kCeiling = std::pow(10.0, -1.2 / 20.0);

using Stereo = std::vector<Samples>;

double limit(Stereo& channels, double ceiling = kCeiling) {
  std::vector<std::span<float>> views(channels.begin(), channels.end());
  return limit_to(views, kSr, ceiling);
}

// The loudest sample or 4× interpolated point anywhere, every point checked.
double loudest_point(const Stereo& channels) {
  double peak = 0;
  for (const Samples& x : channels)
    for (std::size_t i = 0; i < x.size(); ++i)
      peak = std::max({peak, static_cast<double>(std::abs(x[i])), peak_between(x, i)});
  return peak;
}

// Half a second of f(t, channel), loud from its very first sample.
Stereo make(const std::function<double(double, int)>& f) {
  Stereo out(2, Samples(static_cast<std::size_t>(kSr / 2)));
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < out[c].size(); ++i) out[c][i] = static_cast<float>(f(static_cast<double>(i) / kSr, c));
  return out;
}

double noise(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
}

// The sign of the interpolator's tap for sample i − 5 … i + 6 (here 0 … 11) of the point halfway
// between samples 5 and 6.
double peak_between_tap_sign(long long k) {
  const double t = static_cast<double>(k) - 5.5;
  return std::sin(std::numbers::pi * t) / t;
}

struct LoudStart {
  std::string name;
  std::function<Stereo()> signal;
};

class LimiterOnLoudStarts : public testing::TestWithParam<LoudStart> {};

TEST_P(LimiterOnLoudStarts, KeepsEverySampleAndEveryInterpolatedPointUnderTheCeiling) {
  Stereo channels = GetParam().signal();
  ASSERT_GT(loudest_point(channels), kCeiling);
  EXPECT_GT(limit(channels), 0.0);
  EXPECT_LE(loudest_point(channels), kCeiling);
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

INSTANTIATE_TEST_SUITE_P(
    Signals, LimiterOnLoudStarts,
    testing::Values(
        LoudStart{"FullScaleCosine",
                  [] { return make([](double time, int) { return std::cos(kTwoPi * 997 * time); }); }},
        // High tones overshoot most between samples.
        LoudStart{
            "HighToneSixDbOver",
            [] { return make([](double time, int c) { return 2.0 * std::sin(kTwoPi * 15000 * time + 0.3 + c); }); }},
        LoudStart{"QuarterRateToneThreeDbOver",
                  [] { return make([](double time, int) { return 1.41 * std::sin(kTwoPi * 11025 * time + 0.785); }); }},
        LoudStart{"NoiseEightDbOver",
                  [] {
                    std::uint64_t state = 7;
                    return make([&state](double, int) { return 1.6 * noise(state); });
                  }},
        LoudStart{"SquareWave",
                  [] {
                    return make(
                        [](double time, int) { return std::sin(kTwoPi * 100 * time + 0.1) > 0 ? 0.99 : -0.99; });
                  }},
        LoudStart{"KickOnTheFirstSample",
                  [] {
                    return make([](double time, int) {
                      return 1.5 * std::exp(-time / 0.05) *
                             std::cos(kTwoPi * (60 * time + 40 * (1 - std::exp(-time / 0.02))));
                    });
                  }},
        // Samples too quiet for the limiter to look between them, whose signs follow the
        // interpolator's taps so that the point halfway between two of them reaches 1.9 times
        // their height: the rarest overshoot, caught only by checking the output.
        LoudStart{"QuietSamplesWithALoudPointBetween",
                  [] {
                    return make([](double time, int) {
                      const auto i = std::llround(time * kSr) % 12;
                      return 0.48 * (peak_between_tap_sign(i) > 0 ? 1 : -1);
                    });
                  }}),
    [](const auto& tested) { return tested.param.name; });

TEST(Limiter, TurnsASteadyToneDownEvenlyFromItsFirstSample) {
  // The limited tone must stay a tone: the same gain on every sample from the start, not the
  // first few milliseconds clamped peak by peak.
  Stereo channels = make([](double t, int) { return 2.0 * std::cos(kTwoPi * 440 * t); });
  const Stereo original = channels;
  limit(channels);
  double lowest = 1, highest = 0;
  for (std::size_t i = 0; i < 441; ++i) {  // 10 ms
    if (std::abs(original[0][i]) < 0.1) continue;
    const double gain = channels[0][i] / original[0][i];
    lowest = std::min(lowest, gain);
    highest = std::max(highest, gain);
  }
  EXPECT_LT(20.0 * std::log10(highest / lowest), 0.05);
  EXPECT_NEAR(20.0 * std::log10(highest), -1.2 - 6.02, 0.05);
}

TEST(Limiter, LeavesWhatIsUnderTheCeilingAsItIs) {
  Stereo channels = make([](double t, int c) { return 0.5 * std::sin(kTwoPi * 1000 * t + c); });
  const Stereo original = channels;
  EXPECT_EQ(limit(channels), 0.0);
  EXPECT_EQ(channels, original);
}

TEST(Limiter, LowersTheGainAheadOfAPeakAndRecoversAfterIt) {
  // A quiet tone with one loud stretch of two periods at 200 ms, from and to zero crossings.
  Stereo channels = make([](double t, int) {
    const double hit = t >= 0.2 && t < 0.21 ? 3.0 : 0.0;
    return (0.3 + hit) * std::sin(kTwoPi * 200 * t);
  });
  const Stereo original = channels;
  const double reduction = limit(channels);
  EXPECT_NEAR(reduction, 20.0 * std::log10(3.3 / kCeiling), 0.1);
  const auto gain_at = [&](double t) {
    const auto i = static_cast<std::size_t>(t * kSr);
    // The gain over two periods of the tone from t.
    double in = 0, out = 0;
    for (std::size_t k = i; k < i + 441; ++k) {
      in += std::abs(original[0][k]);
      out += std::abs(channels[0][k]);
    }
    return out / in;
  };
  EXPECT_EQ(gain_at(0.185), 1.0);                   // until 5 ms before: untouched
  EXPECT_NEAR(gain_at(0.2), kCeiling / 3.3, 0.01);  // when it hits: all the way down
  EXPECT_GT(gain_at(0.45), 0.9);                    // 2.4 release time constants later: mostly back
  EXPECT_LE(loudest_point(channels), kCeiling);
}

TEST(Limiter, IgnoresACeilingOrRateItCannotUse) {
  for (const double ceiling : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    Stereo channels = make([](double t, int) { return 2.0 * std::sin(kTwoPi * 100 * t); });
    const Stereo original = channels;
    EXPECT_EQ(limit(channels, ceiling), 0.0);
    EXPECT_EQ(channels, original);
  }
}

}  // namespace
}  // namespace wavelorn::dsp
