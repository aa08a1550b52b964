// wavelorn-master: master a WAV file to a loudness target the way the editor's export does.
//
//   wavelorn-master [--json] IN.wav OUT.wav TARGET [STYLE]
//
// TARGET is stream, apple, loud or club; STYLE clean (the default), warm, bright or punchy.
// OUT.wav is 32-bit float. Prints what was done: the loudness before and after, the true peak,
// the gain and the deepest limiting, and the glue compressor's mean reduction; --json prints it
// as a JSON object with full precision (before and after null for a silent file, which is
// written unchanged). Exits with 1 when a file could not be read or written, 2 on a usage error.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "wav_file.h"
#include "wavelorn/dsp/master_presets.h"
#include "wavelorn/dsp/mastering.h"

namespace {

using namespace wavelorn;

constexpr const char* kUsage =
    "usage: wavelorn-master [--json] IN.wav OUT.wav TARGET [STYLE]\n"
    "  TARGET: stream, apple, loud or club; STYLE: clean, warm, bright or punchy\n";

std::string as_json(const dsp::MasterResult& r) {
  if (r.silent) return "{\"silent\":true,\"before\":null,\"after\":null}";
  char text[512];
  std::snprintf(text, sizeof text,
                "{\"silent\":false,\"before\":%.17g,\"after\":%.17g,\"truePeak\":%.17g,\"gain\":%.17g,"
                "\"limGr\":%.17g,\"compGr\":%.17g}",
                r.before, r.after, r.true_peak, r.gain, r.limiter_reduction, r.glue_reduction);
  return text;
}

std::string as_text(const dsp::MasterResult& r) {
  if (r.silent) return "nothing to master (silent)";
  char text[256];
  std::snprintf(text, sizeof text,
                "mastered from %.1f to %.1f LUFS, peak %.1f dBTP, gain %.1f dB, limiter up to %.1f dB, glue %.1f dB",
                r.before, r.after, r.true_peak, r.gain, r.limiter_reduction, r.glue_reduction);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool json = !args.empty() && args.front() == "--json";
  if (json) args.erase(args.begin());
  const auto target = args.size() >= 3 ? dsp::master_target(args[2]) : std::nullopt;
  const auto style = dsp::master_style(args.size() == 4 ? args[3] : "clean");
  if (args.size() < 3 || args.size() > 4 || !target || !style) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string in(args[0]), out(args[1]);
  std::string error;
  auto audio = wav::read(in, error);
  if (!audio) {
    std::fprintf(stderr, "Could not read %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  const std::vector<std::span<float>> channels(audio->channels.begin(), audio->channels.end());
  const dsp::MasterResult result = dsp::master_buffer(channels, audio->sample_rate, *target, *style);
  if (!wav::write(out, *audio, wav::Encoding::float32, error)) {
    std::fprintf(stderr, "Could not save %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::puts((json ? as_json(result) : in + ": " + as_text(result)).c_str());
  return 0;
}
