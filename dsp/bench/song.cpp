#include "song.h"

#include "signals.h"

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

}  // namespace wavelorn::dsp::bench
