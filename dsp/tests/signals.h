#pragma once
// Test and benchmark signals, synthesised in code: clicks, drum patterns, harmonic chords,
// sines. Noise comes from a fixed-seed generator, so every run hears the same signal.

#include <vector>

namespace wavelorn::dsp::signals {

using Samples = std::vector<float>;

Samples silence(double seconds, double sr);
Samples sine(double hz, double seconds, double sr, double amplitude = 0.5);

// A short decaying 1 kHz burst at each time (seconds).
Samples clicks(const std::vector<double>& times, double seconds, double sr);
// Beat times offset, offset + 60/bpm, … below seconds.
std::vector<double> beat_times(double bpm, double seconds, double offset = 0.0);

struct DrumPattern {
  double bpm;
  // Off-beat eighths land this share of a beat after the beat: 0.5 straight, 2/3 triplet swing.
  double offbeat = 0.5;
  bool four_on_the_floor = false;  // kick on every beat, not on 1 and 3 only
};
// Kick, snare on 2 and 4, closed hi-hats on eighths.
Samples drums(const DrumPattern& pattern, double seconds, double sr);

// A cadence in the key with tonic pitch class `tonic` (0 = C): I–IV–V–I in major, i–iv–V–i
// in minor, two seconds per chord with the root doubled in the bass, each note a tone with
// six harmonics falling off as 1/h².
Samples chords(int tonic, bool minor, double seconds, double sr);

// Adds b into a (a is extended when shorter), scaled.
void mix_into(Samples& a, const Samples& b, double gain = 1.0);

}  // namespace wavelorn::dsp::signals
