/*
 * Turns a filter shape, frequency, gain and Q into the five coefficients of a second-order
 * section, and runs a signal through such a section without carrying any history from one call to
 * the next.
 */
#include "wavelorn/dsp/biquad.h"

#include <cmath>
#include <numbers>

namespace wavelorn::dsp {

Biquad biquad_coefs(BiquadType type, double f0, double sample_rate, double db, double q) {
  // A is the square root of the linear gain, hence 40 and not 20: at f0 the peak's gain is (alpha
  // · A) / (alpha / A) = A². For db = 6, A ≈ 1.413 and A² ≈ 1.995.
  const double A = std::pow(10.0, db / 40.0);
  const double w = 2.0 * std::numbers::pi * f0 / sample_rate;
  const double cs = std::cos(w);
  const double sn = std::sin(w);
  double b0, b1, b2, a0, a1, a2;
  if (type == BiquadType::hp) {
    const double alpha = sn / (2.0 * q);
    b0 = (1.0 + cs) / 2.0;
    b1 = -(1.0 + cs);
    b2 = (1.0 + cs) / 2.0;
    a0 = 1.0 + alpha;
    a1 = -2.0 * cs;
    a2 = 1.0 - alpha;
  } else if (type == BiquadType::peak) {
    const double alpha = sn / (2.0 * q);
    b0 = 1.0 + alpha * A;
    b1 = -2.0 * cs;
    b2 = 1.0 - alpha * A;
    a0 = 1.0 + alpha / A;
    a1 = -2.0 * cs;
    a2 = 1.0 - alpha / A;
  } else {
    // Shelf slope 1: α = sin w / 2 × √((A + 1/A)(1/S − 1) + 2) with S = 1.
    const double alpha = sn / 2.0 * std::numbers::sqrt2;
    const double s = 2.0 * std::sqrt(A) * alpha;
    if (type == BiquadType::lowshelf) {
      b0 = A * ((A + 1.0) - (A - 1.0) * cs + s);
      b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
      b2 = A * ((A + 1.0) - (A - 1.0) * cs - s);
      a0 = (A + 1.0) + (A - 1.0) * cs + s;
      a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
      a2 = (A + 1.0) + (A - 1.0) * cs - s;
    } else {
      b0 = A * ((A + 1.0) + (A - 1.0) * cs + s);
      b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
      b2 = A * ((A + 1.0) + (A - 1.0) * cs - s);
      a0 = (A + 1.0) - (A - 1.0) * cs + s;
      a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
      a2 = (A + 1.0) - (A - 1.0) * cs - s;
    }
  }
  // Dividing by a0 lets biquad_run leave it out of its recursion.
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

void biquad_run(std::span<const float> in, const Biquad& c, std::span<float> out) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double x0 = in[i];  // read before the write: `out` may be `in`
    const double y0 = c.b0 * x0 + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    out[i] = static_cast<float>(y0);
    // The older value moves first, or x1 would be lost. y1 keeps the double y0, so rounding to
    // float never feeds back.
    x2 = x1;
    x1 = x0;
    y2 = y1;
    y1 = y0;
  }
}

}  // namespace wavelorn::dsp
