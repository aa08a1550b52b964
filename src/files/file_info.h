#pragma once
// Size and modification time of a file, as the page keys its caches by them.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "bridge/command.h"

namespace wavelorn::files {

struct FileFacts {
  std::uint64_t size = 0;
  // Whole milliseconds since 1970-01-01 00:00 UTC; 0 for anything earlier.
  std::int64_t modified = 0;
};

FileFacts facts_of(const struct stat& status);

// Follows links. Nothing when the path is missing, cannot be looked up, or is a folder.
std::optional<FileFacts> file_info(const std::filesystem::path& path);

// { size, modified }, as the page receives it.
bridge::Json facts_json(const FileFacts& facts);

}  // namespace wavelorn::files
