// wavelorn-stretch: time-stretch a WAV file the way the editor does, keeping the pitch.
//
//   wavelorn-stretch [--pcm16] IN.wav RATE OUT.wav
//
// RATE is input seconds per second of output (1.06 plays 6 % faster). OUT.wav is 32-bit float
// unless --pcm16 is given. Exits with 1 when a file could not be read or written, 2 on a usage
// error.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "wav_file.h"
#include "wavelorn/dsp/wsola.h"

int main(int argc, char** argv) {
  using namespace wavelorn;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto encoding = wav::Encoding::float32;
  if (!args.empty() && args.front() == "--pcm16") {
    encoding = wav::Encoding::pcm16;
    args.erase(args.begin());
  }
  char* end = nullptr;
  const double rate = args.size() == 3 ? std::strtod(std::string(args[1]).c_str(), &end) : 0.0;
  if (args.size() != 3 || *end != '\0' || !std::isfinite(rate) || rate <= 0) {
    std::fputs("usage: wavelorn-stretch [--pcm16] IN.wav RATE OUT.wav  (RATE > 0)\n", stderr);
    return 2;
  }
  const std::string in(args[0]), out(args[2]);
  std::string error;
  const auto audio = wav::read(in, error);
  if (!audio) {
    std::fprintf(stderr, "Could not read %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  const std::vector<dsp::Channel> channels(audio->channels.begin(), audio->channels.end());
  const wav::Audio stretched{audio->sample_rate, dsp::wsola_stretch(channels, rate, audio->sample_rate)};
  if (!wav::write(out, stretched, encoding, error)) {
    std::fprintf(stderr, "Could not save %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
