// bench-song OUT.wav: writes the benchmark song as 16-bit PCM, the format every outside
// stretcher reads.

#include <cstdio>

#include "song.h"
#include "wav_file.h"

int main(int argc, char** argv) {
  using namespace wavelorn;
  if (argc != 2) {
    std::fputs("usage: bench-song OUT.wav\n", stderr);
    return 2;
  }
  std::string error;
  if (!wav::write(argv[1], {dsp::bench::kSongSampleRate, dsp::bench::song()}, wav::Encoding::pcm16, error)) {
    std::fprintf(stderr, "Could not save %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
