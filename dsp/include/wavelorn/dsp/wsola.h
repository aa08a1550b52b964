#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

// Samples per channel that wsola_stretch returns: floor(input / rate), the input length when
// the rate is within 1e-4 of 1, and 0 when the rate or the sample rate is unusable (not finite,
// not positive, or a sample rate too low for a frame).
std::size_t wsola_output_length(std::size_t input_length, double rate, double sample_rate);

// Time-stretch by waveform-similarity overlap-add: `rate` source seconds per second of output
// (above 1 shortens), pitch unchanged. Every channel is cut at the same positions, chosen on
// the mono mix, so the stereo image stays intact.
std::vector<std::vector<float>> wsola_stretch(Channels channels, double rate, double sample_rate);

// The same stretch written into `out`: one span per channel, each at least wsola_output_length
// samples long (their first wsola_output_length samples are overwritten). The page's module
// stretches straight into its heap buffer, without a second copy of the output.
void wsola_stretch_into(Channels channels, double rate, double sample_rate, std::span<const std::span<float>> out);

}  // namespace wavelorn::dsp
