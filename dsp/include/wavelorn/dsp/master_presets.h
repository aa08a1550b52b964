#pragma once
// The loudness targets and the sounds that mastering offers.
// WASM CONTRACT: mirrored by page/src/audio/masterPresets.ts (MASTER_TARGETS, MASTER_STYLES),
// which hands its values to the core; the page's tests master through both and compare.

#include <optional>
#include <span>
#include <string_view>

#include "wavelorn/dsp/biquad.h"

namespace wavelorn::dsp {

struct MasterTarget {
  double loudness;    // integrated loudness, LUFS
  double peak_limit;  // true-peak limit, dBTP
};

struct EqMove {
  BiquadType type;
  double hz;
  double db = 0;
  double q = kDefaultQ;
};

struct GlueSettings {
  double above_loudness;  // threshold in dB relative to the mix's loudness
  double ratio;
  double attack;   // seconds
  double release;  // seconds
};

struct MasterStyle {
  std::span<const EqMove> eq;  // in order
  std::optional<GlueSettings> glue;
};

// The target of a key: stream, apple, loud or club; nothing for off and for unknown keys.
std::optional<MasterTarget> master_target(std::string_view key);

// The style of a key: clean, warm, bright or punchy; nothing for unknown keys.
std::optional<MasterStyle> master_style(std::string_view key);

}  // namespace wavelorn::dsp
