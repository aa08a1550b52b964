/*
 * Checks that mix_mono averages its channels sample by sample, copies a single channel unchanged,
 * returns nothing for no channels and adds up in double precision.
 */
#include "wavelorn/dsp/mix_mono.h"

#include <gtest/gtest.h>

#include <vector>

namespace wavelorn::dsp {
namespace {

TEST(MixMono, AveragesEveryChannelSampleBySample) {
  const std::vector<float> left{1.0f, 0.5f, -1.0f, 0.0f};
  const std::vector<float> right{0.0f, 0.5f, 1.0f, -0.25f};
  const std::vector<float> third{0.5f, -1.0f, 0.0f, 0.25f};
  const Channel channels[] = {left, right, third};
  const auto mono = mix_mono(channels);
  ASSERT_EQ(mono.size(), 4u);
  // The sum is divided by the number of channels, here three: (1 + 0 + 0.5) / 3 = 0.5.
  EXPECT_FLOAT_EQ(mono[0], 0.5f);
  EXPECT_FLOAT_EQ(mono[1], 0.0f);
  EXPECT_FLOAT_EQ(mono[2], 0.0f);
  EXPECT_FLOAT_EQ(mono[3], 0.0f);
}

TEST(MixMono, SingleChannelIsCopiedAndNoChannelsGiveNothing) {
  const std::vector<float> only{0.25f, -0.75f};
  const Channel one[] = {only};
  EXPECT_EQ(mix_mono(one), only);
  EXPECT_TRUE(mix_mono({}).empty());
}

TEST(MixMono, SumsInDoubleSoSmallValuesSurviveLargeOnes) {
  // In float, 1e8 + 1 - 1e8 loses the 1; the double sum keeps it: (1e8 + 1 - 1e8) / 3.
  const std::vector<float> a{1e8f}, b{1.0f}, c{-1e8f};
  // The order matters: the 1 has to be added while the sum stands at 1e8, where neighbouring
  // floats are 8 apart. With a, c, b even a float sum would pass.
  const Channel channels[] = {a, b, c};
  EXPECT_FLOAT_EQ(mix_mono(channels)[0], 1.0f / 3.0f);
}

}  // namespace
}  // namespace wavelorn::dsp
