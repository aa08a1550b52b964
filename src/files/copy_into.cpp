#include "files/copy_into.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/os_error.h"
#include "files/file_reading.h"
#include "files/whole_file_writer.h"

namespace wavelorn::files {

namespace fs = std::filesystem;

namespace {

enum class AtName { nothing, same_size, other };

AtName what_is_at(const fs::path& target, off_t size) {
  struct stat own {};
  // When the name cannot even be looked up, the copy itself will say why.
  if (::lstat(target.c_str(), &own) != 0) return AtName::nothing;
  struct stat followed {};
  if (::stat(target.c_str(), &followed) == 0 && S_ISREG(followed.st_mode) && followed.st_size == size) {
    return AtName::same_size;
  }
  return AtName::other;
}

Status copy_contents(int from, int to, const struct stat& source) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error());
    }
    if (got == 0) break;
    if (auto wrote = write_all(to, buffer.data(), static_cast<std::size_t>(got)); !wrote) return wrote;
  }
  const timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(to, times) != 0) return fail(os_error());
  return ok_status();
}

}  // namespace

Result<std::string> copy_into(const std::string& from, const std::string& dir) {
  struct stat source {};
  if (::stat(from.c_str(), &source) != 0) return fail("Could not read " + from + ": " + os_error());

  const fs::path from_path(from);
  const std::string name = from_path.filename().string();
  if (name.empty()) return fail("no file name");
  const std::string stem = from_path.stem().string();
  const std::string extension = from_path.extension().string();

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("Could not make the folder " + dir + ": " + ec.message());

  std::string candidate = name;
  AtName at = what_is_at(fs::path(dir) / candidate, source.st_size);
  for (int n = 2; at == AtName::other; ++n) {
    candidate = stem + " (" + std::to_string(n) + ")" + extension;
    at = what_is_at(fs::path(dir) / candidate, source.st_size);
  }
  if (at == AtName::same_size) return candidate;

  auto copied = [&]() -> Status {
    auto input = open_regular_file(from_path);
    if (!input) return std::move(input).take_error();
    return write_whole_file(fs::path(dir) / candidate, source.st_mode & 0777,
                            [&](int fd) { return copy_contents(input->fd(), fd, source); });
  }();
  if (!copied) return fail("Could not copy " + name + ": " + copied.error());
  return candidate;
}

}  // namespace wavelorn::files
