/*
 * Sums products in eight double-precision partial sums, using the block type that the build target
 * selects. Whole blocks of eight samples go through Block, the remainder is added to the same sums
 * in Partials, and total() folds them into one value. Every variant puts sample i into partial sum
 * i mod 8, so the grouping of the additions does not depend on the target.
 */
#include "dot_product.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavelorn::dsp {
namespace {

constexpr std::size_t kLanes = 8;

// The eight partial sums, the tail (n mod 8 samples) added lane by lane, then the fixed
// combination.
struct Partials {
  double s[kLanes] = {};

  // `from` must be a multiple of 8 with fewer than 8 samples left, or the index would run past s.
  // With n = 19 and from = 16, samples 16, 17 and 18 join s[0], s[1] and s[2].
  template <typename T>
  void add_tail(const T* a, const T* b, std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < n; ++i) s[i - from] += static_cast<double>(a[i]) * b[i];
  }
  // Floating-point addition is not associative, so another grouping could change the last bits of
  // the result.
  double total() const { return ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7])); }
};

#if defined(__wasm_simd128__)

// lanes[k] holds partial sums 2k and 2k + 1.
struct Block {
  v128_t lanes[4] = {wasm_f64x2_splat(0), wasm_f64x2_splat(0), wasm_f64x2_splat(0), wasm_f64x2_splat(0)};

  // Samples 0-1, 2-3, 4-5 and 6-7 of an 8-sample block, widened to double.
  static void widen(const float* p, v128_t out[4]) {
    const v128_t lo = wasm_v128_load(p);
    const v128_t hi = wasm_v128_load(p + 4);
    out[0] = wasm_f64x2_promote_low_f32x4(lo);
    // The promotion converts only the two lower floats, so the upper pair is first moved down.
    out[1] = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(lo, lo, 2, 3, 2, 3));
    out[2] = wasm_f64x2_promote_low_f32x4(hi);
    out[3] = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(hi, hi, 2, 3, 2, 3));
  }
  static void widen(const double* p, v128_t out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = wasm_v128_load(p + 2 * k);
  }
  void accumulate(const v128_t x[4], const v128_t y[4]) {
    for (int k = 0; k < 4; ++k) lanes[k] = wasm_f64x2_add(lanes[k], wasm_f64x2_mul(x[k], y[k]));
  }
  Partials partials() const {
    Partials p;
    for (int k = 0; k < 4; ++k) {
      p.s[2 * k] = wasm_f64x2_extract_lane(lanes[k], 0);
      p.s[2 * k + 1] = wasm_f64x2_extract_lane(lanes[k], 1);
    }
    return p;
  }
};

#elif defined(__SSE2__)

// The same pairing of sums as in the WebAssembly block. The unaligned loads let a caller start at
// any sample.
struct Block {
  __m128d lanes[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};

  static void widen(const float* p, __m128d out[4]) {
    const __m128 lo = _mm_loadu_ps(p);
    const __m128 hi = _mm_loadu_ps(p + 4);
    out[0] = _mm_cvtps_pd(lo);
    // Only the low two floats are converted, so movehl brings samples 2 and 3 down first.
    out[1] = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
    out[2] = _mm_cvtps_pd(hi);
    out[3] = _mm_cvtps_pd(_mm_movehl_ps(hi, hi));
  }
  static void widen(const double* p, __m128d out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = _mm_loadu_pd(p + 2 * k);
  }
  void accumulate(const __m128d x[4], const __m128d y[4]) {
    for (int k = 0; k < 4; ++k) lanes[k] = _mm_add_pd(lanes[k], _mm_mul_pd(x[k], y[k]));
  }
  Partials partials() const {
    Partials p;
    for (int k = 0; k < 4; ++k) _mm_storeu_pd(&p.s[2 * k], lanes[k]);
    return p;
  }
};

#else

// Plain fallback with one array element per partial sum, so partials() copies straight across.
struct Block {
  double lanes[kLanes] = {};

  template <typename T>
  static void widen(const T* p, double out[kLanes]) {
    for (std::size_t k = 0; k < kLanes; ++k) out[k] = p[k];
  }
  void accumulate(const double x[kLanes], const double y[kLanes]) {
    for (std::size_t k = 0; k < kLanes; ++k) lanes[k] += x[k] * y[k];
  }
  Partials partials() const {
    Partials p;
    for (std::size_t k = 0; k < kLanes; ++k) p.s[k] = lanes[k];
    return p;
  }
};

#endif

using Wide = decltype(Block::lanes);

}  // namespace

double dot(const float* a, const float* b, std::size_t n) {
  // For n = 19 this is 16; below 8 it is 0, and the tail does all the work.
  const std::size_t whole = n - n % kLanes;
  Block sum;
  Wide x, y;
  for (std::size_t i = 0; i < whole; i += kLanes) {
    Block::widen(a + i, x);
    Block::widen(b + i, y);
    sum.accumulate(x, y);
  }
  Partials p = sum.partials();
  p.add_tail(a, b, whole, n);
  return p.total();
}

// One pass gives both x·y and x·x, widening x once per block; the energy of y is not computed.
DotAndEnergy dot_and_energy(const double* x, const double* y, std::size_t n) {
  const std::size_t whole = n - n % kLanes;
  Block cross, energy;
  Wide xs, ys;
  for (std::size_t i = 0; i < whole; i += kLanes) {
    Block::widen(x + i, xs);
    Block::widen(y + i, ys);
    cross.accumulate(xs, ys);
    energy.accumulate(xs, xs);
  }
  Partials c = cross.partials();
  Partials e = energy.partials();
  c.add_tail(x, y, whole, n);
  e.add_tail(x, x, whole, n);
  return {c.total(), e.total()};
}

}  // namespace wavelorn::dsp
