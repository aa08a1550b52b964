#pragma once
// The benchmark song: four minutes of stereo drums and chords at 44.1 kHz, the same for the
// native benchmarks, the page's benchmarks (through bench-song's WAV) and the outside stretchers.

#include <vector>

namespace wavelorn::dsp::bench {

inline constexpr double kSongSampleRate = 44100;
inline constexpr double kSongSeconds = 240;

std::vector<std::vector<float>> song();

// The song as its 16-bit WAV holds it (clipped to full scale and rounded): what the page's
// benchmarks read, so that loudness and peak figures measure the same samples everywhere.
std::vector<std::vector<float>> song_as_written();

}  // namespace wavelorn::dsp::bench
