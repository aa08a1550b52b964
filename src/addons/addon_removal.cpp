#include "addons/addon_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <utility>

#include "core/os_error.h"

namespace wavelorn::addons {

namespace {

// One entry's removal. Folders are opened relative to their parent's open descriptor and never
// through a link, so that nothing swapped in for a folder while we work can lead us outside.
class EntryRemoval {
 public:
  explicit EntryRemoval(std::set<std::pair<dev_t, ino_t>>& counted) : counted_(counted) {}

  void remove(int parent, const char* name) {
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return note(errno);
    if (S_ISDIR(status.st_mode)) {
      empty_folder(parent, name);
      if (::unlinkat(parent, name, AT_REMOVEDIR) != 0) note(errno);
      return;
    }
    if (S_ISREG(status.st_mode)) count(status);
    if (::unlinkat(parent, name, 0) != 0) note(errno);
  }

  std::uint64_t bytes() const { return bytes_; }
  const std::optional<int>& first_error() const { return first_error_; }

 private:
  void empty_folder(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return note(errno);
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
      note(errno);
      ::close(fd);
      return;
    }
    // Names first, then removal: removing while reading a folder may skip entries.
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
      const std::string_view child = entry->d_name;
      if (child != "." && child != "..") names.emplace_back(child);
    }
    if (errno != 0) note(errno);
    for (const auto& child : names) remove(::dirfd(folder), child.c_str());
    ::closedir(folder);
  }

  // A file with several names (environment managers link files between environments and
  // their cache) frees its space once.
  // Its other names are met later, when removing this one has already lowered the link count.
  void count(const struct stat& status) {
    const std::pair file{status.st_dev, status.st_ino};
    if (counted_.contains(file)) return;
    if (status.st_nlink > 1) counted_.insert(file);
    bytes_ += static_cast<std::uint64_t>(status.st_size);
  }

  void note(int error) {
    if (!first_error_) first_error_ = error;
  }

  std::set<std::pair<dev_t, ino_t>>& counted_;
  std::uint64_t bytes_ = 0;
  std::optional<int> first_error_;
};

}  // namespace

Removal remove_addon_entries(const std::filesystem::path& folder) {
  Removal removal;
  // The add-on folder itself may be a link: the user may have moved it to a larger disk.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) removal.failures.push_back(folder.filename().string() + " (" + os_error() + ")");
    return removal;  // no add-on folder: nothing installed
  }
  std::set<std::pair<dev_t, ino_t>> counted;
  for (const std::string_view entry : addon_entries) {
    const std::string name(entry);
    struct stat status {};
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) removal.failures.push_back(name + " (" + os_error() + ")");
      continue;
    }
    EntryRemoval one(counted);
    one.remove(fd, name.c_str());
    if (one.first_error()) {
      removal.failures.push_back(name + " (" + os_error(*one.first_error()) + ")");
    } else {
      removal.freed += one.bytes();
    }
  }
  ::close(fd);
  return removal;
}

}  // namespace wavelorn::addons
