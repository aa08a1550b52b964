#pragma once
// Writing a file whole or not at all: the content goes into a temporary file beside the target,
// which then takes the target's place in one step. A failure at any point leaves whatever was
// at the target untouched and no temporary file behind.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/result.h"

namespace wavelorn::files {

// Fills the temporary file through its descriptor; fails with the system's reason.
using FileFiller = std::function<Status(int fd)>;

// A written and synced temporary file in the folder it is meant for, not yet under its name.
// Removed when dropped, unless it was placed.
class PendingFile {
 public:
  // `mode` is the file's permission bits; when absent, the usual ones (0666 less the umask).
  static Result<PendingFile> write(const std::filesystem::path& folder, std::optional<mode_t> mode,
                                   const FileFiller& fill);
  PendingFile(PendingFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();

  // Takes the name `target`, in its folder, replacing what is there.
  Status replace(const std::filesystem::path& target);
  // Takes the name `target`, in its folder, only when nothing is there yet; false when something
  // is (the file stays pending), so that a name claimed at the same moment is never replaced.
  Result<bool> claim(const std::filesystem::path& target);

 private:
  explicit PendingFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once placed
};

// `mode` is the new file's permission bits; when absent, the replaced file keeps its own and a
// new file gets the usual ones (0666 less the umask). A target that is a link is written
// through: the file it names is replaced and the link stays. Fails with the system's reason.
// The target's folder must exist.
Status write_whole_file(const std::filesystem::path& target, std::optional<mode_t> mode, const FileFiller& fill);

// Writes all of `size` bytes at `data` to `fd`; fails with the system's reason.
Status write_all(int fd, const void* data, std::size_t size);

}  // namespace wavelorn::files
