#pragma once

#include <vector>

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

// The average of all channels, sample by sample, summed in double precision. Every measurement
// starts from this mix. No channels give an empty mix.
std::vector<float> mix_mono(Channels channels);

}  // namespace wavelorn::dsp
