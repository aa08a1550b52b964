/*
 * Reduces a stat result to the size and modification time the page receives as JSON.
 */
#include "files/file_info.h"

namespace wavelorn::files {

FileFacts facts_of(const struct stat& status) {
  const auto& time = status.st_mtim;
  // For example, 12 seconds and 345,678,901 nanoseconds give 12,345; the rest of the nanoseconds
  // is cut off, not rounded.
  const std::int64_t modified = time.tv_sec < 0 ? 0 : std::int64_t(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
  return {static_cast<std::uint64_t>(status.st_size), modified};
}

std::optional<FileFacts> file_info(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return std::nullopt;
  return facts_of(status);
}

bridge::Json facts_json(const FileFacts& facts) { return {{"size", facts.size}, {"modified", facts.modified}}; }

}  // namespace wavelorn::files
