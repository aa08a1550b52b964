#pragma once
// The separation modes the page offers, and the output formats.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wavelorn::stems {

struct SeparationMode {
  std::string_view code;   // what the page sends
  std::string_view model;  // the separation model the tool loads
  std::string_view label;
  std::vector<std::string_view> stems;  // in the tool's order
  bool two_stems;                       // vocals against everything else
};

// The mode with this code, or null for an unknown one.
const SeparationMode* find_mode(std::string_view code);

// "mp3" when asked for exactly that, otherwise "wav".
std::string_view format_from(std::string_view requested);

// The label in folder names: the mode's label, with ", mp3" for MP3 stems ("4 stems, mp3").
std::string folder_label(const SeparationMode& mode, std::string_view format);

}  // namespace wavelorn::stems
