#pragma once
// Sums of products of float arrays, accumulated in double precision in one fixed order on every
// target: eight interleaved partial sums (sample i goes to sum i mod 8), combined as
// ((s0 + s4) + (s2 + s6)) + ((s1 + s5) + (s3 + s7)). A float times a float is exact in double,
// so only the order of the additions could differ, and it does not: the WebAssembly build
// (f64x2 lanes), the x86-64 build (SSE2 lanes) and the plain C++ fallback give the same bits.

#include <cstddef>

namespace wavelorn::dsp {

// Σ a[i] × b[i] over i < n.
double dot(const float* a, const float* b, std::size_t n);

struct DotAndEnergy {
  double dot;     // Σ x[i] × y[i]
  double energy;  // Σ x[i]²
};

// Both sums of a similarity measure in one pass over x. The inputs are float samples already
// widened to double (exactly), so that samples compared many times are widened once.
DotAndEnergy dot_and_energy(const double* x, const double* y, std::size_t n);

}  // namespace wavelorn::dsp
