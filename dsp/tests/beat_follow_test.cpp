#include "wavelorn/dsp/beat_follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "signals.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

constexpr double kSr = 44100;

// Click times whose beat length grows linearly from `from` to `to` seconds over `count` beats.
std::vector<double> drifting(double start, double from, double to, int count) {
  std::vector<double> times{start};
  for (int k = 1; k < count; ++k) times.push_back(times.back() + from + (to - from) * k / (count - 1));
  return times;
}

BeatTrace follow(const Samples& mono, double t0, double period, double max_drift = kDefaultMaxDrift) {
  const Channel channels[] = {mono};
  return follow_beats(channels, kSr, t0, period, max_drift);
}

TEST(FollowBeats, TracksADriftWithinItsRangeBothWaysFromTheStartingBeat) {
  // 0.5 s beats slowing to 0.555 s (11 %), the trace started from beat 20.
  const std::vector<double> clicks_at = drifting(0.4, 0.5, 0.555, 60);
  const Samples song = clicks(clicks_at, clicks_at.back() + 0.3, kSr);
  const BeatTrace trace = follow(song, clicks_at[20], 0.5 + 0.055 * 20 / 59);

  EXPECT_EQ(trace.first, -20);
  ASSERT_EQ(trace.times.size(), clicks_at.size());
  EXPECT_EQ(trace.times[20], clicks_at[20]);
  for (std::size_t i = 0; i < trace.times.size(); ++i)
    EXPECT_LT(std::abs(trace.times[i] - clicks_at[i]), 0.015) << "beat " << i;
}

TEST(FollowBeats, HoldsTheBeatLengthWithinTheAllowedDrift) {
  // The clicks slow down by half (0.5 s to 0.75 s beats), far beyond any allowed drift, then
  // stop: in the silence that follows, each step is exactly the beat length the walk ended with.
  const std::vector<double> clicks_at = drifting(0.4, 0.5, 0.75, 30);
  const Samples song = clicks(clicks_at, clicks_at.back() + 8.0, kSr);
  for (const double max_drift : {kDefaultMaxDrift, 0.03}) {
    const BeatTrace trace = follow(song, clicks_at[0], 0.5, max_drift);
    const double longest = 0.5 * (1 + max_drift);
    std::vector<double> steps;
    for (std::size_t i = 1; i < trace.times.size(); ++i) steps.push_back(trace.times[i] - trace.times[i - 1]);
    ASSERT_GT(steps.size(), 10u);
    // A step is the beat length plus at most 60 % of the ±12 % search.
    for (const double step : steps) EXPECT_LE(step, longest * (1 + 0.6 * 0.12) + 1e-9) << max_drift;
    const double held = steps.back();
    EXPECT_GE(held, 0.5 * (1 - max_drift) - 1e-9) << max_drift;
    EXPECT_LE(held, longest + 1e-9) << max_drift;
    for (std::size_t i = steps.size() - 5; i < steps.size(); ++i) EXPECT_NEAR(steps[i], held, 1e-9);
  }
}

TEST(FollowBeats, KeepsTheBeatLengthThroughSilence) {
  const BeatTrace trace = follow(silence(10.0, kSr), 5.0, 0.5);
  EXPECT_EQ(trace.first, -9);
  ASSERT_EQ(trace.times.size(), 19u);
  for (std::size_t i = 0; i < trace.times.size(); ++i) EXPECT_NEAR(trace.times[i], 0.5 + 0.5 * i, 1e-9);
}

TEST(FollowBeats, GivesOnlyTheStartingBeatWhenNoStepFits) {
  const struct {
    double seconds, t0, period, max_drift;
  } cases[] = {
      {0.3, 0.1, 0.5, 0.12},        // too short for a step either way
      {10.0, 5.0, 0.0, 0.12},       // no beat length
      {10.0, 5.0, -0.5, 0.12},      // negative beat length
      {10.0, 5.0, 0.5, 1.0},        // a drift that would let the beat length reach 0
      {10.0, NAN, 0.5, 0.12},       // no starting time
      {10.0, 5.0, INFINITY, 0.12},  // endless beat
  };
  for (const auto& c : cases) {
    const BeatTrace trace = follow(clicks(beat_times(120, c.seconds), c.seconds, kSr), c.t0, c.period, c.max_drift);
    EXPECT_EQ(trace.first, 0);
    ASSERT_EQ(trace.times.size(), 1u);
    EXPECT_TRUE(trace.times[0] == c.t0 || std::isnan(c.t0));
  }
}

}  // namespace
}  // namespace wavelorn::dsp
