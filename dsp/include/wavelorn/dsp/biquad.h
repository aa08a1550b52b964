#pragma once

#include <span>

namespace wavelorn::dsp {

// The EQ shapes of the mastering styles.
// WASM CONTRACT: the numbers are the type codes of page/src/audio/masterPresets.ts.
enum class BiquadType { hp = 0, lowshelf = 1, peak = 2, highshelf = 3 };

// Normalised coefficients (a0 = 1) of one second-order section.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

inline constexpr double kDefaultQ = 0.707;

// The Audio EQ Cookbook's filters at f0 Hz: a high-pass (Q linear), a peak (Q on the bandwidth)
// and shelves of slope 1 (Q ignored), with `db` the gain of the peak or the shelf.
Biquad biquad_coefs(BiquadType type, double f0, double sample_rate, double db = 0, double q = kDefaultQ);

// Runs `in` through the filter from a zero state (direct form I, double precision) into `out`,
// which may be `in` itself; both hold the same number of samples.
void biquad_run(std::span<const float> in, const Biquad& coefs, std::span<float> out);

}  // namespace wavelorn::dsp
