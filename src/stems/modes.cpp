/*
 * Holds the fixed table of separation modes and turns the page's mode code and format into entries
 * and labels. The table is built on first use and lives until the program ends, so pointers from
 * find_mode stay valid.
 */
#include "stems/modes.h"

namespace wavelorn::stems {

namespace {

const std::array<SeparationMode, 4>& modes() {
  // StemService also uses these stem names as file names when it looks for an earlier result, so
  // they must match what the tool writes.
  static const std::array<SeparationMode, 4> table{{
      {"2", "htdemucs_ft", "vocals + instrumental", {"vocals", "instrumental"}, true},
      {"4", "htdemucs_ft", "4 stems", {"drums", "bass", "other", "vocals"}, false},
      {"4fast", "htdemucs", "4 stems fast", {"drums", "bass", "other", "vocals"}, false},
      {"6", "htdemucs_6s", "6 stems", {"drums", "bass", "other", "vocals", "guitar", "piano"}, false},
  }};
  return table;
}

}  // namespace

const SeparationMode* find_mode(std::string_view code) {
  for (const auto& mode : modes()) {
    if (mode.code == code) return &mode;
  }
  return nullptr;
}

// Case counts: "MP3" gives "wav".
std::string_view format_from(std::string_view requested) { return requested == "mp3" ? "mp3" : "wav"; }

std::string folder_label(const SeparationMode& mode, std::string_view format) {
  std::string label(mode.label);
  if (format == "mp3") label += ", mp3";
  return label;
}

}  // namespace wavelorn::stems
