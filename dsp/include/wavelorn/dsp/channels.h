#pragma once
// Decoded audio as the core sees it: equally long planar 32-bit float channels.

#include <span>

namespace wavelorn::dsp {

using Channel = std::span<const float>;
using Channels = std::span<const Channel>;

}  // namespace wavelorn::dsp
