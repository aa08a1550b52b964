// wavelorn-analyze: tempo, first beat, key, integrated loudness and true peak of WAV files, for
// checking a library in batch.
//
//   wavelorn-analyze [--json] [--follow T0 PERIOD] FILE.wav…
//
// One line per file. --follow also traces the beats from a known beat at T0 seconds with a
// beat length of PERIOD seconds. --json prints each line as a JSON object with full precision;
// its lufs (LUFS) is null for silence, its truePeak (dBTP) null for digital silence.
// Exits with 1 when a file could not be read, 2 on a usage error.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wav_file.h"
#include "wavelorn/dsp/beat_follow.h"
#include "wavelorn/dsp/key.h"
#include "wavelorn/dsp/loudness.h"
#include "wavelorn/dsp/tempo.h"
#include "wavelorn/dsp/true_peak.h"

namespace {

using namespace wavelorn;

constexpr const char* kUsage = "usage: wavelorn-analyze [--json] [--follow T0 PERIOD] FILE.wav...\n";

// Key names and Camelot wheel numbers, by pitch class.
constexpr const char* kKeyNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
constexpr int kCamelotMajor[12] = {8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, 1};
constexpr int kCamelotMinor[12] = {5, 12, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10};

struct Follow {
  double t0;
  double period;
};

struct Options {
  bool json = false;
  std::optional<Follow> follow;
  std::vector<std::string> files;
};

std::optional<double> number(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const double value = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--follow") {
      if (i + 2 >= argc) return std::nullopt;
      const auto t0 = number(argv[i + 1]);
      const auto period = number(argv[i + 2]);
      // A beat shorter than 0.1 s (600 BPM) or longer than 10 s is no beat: a tiny one would
      // walk billions of steps through the file.
      if (!t0 || !period || !(*period >= 0.1 && *period <= 10.0)) {
        std::fprintf(stderr, "wavelorn-analyze: --follow needs a time and a beat length of 0.1 to 10 seconds\n");
        return std::nullopt;
      }
      options.follow = Follow{*t0, *period};
      i += 2;
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (options.files.empty()) return std::nullopt;
  return options;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

struct Analysis {
  std::optional<dsp::TempoEstimate> tempo;
  std::optional<dsp::KeyEstimate> key;
  double lufs;       // −infinity for silence
  double true_peak;  // dBTP, −infinity for digital silence
  std::optional<dsp::BeatTrace> beats;
};

Analysis analyze(const wav::Audio& audio, const std::optional<Follow>& follow) {
  const std::vector<dsp::Channel> channels(audio.channels.begin(), audio.channels.end());
  Analysis a{dsp::analyze_tempo(channels, audio.sample_rate),
             dsp::detect_key(channels, audio.sample_rate),
             dsp::measure_lufs(channels, audio.sample_rate),
             20.0 * std::log10(dsp::true_peak(channels)),
             {}};
  if (follow) a.beats = dsp::follow_beats(channels, audio.sample_rate, follow->t0, follow->period);
  return a;
}

// A JSON number, or null for what JSON cannot hold (−infinity).
std::string json_number(double value) { return std::isfinite(value) ? format("%.17g", value) : "null"; }

std::string as_json(const std::string& file, const Analysis& a) {
  std::string out = "{\"file\":" + json_string(file) + ",\"tempo\":";
  out += a.tempo ? "{\"bpm\":" + format("%.17g", a.tempo->bpm) +
                       ",\"firstBeat\":" + format("%.17g", a.tempo->first_beat) + "}"
                 : "null";
  out += ",\"key\":";
  out += a.key ? "{\"pc\":" + std::to_string(a.key->pc) + ",\"mode\":\"" +
                     (a.key->mode == dsp::KeyMode::minor ? "minor" : "major") + "\"}"
               : "null";
  out += ",\"lufs\":" + json_number(a.lufs) + ",\"truePeak\":" + json_number(a.true_peak);
  if (a.beats) {
    out += ",\"beats\":{\"first\":" + std::to_string(a.beats->first) + ",\"times\":[";
    for (std::size_t i = 0; i < a.beats->times.size(); ++i) out += (i ? "," : "") + format("%.17g", a.beats->times[i]);
    out += "]}";
  }
  return out + "}";
}

std::string as_text(const std::string& file, const Analysis& a) {
  std::string out = file + ": ";
  out += a.tempo ? format("%g BPM", a.tempo->bpm) + format(", first beat %.3f s", a.tempo->first_beat)
                 : std::string("no tempo (under 4 s)");
  if (a.key) {
    const bool minor = a.key->mode == dsp::KeyMode::minor;
    const int wheel = (minor ? kCamelotMinor : kCamelotMajor)[a.key->pc];
    out += ", key " + std::string(kKeyNames[a.key->pc]) + (minor ? "m" : "") + " (" + std::to_string(wheel) +
           (minor ? "A" : "B") + ")";
  } else {
    out += ", no key (under 1 s)";
  }
  out += std::isfinite(a.lufs) ? format(", %.1f LUFS", a.lufs) : std::string(", silent");
  if (std::isfinite(a.true_peak)) out += format(", true peak %.1f dBTP", a.true_peak);
  if (a.beats) {
    out += "\n  beats from " + std::to_string(a.beats->first) + ":";
    for (const double t : a.beats->times) out += format(" %.3f", t);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int status = 0;
  for (const std::string& file : options->files) {
    std::string error;
    const auto audio = wav::read(file, error);
    if (!audio) {
      std::fprintf(stderr, "Could not read %s: %s\n", file.c_str(), error.c_str());
      if (options->json)
        std::printf("{\"file\":%s,\"error\":%s}\n", json_string(file).c_str(), json_string(error).c_str());
      status = 1;
      continue;
    }
    const Analysis analysis = analyze(*audio, options->follow);
    std::puts((options->json ? as_json(file, analysis) : as_text(file, analysis)).c_str());
    std::fflush(stdout);
  }
  return status;
}
