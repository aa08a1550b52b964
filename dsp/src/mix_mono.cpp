/*
 * Averages the channels sample by sample into a new mono vector, summing in double and rounding to
 * float once per sample.
 */
#include "wavelorn/dsp/mix_mono.h"

namespace wavelorn::dsp {

std::vector<float> mix_mono(Channels channels) {
  const std::size_t length = frame_count(channels);
  std::vector<float> mono(length);
  // With no channels, the scale below would divide by zero.
  if (channels.empty()) return mono;
  const double scale = 1.0 / static_cast<double>(channels.size());
  for (std::size_t i = 0; i < length; ++i) {
    double sum = 0.0;
    for (const Channel& channel : channels) sum += channel[i];
    mono[i] = static_cast<float>(sum * scale);
  }
  return mono;
}

}  // namespace wavelorn::dsp
