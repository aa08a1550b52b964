#pragma once
// The key a separation is remembered by: the SHA-1 of the WAV bytes the page sent, the mode,
// and "mp3" for MP3 stems ("{sha1}-4", "{sha1}-4-mp3"). The page computes the same digest to
// ask for an earlier result without sending the audio.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wavelorn::stems {

// Lower-case hexadecimal.
std::string sha1_hex(std::span<const std::uint8_t> bytes);

std::string separation_key(std::string_view digest, std::string_view mode, std::string_view format);

}  // namespace wavelorn::stems
