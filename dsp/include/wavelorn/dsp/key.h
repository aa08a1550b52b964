#pragma once

#include <optional>

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

enum class KeyMode { major, minor };

struct KeyEstimate {
  int pc;  // tonic pitch class: 0 = C … 11 = B
  KeyMode mode;
};

// The musical key of a song: a chroma profile of its middle two minutes (55–2000 Hz at about
// 11 kHz) correlated with the Krumhansl–Schmuckler key profiles. Nothing for less than one
// analysis frame (about 0.74 s) or at a sample rate that is not positive.
std::optional<KeyEstimate> detect_key(Channels channels, double sample_rate);

}  // namespace wavelorn::dsp
