#pragma once
// Decoded audio as the core sees it: equally long planar 32-bit float channels.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace wavelorn::dsp {

using Channel = std::span<const float>;
using Channels = std::span<const Channel>;
// Channels that a process changes in place.
using WritableChannels = std::span<const std::span<float>>;

// Frames every channel has. Channels should be equally long; should one be shorter, nothing
// reads past its end.
inline std::size_t frame_count(Channels channels) {
  if (channels.empty()) return 0;
  std::size_t frames = channels.front().size();
  for (const Channel& channel : channels) frames = std::min(frames, channel.size());
  return frames;
}

// Read-only views of channels changed in place, for the measurements between the changes.
inline std::vector<Channel> read_only(WritableChannels channels) { return {channels.begin(), channels.end()}; }

inline std::size_t frame_count(WritableChannels channels) { return frame_count(read_only(channels)); }

}  // namespace wavelorn::dsp
