/*
 * Checks the key detector on synthesised audio with a known key. key_of hands one mono buffer to
 * detect_key as a single channel, and the tests compare the returned pitch class and mode with
 * those the chords were built from. They cover all 24 keys, one minor song with drums at two
 * sample rates, the shortest usable length, and silence.
 */
#include "wavelorn/dsp/key.h"

#include <gtest/gtest.h>

#include <tuple>

#include "signals.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

std::optional<KeyEstimate> key_of(const Samples& mono, double sr) {
  const Channel channels[] = {mono};
  return detect_key(channels, sr);
}

class Cadence : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(Cadence, InEveryKeyGivesThatKey) {
  const auto [tonic, minor] = GetParam();
  // Eight seconds hold the whole cadence once: four chords of two seconds each.
  const auto key = key_of(chords(tonic, minor, 8.0, 44100), 44100);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->pc, tonic);
  EXPECT_EQ(key->mode, minor ? KeyMode::minor : KeyMode::major);
}

INSTANTIATE_TEST_SUITE_P(AllTwentyFour, Cadence, ::testing::Combine(::testing::Range(0, 12), ::testing::Bool()));

TEST(DetectKey, SameSongAt44100And48000HzGivesTheSameKey) {
  const auto song = [](double sr) {
    Samples s = chords(9, true, 20.0, sr);
    mix_into(s, drums({124, 0.5, true}, 20.0, sr), 0.5);
    return key_of(s, sr);
  };
  const auto a = song(44100), b = song(48000);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->pc, 9);
  EXPECT_EQ(a->mode, KeyMode::minor);
  EXPECT_EQ(b->pc, a->pc);
  EXPECT_EQ(b->mode, a->mode);
}

TEST(DetectKey, NeedsOneFrameOfAudio) {
  // One frame is 8192 samples at 11025 Hz: 32768 samples at 44100 Hz.
  EXPECT_FALSE(key_of(chords(0, false, 0.5, 44100), 44100));
  EXPECT_FALSE(key_of(Samples(32767, 0.1f), 44100));
  // chords rounds the length back to 32768 samples, one more than the refused buffer above.
  EXPECT_TRUE(key_of(chords(0, false, 32768 / 44100.0, 44100), 44100));
  EXPECT_FALSE(key_of({}, 44100));
  EXPECT_FALSE(key_of(chords(0, false, 2.0, 44100), 0.0));
}

TEST(DetectKey, SilenceGivesCMajor) {
  const auto key = key_of(silence(10.0, 44100), 44100);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->pc, 0);
  EXPECT_EQ(key->mode, KeyMode::major);
}

}  // namespace
}  // namespace wavelorn::dsp
