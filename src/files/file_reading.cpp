/*
 * Reads whole files in layers: open_regular_file yields a checked descriptor, read_whole_file
 * reads it to its end, read_file puts the path into the failure message, and read_text adds the
 * UTF-8 check. The descriptor is held by an OpenFile, so each way out closes it.
 */
#include "files/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/os_error.h"
#include "core/utf8.h"

namespace wavelorn::files {

// The descriptor is negative after a move or a failed open, and then there is nothing to close.
OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<OpenFile> open_regular_file(const std::filesystem::path& path) {
  // Non-blocking, so that opening a pipe with no writer cannot hang us before the check below.
  OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.fd() < 0) return fail(os_error());
  struct stat status {};
  // Asking the descriptor, not the path, checks the very file that will be read, even if the path
  // is replaced meanwhile.
  if (::fstat(file.fd(), &status) != 0) return fail(os_error());
  // fstat succeeded, so errno holds no reason for this refusal and the code is given explicitly.
  if (S_ISDIR(status.st_mode)) return fail(os_error(EISDIR));
  if (!S_ISREG(status.st_mode)) return fail("not a regular file");
  // Regular files ignore O_NONBLOCK; clear it anyway so reads behave as usual everywhere.
  ::fcntl(file.fd(), F_SETFL, 0);
  return file;
}

Result<bridge::Bytes> read_whole_file(const std::filesystem::path& path) {
  auto file = open_regular_file(path);
  if (!file) return std::move(file).take_error();
  struct stat status {};
  ::fstat(file->fd(), &status);
  const auto too_large = [] {
    return fail("the file is too large to open (more than " + std::to_string(max_read_bytes >> 30) + " GB)");
  };
  if (static_cast<std::uint64_t>(status.st_size) > max_read_bytes) return too_large();
  bridge::Bytes bytes(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  for (;;) {
    // The file may have grown since the size was taken.
    if (filled == bytes.size()) {
      if (filled > max_read_bytes) return too_large();
      // Without free room, read would return 0 and look like the end. A file of 100 bytes fills
      // its buffer, which grows to 65,636 bytes, and the next read returns 0 and ends the loop.
      bytes.resize(bytes.size() + 64 * 1024);
    }
    const ssize_t got = ::read(file->fd(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error());
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

Result<bridge::Bytes> read_file(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return fail("Could not read " + path + ": " + bytes.error());
  return bytes;
}

Result<std::string> read_text(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return std::move(bytes).take_error();
  std::string text(bytes->begin(), bytes->end());
  if (!utf8::is_valid(text)) return fail("Could not read " + path + ": the file is not UTF-8 text");
  return text;
}

}  // namespace wavelorn::files
