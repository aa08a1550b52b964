#include "files/scan_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <variant>

#include "core/utf8.h"
#include "files/audio_extensions.h"

namespace wavelorn::files {

namespace {

struct Subfolder {
  std::string name;
};
using Found = std::variant<ListedFile, Subfolder>;

std::string child_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path += name;
}

// One folder's own entries, read while the folder is open and in its order. Folders are listed
// after it is closed, so that a deep tree holds one open folder at a time.
std::vector<Found> read_folder(const std::string& folder, const std::string& rel_prefix) {
  std::vector<Found> found;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return found;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    // A name that is not UTF-8 cannot travel to the page and back: its JSON text would name
    // another file. Such a file, or a folder of such files, could never be played.
    if (!utf8::is_valid(name)) continue;

    bool is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat own {};
      if (::fstatat(fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
      is_folder = S_ISDIR(own.st_mode);
    }
    if (is_folder) {
      found.emplace_back(Subfolder{std::string(name)});
      continue;
    }
    if (!is_audio_file_name(name)) continue;
    // Links are followed to the file they name. Only regular files: a pipe or device with an
    // audio name would hang or flood the reader later.
    struct stat target {};
    if (::fstatat(fd, entry->d_name, &target, 0) != 0 || !S_ISREG(target.st_mode)) continue;
    // An empty file is no song: most often a take or bounce whose name was reserved
    // (media_path) but never written.
    if (target.st_size == 0) continue;
    const std::string file_name(name);
    found.emplace_back(ListedFile{child_path(folder, file_name), rel_prefix + file_name, file_name, facts_of(target)});
  }
  ::closedir(listing);
  return found;
}

void list_into(std::vector<ListedFile>& out, const std::string& folder, const std::string& rel_prefix) {
  for (auto& item : read_folder(folder, rel_prefix)) {
    if (auto* file = std::get_if<ListedFile>(&item)) {
      out.push_back(std::move(*file));
    } else {
      const auto& sub = std::get<Subfolder>(item).name;
      list_into(out, child_path(folder, sub), rel_prefix + sub + "/");
    }
  }
}

}  // namespace

Result<std::vector<ListedFile>> scan_folder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return fail("Folder not found: " + folder);
  // "/music/" and "/music" list the same paths.
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<ListedFile> listed;
  list_into(listed, base, "");
  return listed;
}

bridge::Json listing_json(const std::vector<ListedFile>& files) {
  bridge::Json list = bridge::Json::array();
  for (const auto& file : files) {
    bridge::Json entry{{"path", file.path}, {"rel", file.rel}, {"name", file.name}};
    entry.update(facts_json(file.facts));  // size, then modified
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace wavelorn::files
