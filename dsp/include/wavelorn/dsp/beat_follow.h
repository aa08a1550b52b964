#pragma once

#include <vector>

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

struct BeatTrace {
  std::vector<double> times;  // ascending, in seconds; times[i] is beat number first + i
  int first = 0;              // ≤ 0: beat 0 is the starting beat
};

// Default largest fractional deviation of the beat length from the period given.
inline constexpr double kDefaultMaxDrift = 0.12;

// Beat times through a song whose tempo drifts, walked forwards and backwards from a known
// beat `t0` (seconds) with beat length `period` (seconds): each beat is pulled towards the
// nearest strong onset and the beat length follows within period × (1 ± max_drift). Only t0
// comes back when no step fits, or when period, t0, max_drift or the sample rate cannot make
// a walk (not finite, period ≤ 0, max_drift outside 0 … 1).
BeatTrace follow_beats(Channels channels, double sample_rate, double t0, double period,
                       double max_drift = kDefaultMaxDrift);

}  // namespace wavelorn::dsp
