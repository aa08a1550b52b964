/*
 * Runs the mastering chain on synthesised stereo and checks the steps it takes, the result it
 * reports and the audio it leaves behind. Most tests go through master, which processes the
 * channels in place while a callback logs each step and counts the passes. One test drives a
 * Mastering object by hand, to look at the audio after a single pass. lufs and dbtp measure the
 * finished buffers again, independently of the reported result.
 */
#include "wavelorn/dsp/mastering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "signals.h"
#include "wavelorn/dsp/loudness.h"
#include "wavelorn/dsp/true_peak.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

constexpr double kSr = 44100;
using Stereo = std::vector<Samples>;

// The spans point into the caller's buffers, so mastering changes them in place. The buffers must
// stay alive and keep their size while the spans are in use.
std::vector<std::span<float>> views(Stereo& channels) { return {channels.begin(), channels.end()}; }

double lufs(const Stereo& channels) {
  const std::vector<Channel> c(channels.begin(), channels.end());
  return measure_lufs(c, kSr);
}

double dbtp(const Stereo& channels) {
  const std::vector<Channel> c(channels.begin(), channels.end());
  // The 1e-12 keeps the logarithm finite: a peak of zero reads as −240 dB. MasteringStops compares
  // this value with the reported peak for exact equality, so even a tiny change to the formula can
  // break that test.
  return 20.0 * std::log10(true_peak(c) + 1e-12);
}

void scale(Stereo& channels, double db) {
  for (Samples& x : channels)
    for (float& v : x) v = static_cast<float>(v * std::pow(10.0, db / 20.0));
}

// Drums and chords, the drums leaning left and the chords right, at `level` LUFS.
Stereo song(double seconds, double level) {
  const Samples drums_part = drums({.bpm = 124, .four_on_the_floor = true}, seconds, kSr);
  const Samples chords_part = chords(9, true, seconds, kSr);
  Stereo out(2);
  mix_into(out[0], drums_part);
  mix_into(out[0], chords_part, 0.7);
  mix_into(out[1], chords_part);
  mix_into(out[1], drums_part, 0.7);
  // Loudness follows gain dB for dB, so one correction is enough: a mix measuring −18 LUFS and
  // wanted at −24 is scaled by −6 dB. The mix must be long and loud enough to measure, since a
  // reading of −infinity would make the gain infinite.
  scale(out, level - lufs(out));
  return out;
}

struct Mastered {
  MasterResult result;
  std::vector<MasterStep> steps;
  int passes = 0;
};

// Masters the channels in place and returns the result with a log of the steps. Both names must be
// known presets, because the lookups are dereferenced unchecked; "off", for one, is no target.
Mastered master(Stereo& channels, std::string_view target, std::string_view style) {
  Mastered run;
  run.result = master_buffer(views(channels), kSr, *master_target(target), *master_style(style),
                             [&run](MasterStep step, int pass) {
                               run.steps.push_back(step);
                               if (step == MasterStep::pass) {
                                 // Passes must be numbered from 1 without gaps. The number that
                                 // comes with other steps is not checked.
                                 EXPECT_EQ(pass, ++run.passes);
                               }
                             });
  return run;
}

struct Silent {
  std::string name;
  Stereo channels;
};

class NothingToMaster : public testing::TestWithParam<Silent> {};

TEST_P(NothingToMaster, IsReportedSilentAndLeftAsItIs) {
  Stereo channels = GetParam().channels;
  const Mastered run = master(channels, "stream", "warm");
  EXPECT_TRUE(run.result.silent);
  EXPECT_EQ(run.result.before, -INFINITY);
  EXPECT_EQ(run.result.after, -INFINITY);
  // The warm style would normally add a tone step, so a lone measure step shows that the run ended
  // right after measuring.
  EXPECT_EQ(run.steps, std::vector{MasterStep::measure});
  EXPECT_EQ(channels, GetParam().channels);
}

// The first mix is loud but has 17596 samples, just short of the 17640 that make 400 ms. The other
// two are long enough but too quiet.
INSTANTIATE_TEST_SUITE_P(Mixes, NothingToMaster,
                         testing::Values(Silent{"ShorterThan400Ms", Stereo(2, sine(1000, 0.399, kSr, 0.9))},
                                         Silent{"BelowMinus70Lufs",
                                                Stereo(2, sine(1000, 5, kSr, std::pow(10.0, -75.0 / 20.0)))},
                                         Silent{"DigitalSilence", Stereo(2, silence(5, kSr))}),
                         [](const auto& tested) { return tested.param.name; });

struct Job {
  std::string target;
  std::string style;
  double level;  // of the song before mastering, LUFS
};

class MasteringStops : public testing::TestWithParam<Job> {};

TEST_P(MasteringStops, OnTheTargetUnderItsPeakLimit) {
  const Job& job = GetParam();
  Stereo channels = song(12, job.level);
  const Mastered run = master(channels, job.target, job.style);
  const MasterTarget target = *master_target(job.target);

  const bool toned = job.style != "clean";
  // One measure step, one tone step unless the style is clean, then the passes: a warm run with
  // three passes logs 1 + 1 + 3 = 5 steps.
  ASSERT_EQ(run.steps.size(), 1u + toned + run.passes);
  EXPECT_EQ(run.steps[1], toned ? MasterStep::tone : MasterStep::pass);
  // These songs need no more than a few passes, so the loop ended by its stop rule.
  EXPECT_LT(run.passes, 10);
  EXPECT_LT(std::abs(run.result.after - target.loudness), 0.1);
  // Loudness may miss on either side, but the peak is bounded only from above: a song may end well
  // below its peak limit.
  EXPECT_LE(run.result.true_peak - target.peak_limit, 0.05);
  // The result describes the channels as they are now.
  EXPECT_NEAR(run.result.before, job.level, 1e-6);
  // Exact equality holds only if the result was measured on the final samples; a figure taken
  // before the last change to the audio would differ.
  EXPECT_EQ(run.result.after, lufs(channels));
  EXPECT_EQ(run.result.true_peak, dbtp(channels));
  EXPECT_FALSE(run.result.silent);
  if (toned) {
    EXPECT_GT(run.result.glue_reduction, 0.3);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, MasteringStops,
                         testing::Values(Job{"stream", "clean", -24}, Job{"stream", "warm", -8},
                                         Job{"apple", "bright", -20}, Job{"loud", "punchy", -14},
                                         Job{"club", "clean", -30}, Job{"club", "warm", -12}),
                         [](const auto& tested) { return tested.param.target + "_" + tested.param.style; });

TEST(Mastering, StreamLimitsAgainstMinus1Point2DbtpFromTheFirstPass) {
  // A quiet song raised by 20 dB: its drum hits must be held down by the limiter, at its ceiling.
  Stereo channels = song(12, -34);
  // Stepping by hand stops the run after one pass. The first step measures, and since clean has no
  // tone step, the next one must already be a pass.
  Mastering mastering(views(channels), kSr, *master_target("stream"), *master_style("clean"));
  mastering.step();
  ASSERT_EQ(mastering.next(), MasterStep::pass);
  mastering.step();
  EXPECT_GT(mastering.result().limiter_reduction, 3.0);
  EXPECT_LE(dbtp(channels), -1.2);
  // The lower bound shows that the peaks sit right at the limiter's ceiling, not merely somewhere
  // below it.
  EXPECT_GT(dbtp(channels), -1.3);
}

// The amplitude of the `hz` part of x, by projection on a sine and a cosine over whole periods.
double band_db(const Samples& x, double hz) {
  double s = 0, c = 0;
  // Only the second half counts, which keeps the start of the processing out of the figure. For
  // the 6 s signal below that is 3 s, or 180 whole periods at 60 Hz; the other tones also fit
  // whole periods and so cancel out.
  const std::size_t from = x.size() / 2, to = x.size();
  for (std::size_t i = from; i < to; ++i) {
    const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSr;
    s += x[i] * std::sin(w);
    c += x[i] * std::cos(w);
  }
  // Projecting a sine of amplitude A over N samples gives A·N/2, hence the factor 2 and the
  // division by N.
  return 20.0 * std::log10(2.0 * std::hypot(s, c) / static_cast<double>(to - from));
}

struct Colour {
  std::string style;
  double hz, against_hz;  // the style lifts the first relative to the second (or lowers it)
  bool lifts;
};

class StyleAtTheTarget : public testing::TestWithParam<Colour> {};

TEST_P(StyleAtTheTarget, ChangesTheSoundWhereCleanLeavesIt) {
  // Four steady tones that already measure −14 LUFS and peak far under the ceiling.
  Stereo at_target(2, Samples(static_cast<std::size_t>(6 * kSr)));
  for (std::size_t i = 0; i < at_target[0].size(); ++i) {
    double v = 0;
    // Adding hz as a phase in radians gives each tone its own starting point, so they don't all
    // cross zero together at the first sample.
    for (const double hz : {60.0, 400.0, 3000.0, 12000.0})
      v += std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSr + hz);
    at_target[0][i] = at_target[1][i] = static_cast<float>(v);
  }
  scale(at_target, -14 - lufs(at_target));

  Stereo clean = at_target;
  const Mastered plain = master(clean, "stream", "clean");
  // The signal is already on target, so the first pass has nothing to correct and the loop ends
  // there. This is the baseline: a change in a styled run comes from the style, not from reaching
  // the target.
  EXPECT_EQ(plain.passes, 1);
  EXPECT_LT(std::abs(plain.result.gain), 1e-3);
  for (std::size_t i = 0; i < clean[0].size(); ++i) ASSERT_NEAR(clean[0][i], at_target[0][i], 1e-4);

  const Colour& colour = GetParam();
  Stereo styled = at_target;
  const Mastered run = master(styled, "stream", colour.style);
  EXPECT_LT(std::abs(run.result.after + 14), 0.1);
  // Comparing two bands before and after cancels any overall gain. If both rise by 3 dB the result
  // is 0; if 12 kHz falls by 1 dB while 60 Hz rises by 1 dB it is −2.
  const double moved = (band_db(styled[0], colour.hz) - band_db(styled[0], colour.against_hz)) -
                       (band_db(at_target[0], colour.hz) - band_db(at_target[0], colour.against_hz));
  if (colour.lifts) {
    EXPECT_GT(moved, 0.5);
  } else {
    EXPECT_LT(moved, -0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleAtTheTarget,
                         testing::Values(Colour{"warm", 12000, 60, false}, Colour{"bright", 12000, 60, true},
                                         Colour{"punchy", 60, 400, true}),
                         [](const auto& tested) { return tested.param.style; });

TEST(MasterPresets, OffIsNoTargetAndKeysAreExact) {
  EXPECT_FALSE(master_target("off"));
  EXPECT_FALSE(master_target("Stream"));
  EXPECT_FALSE(master_style("vintage"));
  // Clean is a known style with an empty EQ, unlike "vintage", which is not found at all.
  EXPECT_TRUE(master_style("clean")->eq.empty());
}

}  // namespace
}  // namespace wavelorn::dsp
