#pragma once
// WAV files for the command-line tools: PCM 16/24/32-bit and 32/64-bit float in, PCM 16-bit or
// 32-bit float out. Samples are converted block by block as they stream, so a file's bytes are
// never held in memory beside its samples.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::wav {

struct Audio {
  double sample_rate = 0;
  std::vector<std::vector<float>> channels;  // planar, equally long
};

// Decodes a WAV stream (it must be seekable). On failure returns nothing and says why in `error`.
std::optional<Audio> read(std::istream& in, std::string& error);
std::optional<Audio> read(const std::filesystem::path& path, std::string& error);

enum class Encoding { pcm16, float32 };

// PCM is clipped to full scale.
bool write(std::ostream& out, const Audio& audio, Encoding encoding);
// Writes beside the destination and renames, so a failed write never leaves half a file.
bool write(const std::filesystem::path& path, const Audio& audio, Encoding encoding, std::string& error);

}  // namespace wavelorn::wav
