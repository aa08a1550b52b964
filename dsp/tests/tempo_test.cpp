#include "wavelorn/dsp/tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signals.h"
#include "wavelorn/dsp/onset_envelope.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

std::optional<TempoEstimate> tempo_of(const Samples& mono, double sr) {
  const Channel channels[] = {mono};
  return analyze_tempo(channels, sr);
}

// Distance of t from the nearest beat of a grid with the given phase, in seconds.
double off_grid(double t, double phase, double beat) {
  const double d = std::fmod(std::abs(t - phase), beat);
  return std::min(d, beat - d);
}

struct ClickCase {
  double bpm;
  double offset;  // time of the first click
  double sr;
};

class ClickTrack : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTrack, GivesItsWholeTempoAndTheClickPhaseWithinOneFrame) {
  const auto [bpm, offset, sr] = GetParam();
  const auto tempo = tempo_of(clicks(beat_times(bpm, 30.0, offset), 30.0, sr), sr);
  ASSERT_TRUE(tempo);
  EXPECT_EQ(tempo->bpm, bpm);
  EXPECT_LT(tempo->first_beat, 60.0 / bpm);
  const double frame = static_cast<double>(envelope_hop(sr)) / sr;
  EXPECT_LE(off_grid(tempo->first_beat, offset, 60.0 / bpm), frame) << "first beat " << tempo->first_beat;
}

INSTANTIATE_TEST_SUITE_P(Tempos, ClickTrack,
                         ::testing::Values(ClickCase{128, 0.0, 44100}, ClickCase{128, 0.3, 44100},
                                           ClickCase{128, 0.17, 48000}, ClickCase{95, 0.61, 44100},
                                           ClickCase{174, 0.05, 22050}));

struct DrumCase {
  DrumPattern pattern;
  double heard;  // the tempo the groove should read as
};

class DrumGroove : public ::testing::TestWithParam<DrumCase> {};

TEST_P(DrumGroove, ReadsAsTheTempoAListenerWouldTap) {
  const auto [pattern, heard] = GetParam();
  constexpr double sr = 44100;
  const auto tempo = tempo_of(drums(pattern, 40.0, sr), sr);
  ASSERT_TRUE(tempo);
  EXPECT_NEAR(tempo->bpm, heard, 0.011);
  // The first beat lands on one of the groove's beats or, read at double time, half-way.
  EXPECT_LE(off_grid(tempo->first_beat, 0.0, 60.0 / std::max(pattern.bpm, heard)), 2 * envelope_hop(sr) / sr);
}

constexpr double kSwing = 2.0 / 3;

INSTANTIATE_TEST_SUITE_P(StraightAndSwung, DrumGroove,
                         ::testing::Values(DrumCase{{60, 0.5, true}, 60}, DrumCase{{72, kSwing, false}, 72},
                                           DrumCase{{90, 0.5, false}, 90}, DrumCase{{100, kSwing, false}, 100},
                                           DrumCase{{123.5, 0.5, true}, 123.5}, DrumCase{{140, kSwing, true}, 140},
                                           DrumCase{{150, 0.5, false}, 150}, DrumCase{{174, 0.5, true}, 174},
                                           // The preference for tempos near 120 settles ambiguous grooves: a slow one
                                           // with hats on every eighth reads double, a fast one with a backbeat
                                           // on every other beat reads half.
                                           DrumCase{{60, 0.5, false}, 120}, DrumCase{{174, 0.5, false}, 87},
                                           DrumCase{{200, kSwing, true}, 100}));

TEST(AnalyzeTempo, SameSongAt44100And48000HzGivesTheSameTempo) {
  const auto song = [](double sr) {
    Samples s = drums({118, 0.5, false}, 30.0, sr);
    mix_into(s, chords(7, false, 30.0, sr));
    return tempo_of(s, sr);
  };
  const auto a = song(44100), b = song(48000);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->bpm, 118);
  EXPECT_EQ(b->bpm, a->bpm);
  EXPECT_NEAR(a->first_beat, b->first_beat, 0.006);
}

TEST(AnalyzeTempo, NeedsAboutFourSeconds) {
  constexpr double sr = 44100;
  EXPECT_FALSE(tempo_of(clicks(beat_times(120, 3.5, 0), 3.5, sr), sr));
  EXPECT_TRUE(tempo_of(clicks(beat_times(120, 4.1, 0), 4.1, sr), sr));
  EXPECT_FALSE(tempo_of({}, sr));
}

TEST(AnalyzeTempo, SilenceGivesTheFirstCandidates) {
  const auto tempo = tempo_of(silence(10.0, 44100), 44100);
  ASSERT_TRUE(tempo);
  EXPECT_DOUBLE_EQ(tempo->bpm, 58.8);
  EXPECT_EQ(tempo->first_beat, 0.0);
}

TEST(AnalyzeTempo, RefusesUnusableSampleRates) {
  const Samples s = clicks(beat_times(120, 10, 0), 10, 44100);
  for (const double sr : {0.0, -44100.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(tempo_of(s, sr)) << sr;
}

TEST(AnalyzeTempo, ReadsAnEnvelopeTooShortToCorrelateAsSilence) {
  // At a few hertz, 4 s of audio is one or two envelope frames (64 samples each): no lag fits.
  for (const auto& [sr, samples] : {std::pair{1.0, 64}, {16.0, 64}, {30.0, 128}}) {
    const auto tempo = tempo_of(Samples(samples, 0.5f), sr);
    ASSERT_TRUE(tempo) << sr;
    EXPECT_DOUBLE_EQ(tempo->bpm, 58.8) << sr;
    EXPECT_EQ(tempo->first_beat, 0.0) << sr;
  }
}

}  // namespace
}  // namespace wavelorn::dsp
