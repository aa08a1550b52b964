/*
 * Tests wsola_stretch by properties of its output instead of stored samples: length, pitch, level,
 * smooth joins and equal cuts across channels. stretch turns plain sample vectors into the channel
 * list the function takes, while peak_hz and rms measure what comes out. The remaining cases cover
 * input shorter than a frame and rates that must give empty output.
 */
#include "wavelorn/dsp/wsola.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signals.h"
#include "wavelorn/dsp/fft.h"

namespace wavelorn::dsp {
namespace {

using namespace signals;

std::vector<std::vector<float>> stretch(const std::vector<Samples>& in, double rate, double sr) {
  const std::vector<Channel> channels(in.begin(), in.end());
  return wsola_stretch(channels, rate, sr);
}

// Frequency of the strongest bin of a 16384-point spectrum from the middle of x, refined by
// the parabola through the peak's neighbours.
double peak_hz(const Samples& x, double sr) {
  constexpr std::size_t n = 16384;
  // x must hold at least n samples, or this unsigned subtraction wraps. The shortest output
  // measured here is 4 s at rate 1.6, about 110250 samples.
  const std::size_t at = (x.size() - n) / 2;
  std::vector<double> re(n), im(n);
  // The Hann window fades both ends to zero, which limits leakage from a sine that does not fit
  // the block in whole periods.
  for (std::size_t i = 0; i < n; ++i) re[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
  Fft(n).forward(re, im);
  std::size_t best = 1;
  std::vector<double> mag(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) mag[k] = std::hypot(re[k], im[k]);
  // Bin 0 and the last bin are left out so that the peak has a neighbour on both sides.
  for (std::size_t k = 1; k + 1 < n / 2; ++k)
    if (mag[k] > mag[best]) best = k;
  const double a = mag[best - 1], b = mag[best], c = mag[best + 1];
  // Bins are 44100 / 16384 ≈ 2.7 Hz apart, while the test at 110 Hz allows only 0.22 Hz, so the
  // bin number alone is too coarse. Equal neighbours give an offset of 0; a louder right one moves
  // the result up.
  return (best + 0.5 * (a - c) / (a - 2 * b + c)) * sr / n;
}

double rms(const Samples& x, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(to - from));
}

TEST(WsolaStretch, OutputIsFloorOfInputOverRate) {
  const struct {
    double sr, seconds, rate;
  } cases[] = {{44100, 10, 1.25}, {48000, 10, 1.25}, {22050, 10, 0.8}, {96000, 3, 1.0667}, {44100, 0.01, 1.5}};
  for (const auto& c : cases) {
    const Samples in = sine(440, c.seconds, c.sr);
    const auto out = stretch({in, in}, c.rate, c.sr);
    const auto want = static_cast<std::size_t>(std::floor(double(in.size()) / c.rate));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].size(), want) << c.sr << " Hz at " << c.rate;
    EXPECT_EQ(out[1].size(), want);
    EXPECT_EQ(wsola_output_length(in.size(), c.rate, c.sr), want);
  }
  // A fixed number, independent of the formula above: 441000 / 1.25 = 352800.
  EXPECT_EQ(stretch({sine(440, 10, 44100)}, 1.25, 44100)[0].size(), 352800u);
}

TEST(WsolaStretch, RatesWithinATenThousandthOfOneCopyTheInput) {
  const Samples left = sine(440, 1, 44100), right = sine(660, 1, 44100);
  // Stretching at 1.00005 would leave floor(44100 / 1.00005) = 44097 samples, so comparing whole
  // vectors also shows that the length is untouched.
  for (const double rate : {1.0, 1.00005, 0.99995}) {
    const auto out = stretch({left, right}, rate, 44100);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[1], right);
  }
}

TEST(WsolaStretch, KeepsTheFrequencyAndLevelOfASine) {
  constexpr double sr = 44100;
  for (const double hz : {110.0, 440.0, 1500.0}) {
    const Samples in = sine(hz, 4, sr, 0.5);
    for (const double rate : {0.75, 1.06, 1.25, 1.6}) {
      const Samples out = stretch({in}, rate, sr)[0];
      EXPECT_NEAR(peak_hz(out, sr), hz, hz * 0.002) << hz << " Hz at rate " << rate;
      // The first and last 4096 samples are left out, so edge effects do not count towards the
      // level. The 0.5 dB allowed is about 6 % in amplitude.
      const double level_db = 20 * std::log10(rms(out, 4096, out.size() - 4096) / rms(in, 0, in.size()));
      EXPECT_NEAR(level_db, 0.0, 0.5) << hz << " Hz at rate " << rate;
    }
  }
}

TEST(WsolaStretch, JoinsFramesWithoutClicks) {
  // A sine moves at most 2π f / sr × amplitude per sample; a discontinuity at a frame join
  // would jump far more.
  constexpr double sr = 44100, hz = 330, amplitude = 0.5;
  const Samples in = sine(hz, 3, sr, amplitude);
  // About 0.0235 per sample for these values, so the limit of 1.25 times that is about 0.029.
  const double steepest = 2 * M_PI * hz / sr * amplitude;
  for (const double rate : {0.8, 1.06, 1.3}) {
    const Samples out = stretch({in}, rate, sr)[0];
    double worst = 0;
    for (std::size_t i = 2048; i + 1 < out.size(); ++i) worst = std::max(worst, double(std::abs(out[i + 1] - out[i])));
    EXPECT_LT(worst, steepest * 1.25) << "rate " << rate;
  }
}

TEST(WsolaStretch, CutsEveryChannelAtTheSamePlaces) {
  // The right channel is the left one inverted, and the third the left one halved: any
  // per-channel choice of positions would break these relations.
  Samples left = drums({128, 0.5, false}, 6, 44100);
  mix_into(left, chords(2, false, 6, 44100));
  Samples right(left.size()), third(left.size());
  // Negation and halving by 0.5 are exact for ordinary floats, so the outputs can be compared for
  // equality and not just closeness.
  for (std::size_t i = 0; i < left.size(); ++i) right[i] = -left[i], third[i] = left[i] * 0.5f;
  const auto out = stretch({left, right, third}, 1.15, 44100);
  ASSERT_EQ(out.size(), 3u);
  for (std::size_t i = 0; i < out[0].size(); ++i) {
    ASSERT_EQ(out[1][i], -out[0][i]) << i;
    ASSERT_EQ(out[2][i], out[0][i] * 0.5f) << i;
  }
}

TEST(WsolaStretch, HandlesInputShorterThanAFrameAndUnusableRates) {
  const Samples tiny = sine(440, 0.01, 44100);  // 441 samples, a frame is 2048
  const auto out = stretch({tiny}, 1.5, 44100);
  ASSERT_EQ(out[0].size(), 294u);
  for (const float v : out[0]) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(stretch({{}}, 1.5, 44100)[0].empty());

  // Zero, negative and non-finite values are refused, and so is 1e-12, which would ask for 441 /
  // 1e-12 ≈ 4.4e14 samples. The result still has one vector per input channel, each empty, and
  // wsola_output_length must agree with 0.
  for (const auto& [rate, sr] : {std::pair{0.0, 44100.0},
                                 {-1.0, 44100.0},
                                 {NAN, 44100.0},
                                 {INFINITY, 44100.0},
                                 {1.5, 0.0},
                                 {1.5, NAN},
                                 {1e-12, 44100.0}}) {
    const auto none = stretch({tiny, tiny}, rate, sr);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_TRUE(none[0].empty() && none[1].empty()) << rate << " at " << sr;
    EXPECT_EQ(wsola_output_length(tiny.size(), rate, sr), 0u);
  }
}

}  // namespace
}  // namespace wavelorn::dsp
