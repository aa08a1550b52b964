#pragma once

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

// A gentle bus compressor that glues a mix together: an RMS detector (10 ms) over the loudest
// channel, a 6 dB soft knee at `threshold` dB, `ratio`, and attack and release times in
// seconds; every channel gets the same gain. Changes the channels in place and returns the mean
// reduction in dB (positive) over the samples whose level was within 10 dB below the threshold
// or above it, 0 when there were none.
double glue_compress(WritableChannels channels, double sample_rate, double threshold, double ratio, double attack,
                     double release);

}  // namespace wavelorn::dsp
