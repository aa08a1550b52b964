#include "song.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "signals.h"
#include "wav_file.h"

namespace wavelorn::dsp::bench {

std::vector<std::vector<float>> song() {
  using namespace signals;
  const Samples beat = drums({124, 0.5, true}, kSongSeconds, kSongSampleRate);
  const Samples harmony = chords(9, true, kSongSeconds, kSongSampleRate);
  // Drums a little left, chords a little right: the channels differ as in a real mix.
  Samples left = beat, right = harmony;
  mix_into(left, harmony, 0.7);
  mix_into(right, beat, 0.7);
  return {left, right};
}

std::vector<std::vector<float>> song_as_written() {
  std::stringstream file;
  std::string error;
  wav::write(file, {kSongSampleRate, song()}, wav::Encoding::pcm16);
  auto audio = wav::read(file, error);
  if (!audio) throw std::runtime_error("the benchmark song does not read back: " + error);
  return std::move(audio->channels);
}

}  // namespace wavelorn::dsp::bench
