/*
 * Builds the test signals sample by sample from formulas, so equal arguments give equal audio. The
 * drum, click and chord generators start from a silent buffer and add each sound through strike,
 * which lets sounds overlap and cuts them off at the end of the buffer. Times are in seconds and
 * become sample positions only in samples_in.
 */
#include "signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace wavelorn::dsp::signals {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A fixed-seed generator of white noise in −1 … 1.
class Noise {
 public:
  double next() {
    // The multiplication and addition wrap modulo 2^64, which unsigned arithmetic defines. The top
    // 53 bits then fill a double exactly, giving −1 up to but not including 1.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

std::size_t samples_in(double seconds, double sr) { return static_cast<std::size_t>(std::llround(seconds * sr)); }

// Adds `length` seconds of voice(t) starting at `at` seconds.
template <typename Voice>
void strike(Samples& out, double at, double length, double sr, Voice voice) {
  const std::size_t from = samples_in(at, sr);
  // A sound that runs past the end is cut short, and one that starts past it adds nothing, so
  // callers need no checks of their own.
  const std::size_t to = std::min(out.size(), from + samples_in(length, sr));
  for (std::size_t i = from; i < to; ++i) out[i] += static_cast<float>(voice(static_cast<double>(i - from) / sr));
}

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

}  // namespace

Samples silence(double seconds, double sr) { return Samples(samples_in(seconds, sr), 0.0f); }

Samples sine(double hz, double seconds, double sr, double amplitude) {
  Samples out(samples_in(seconds, sr));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * static_cast<double>(i) / sr));
  return out;
}

std::vector<double> beat_times(double bpm, double seconds, double offset) {
  std::vector<double> times;
  // Each time is computed from k rather than by repeated addition, so rounding errors don't build
  // up over a long track.
  for (int k = 0; offset + k * 60.0 / bpm < seconds; ++k) times.push_back(offset + k * 60.0 / bpm);
  return times;
}

Samples clicks(const std::vector<double>& times, double seconds, double sr) {
  Samples out = silence(seconds, sr);
  for (const double t : times)
    strike(out, t, 0.01, sr, [](double s) { return 0.8 * std::exp(-s / 0.002) * std::sin(kTwoPi * 1000.0 * s); });
  return out;
}

Samples drums(const DrumPattern& pattern, double seconds, double sr) {
  Samples out = silence(seconds, sr);
  // A new generator for each call restarts the sequence. Snare and hats draw from it in turn, so
  // reordering the strikes below changes the noise in each hit.
  Noise noise;
  const double beat = 60.0 / pattern.bpm;
  // A pitch-dropping sine for the kick, noise over a tone for the snare, a bright short tick
  // (alternately signed noise) for the hats.
  const auto kick = [](double s) {
    // The phase is the integral of a frequency falling from 150 Hz to 50 Hz: its slope is 50 +
    // 100·exp(−s / 0.03). Putting a changing frequency straight into sin(2π·f·s) would give a
    // different pitch curve.
    const double phase = kTwoPi * (50.0 * s + 100.0 * 0.03 * (1.0 - std::exp(-s / 0.03)));
    return 0.9 * std::exp(-s / 0.08) * std::sin(phase);
  };
  const auto snare = [&noise](double s) {
    return std::exp(-s / 0.04) * (0.45 * noise.next() + 0.3 * std::sin(kTwoPi * 190.0 * s));
  };
  int sign = 1;
  const auto hat = [&noise, &sign](double s) {
    sign = -sign;
    // The sign flips on every sample, which puts that half of the tick at half the sample rate.
    return 0.18 * std::exp(-s / 0.008) * (0.5 * noise.next() + 0.5 * sign);
  };
  for (int k = 0; k * beat < seconds; ++k) {
    const double t = k * beat;
    if (pattern.four_on_the_floor || k % 2 == 0) strike(out, t, 0.3, sr, kick);
    if (k % 2 == 1) strike(out, t, 0.2, sr, snare);
    strike(out, t, 0.05, sr, hat);
    // At 120 bpm a beat lasts 0.5 s, so an offbeat of 2/3 puts this hat 0.333 s after the beat.
    strike(out, t + pattern.offbeat * beat, 0.05, sr, hat);
  }
  return out;
}

Samples chords(int tonic, bool minor, double seconds, double sr) {
  // Scale degrees of each chord, in semitones above the tonic.
  const std::vector<std::vector<int>> major_cadence = {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}};
  const std::vector<std::vector<int>> minor_cadence = {{0, 3, 7}, {5, 8, 12}, {7, 11, 14}, {0, 3, 7}};
  const auto& cadence = minor ? minor_cadence : major_cadence;
  constexpr double kChordSeconds = 2.0;
  const int root = 48 + tonic;  // the tonic in the octave above C3
  Samples out = silence(seconds, sr);
  for (int c = 0; c * kChordSeconds < seconds; ++c) {
    // The cadence starts over every 8 s, and a length that is no multiple of 2 s cuts the last
    // chord short.
    const std::vector<int>& chord = cadence[c % cadence.size()];
    // The bass is the chord's own root an octave down, not the key's tonic: for the second chord
    // in C that is 48 − 12 + 5 = 41.
    std::vector<int> notes{root - 12 + chord[0]};
    for (const int degree : chord) notes.push_back(root + degree);
    for (const int midi : notes) {
      const double hz = note_hz(midi);
      strike(out, c * kChordSeconds, kChordSeconds, sr, [hz](double s) {
        double sum = 0.0;
        for (int h = 1; h <= 6; ++h) sum += std::sin(kTwoPi * hz * h * s) / (h * h);
        // Ramps of 10 ms at both ends bring each note to zero, so chord changes make no click.
        const double fade = std::min({1.0, s / 0.01, (kChordSeconds - s) / 0.01});
        return 0.08 * fade * sum;
      });
    }
  }
  return out;
}

void mix_into(Samples& a, const Samples& b, double gain) {
  if (a.size() < b.size()) a.resize(b.size(), 0.0f);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] = static_cast<float>(a[i] + gain * b[i]);
}

}  // namespace wavelorn::dsp::signals
