#pragma once

#include <optional>

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

struct TempoEstimate {
  double bpm;         // a whole number when the estimate is within 0.06 of one, else 2 decimals
  double first_beat;  // seconds from the start of the file, less than one beat
};

// The tempo (60–200 BPM) and beat phase of a song, from the autocorrelation of its onset
// envelope over the middle two minutes. Nothing under about 4 s of audio or at a sample rate
// that is not positive.
std::optional<TempoEstimate> analyze_tempo(Channels channels, double sample_rate);

}  // namespace wavelorn::dsp
