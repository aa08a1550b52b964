#pragma once

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

// Integrated loudness in LUFS as streaming services measure it (ITU-R BS.1770-4 with the EBU R128
// gates): K-weighted mean square over 400 ms blocks every 100 ms, blocks at or below −70 LUFS and
// then those 10 LU below the rest left out; every channel weighs 1. −infinity for silence, for
// anything shorter than one block, and for a sample rate that is not positive and finite.
double measure_lufs(Channels channels, double sample_rate);

}  // namespace wavelorn::dsp
