/*
 * Makes the parent folders, then leaves the replacing to write_whole_file; a folder failure ends
 * the save before the target is touched.
 */
#include "files/save_file.h"

#include <filesystem>

#include "files/whole_file_writer.h"

namespace wavelorn::files {

namespace fs = std::filesystem;

Status save_file(const std::string& path, const bridge::Bytes& bytes) {
  const fs::path target(path);
  // A bare name such as "a.wav" has no parent, so there is no folder to make.
  if (target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail("Could not make the folder " + target.parent_path().string() + ": " + ec.message());
  }
  auto saved =
      write_whole_file(target, std::nullopt, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
  if (!saved) return fail("Could not save " + path + ": " + saved.error());
  return ok_status();
}

}  // namespace wavelorn::files
