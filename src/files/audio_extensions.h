#pragma once

#include <array>
#include <string_view>

#include "core/ascii.h"

namespace wavelorn::files {

// The audio files the library lists; the page's own list (AUDIO_EXT) is the same.
inline constexpr std::array<std::string_view, 11> audio_extensions = {"mp3", "wav", "ogg",  "oga",  "flac", "m4a",
                                                                      "aac", "aif", "aiff", "opus", "webm"};

// True when the name's extension, in any letter case, is one of the audio extensions.
constexpr bool is_audio_file_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  for (const auto known : audio_extensions) {
    if (ascii::iequals(extension, known)) return true;
  }
  return false;
}

}  // namespace wavelorn::files
