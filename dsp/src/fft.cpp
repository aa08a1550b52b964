/*
 * Computes an unscaled radix-2 FFT in place on separate real and imaginary arrays, whose size must
 * be a power of two. The constructor tabulates half a turn of cosines and sines plus the
 * bit-reversal swaps. The transform only reads these tables, reordering the input first and then
 * merging ever longer spans.
 */
#include "wavelorn/dsp/fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace wavelorn::dsp {

Fft::Fft(std::size_t size) : size_(size) {
  const std::size_t half = size / 2;
  cos_.resize(half);
  sin_.resize(half);
  for (std::size_t k = 0; k < half; ++k) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
    cos_[k] = std::cos(angle);
    sin_[k] = std::sin(angle);
  }
  // Here j counts up with its bits mirrored; i < j keeps each pair once, since a second swap would
  // undo the first. Size 8 gives (1, 4) and (3, 6).
  for (std::size_t i = 1, j = 0; i < size; ++i) {
    std::size_t bit = half;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) {
      swaps_.push_back(i);
      swaps_.push_back(j);
    }
  }
}

void Fft::forward(std::span<double> re, std::span<double> im) const {
  for (std::size_t s = 0; s < swaps_.size(); s += 2) {
    std::swap(re[swaps_[s]], re[swaps_[s + 1]]);
    std::swap(im[swaps_[s]], im[swaps_[s + 1]]);
  }
  for (std::size_t span = 1; span < size_; span *= 2) {
    const std::size_t stride = size_ / (2 * span);  // twiddle step for this stage
    for (std::size_t start = 0; start < size_; start += 2 * span) {
      for (std::size_t k = 0; k < span; ++k) {
        const double wr = cos_[k * stride];
        const double wi = -sin_[k * stride];
        const std::size_t a = start + k;
        const std::size_t b = a + span;
        const double tr = re[b] * wr - im[b] * wi;
        const double ti = re[b] * wi + im[b] * wr;
        // Index b goes first, while a still holds its old value.
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

}  // namespace wavelorn::dsp
