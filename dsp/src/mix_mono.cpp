#include "wavelorn/dsp/mix_mono.h"

#include <algorithm>

namespace wavelorn::dsp {

std::vector<float> mix_mono(Channels channels) {
  if (channels.empty()) return {};
  const std::size_t length = channels.front().size();
  std::vector<float> mono(length);
  const double scale = 1.0 / static_cast<double>(channels.size());
  for (std::size_t i = 0; i < length; ++i) {
    double sum = 0.0;
    for (const Channel& channel : channels) sum += channel[i];
    mono[i] = static_cast<float>(sum * scale);
  }
  return mono;
}

}  // namespace wavelorn::dsp
