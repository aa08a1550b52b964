#pragma once

#include <cstddef>
#include <span>

#include "wavelorn/dsp/channels.h"

namespace wavelorn::dsp {

// Samples before and after a point that the 4× interpolator reads: samples i − 5 … i + 6 for the
// points between samples i and i + 1.
inline constexpr std::size_t kInterpolationBefore = 5;
inline constexpr std::size_t kInterpolationAfter = 6;

// The largest absolute value of the three points at i + 1/4, i + 1/2 and i + 3/4 of a 4×
// oversampling (a windowed sinc of 12 taps). 0 where the taps would reach past either end:
// i < 5 or i + 7 > the channel's length.
double peak_between(Channel channel, std::size_t i);

// peak_between for every i in [from, from + out.size()), into out: the same values, computed many
// positions at a time.
void peaks_between(Channel channel, std::size_t from, std::span<double> out);

// The linear true peak of all channels: the largest absolute sample, raised to the interpolated
// points between samples where either neighbour reaches half of that peak (the points between
// quieter samples cannot reach it).
double true_peak(Channels channels);

}  // namespace wavelorn::dsp
