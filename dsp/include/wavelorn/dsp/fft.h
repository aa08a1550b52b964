#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace wavelorn::dsp {

// An exact forward discrete Fourier transform, X[k] = Σ x[n] e^(−2πi kn/N), computed in place by
// radix-2 decimation in time. The plan (twiddles and the bit-reversal order) is made once per
// size and reused for every frame.
class Fft {
 public:
  // size: a power of two, at least 1.
  explicit Fft(std::size_t size);

  std::size_t size() const { return size_; }

  // Transforms re + i·im in place; both spans must hold size() values.
  void forward(std::span<double> re, std::span<double> im) const;

 private:
  std::size_t size_;
  std::vector<double> cos_;         // cos(2πk/N), k < N/2
  std::vector<double> sin_;         // sin(2πk/N), k < N/2
  std::vector<std::size_t> swaps_;  // pairs (i, j), i < j, exchanged by bit reversal
};

}  // namespace wavelorn::dsp
