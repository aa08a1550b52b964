#pragma once
// Reading files whole. Failures carry only the system's reason; each command words its own
// message around it.

#include <filesystem>
#include <string>

#include "bridge/command.h"
#include "core/result.h"

namespace wavelorn::files {

// The largest file read whole: a larger one could never reach the page, and reading it would only
// fill the memory.
inline constexpr std::uint64_t max_read_bytes = bridge::max_page_bytes;

// An open file descriptor, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Opens a regular file for reading (links followed). Anything else fails: a pipe or a device
// would block or never end.
Result<OpenFile> open_regular_file(const std::filesystem::path& path);

// Fails for a file larger than max_read_bytes, without reading it.
Result<bridge::Bytes> read_whole_file(const std::filesystem::path& path);

// The file's bytes; "Could not read {path}: {reason}".
Result<bridge::Bytes> read_file(const std::string& path);
// The file's text, which must be valid UTF-8; "Could not read {path}: {reason}".
Result<std::string> read_text(const std::string& path);

}  // namespace wavelorn::files
