#pragma once

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

// A look-ahead limiter (5 ms, instant attack, 100 ms release, smoothed so it does not click)
// that holds every sample and every 4× interpolated point between samples (peak_between) at or
// below `ceiling` (linear). Changes the channels in place and returns the deepest gain reduction
// in dB (0 when nothing was above the ceiling). A ceiling that is not positive and finite, or a
// sample rate that is not, leaves the channels as they are.
double limit_to(WritableChannels channels, double sample_rate, double ceiling);

}  // namespace wavelorn::dsp
