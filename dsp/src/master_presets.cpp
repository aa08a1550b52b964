#include "wavelorn/dsp/master_presets.h"

#include <array>

namespace wavelorn::dsp {
namespace {

struct NamedTarget {
  std::string_view key;
  MasterTarget target;
};

// Where the finished file is going: the loudness that place normalises to, and a peak limit
// that survives its lossy encoders (the louder targets accept a little more).
constexpr std::array kTargets{
    NamedTarget{"stream", {-14, -1}},
    NamedTarget{"apple", {-16, -1}},
    NamedTarget{"loud", {-11, -1}},
    NamedTarget{"club", {-9, -0.5}},
};

using enum BiquadType;

// Every coloured style first removes rumble below 25 Hz that would only eat headroom; the
// compressor thresholds give about 1.5–2 dB of compression on the loud parts of typical songs.
constexpr EqMove kWarm[] = {{hp, 25}, {lowshelf, 120, 1.5}, {peak, 3000, -0.8, 0.8}, {highshelf, 9000, -1}};
constexpr EqMove kBright[] = {{hp, 25}, {peak, 300, -1, 0.9}, {highshelf, 10000, 2}};
constexpr EqMove kPunchy[] = {{hp, 25}, {lowshelf, 80, 2}, {peak, 400, -1.5, 0.9}, {highshelf, 9000, 1}};
constexpr GlueSettings kGentleGlue{-3, 2, 0.03, 0.25};
constexpr GlueSettings kPunchyGlue{-2, 3, 0.02, 0.15};

}  // namespace

std::optional<MasterTarget> master_target(std::string_view key) {
  for (const NamedTarget& t : kTargets)
    if (t.key == key) return t.target;
  return std::nullopt;
}

std::optional<MasterStyle> master_style(std::string_view key) {
  if (key == "clean") return MasterStyle{};
  if (key == "warm") return MasterStyle{kWarm, kGentleGlue};
  if (key == "bright") return MasterStyle{kBright, kGentleGlue};
  if (key == "punchy") return MasterStyle{kPunchy, kPunchyGlue};
  return std::nullopt;
}

}  // namespace wavelorn::dsp
