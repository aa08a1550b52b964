#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace wavelorn::dsp {

// Samples per envelope frame: close to 200 frames per second (221 at 44100 Hz, 240 at 48000 Hz).
std::size_t envelope_hop(double sample_rate);

// Onset strength, one value per whole frame of `hop` samples (a last partial frame is dropped):
// rises of energy in the low band (below 150 Hz, weighted 1.5 for the kick drum) and in the
// rest, with the slow trend removed and clamped at 0 from below.
std::vector<float> onset_envelope(std::span<const float> mono, double sample_rate, std::size_t hop);

}  // namespace wavelorn::dsp
