#include "files/whole_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "core/os_error.h"

namespace wavelorn::files {

namespace fs = std::filesystem;

namespace {

// Hidden, so that a folder listing never shows it, and short, so that it fits wherever the
// target's own name does.
fs::path temporary_name(const fs::path& folder) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char name[40];
  std::snprintf(name, sizeof name, ".wavelorn-%016llx.part", static_cast<unsigned long long>(random()));
  return folder / name;
}

// A link is written through to the file it names; anything else is written where it is.
fs::path written_path(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(target, ec)) return target;
  const fs::path resolved = fs::weakly_canonical(target, ec);
  return ec ? target : resolved;
}

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// The rename is only durable once the folder's own entry list is on disk.
void sync_folder_of(const fs::path& file) {
  const int fd = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status write_all(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t wrote = ::write(fd, at, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return fail(os_error());
    }
    at += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return ok_status();
}

Result<PendingFile> PendingFile::write(const fs::path& folder, std::optional<mode_t> mode, const FileFiller& fill) {
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    temporary = temporary_name(folder);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(os_error());

  PendingFile pending(temporary);  // removed on every failure below
  const auto abandon = [&](std::string reason) -> Error {
    if (fd >= 0) ::close(fd);
    return fail(std::move(reason));
  };
  if (auto filled = fill(fd); !filled) return abandon(filled.error());
  if (mode && ::fchmod(fd, *mode) != 0) return abandon(os_error());
  if (::fsync(fd) != 0) return abandon(os_error());
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(os_error());
  return pending;
}

PendingFile::~PendingFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

Status PendingFile::replace(const fs::path& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) return fail(os_error());
  path_.clear();
  sync_folder_of(target);
  return ok_status();
}

Result<bool> PendingFile::claim(const fs::path& target) {
  int moved = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without that kind of rename: a hard link also refuses to replace.
    moved = ::link(path_.c_str(), target.c_str());
    if (moved == 0) ::unlink(path_.c_str());
  }
  if (moved != 0) {
    if (errno == EEXIST) return false;
    return fail(os_error());
  }
  path_.clear();
  sync_folder_of(target);
  return true;
}

Status write_whole_file(const fs::path& target, std::optional<mode_t> mode, const FileFiller& fill) {
  const fs::path destination = written_path(target);
  struct stat existing {};
  const bool replacing = ::stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  // Renaming over a file needs only the folder's permission; a file the user made read-only
  // stays refused, as writing into it would be.
  if (replacing && ::access(destination.c_str(), W_OK) != 0) return fail(os_error());
  if (!mode && replacing) mode = existing.st_mode & 07777;

  auto pending = PendingFile::write(folder_of(destination), mode, fill);
  if (!pending) return std::move(pending).take_error();
  return pending->replace(destination);
}

}  // namespace wavelorn::files
