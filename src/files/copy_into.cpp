#include "files/copy_into.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "core/name_length.h"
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

// The source's bytes in a pending file in `dir`, with its permissions and modification time.
Result<PendingFile> write_copy(const fs::path& from, const std::string& dir, const struct stat& source) {
  auto input = open_regular_file(from);
  if (!input) return std::move(input).take_error();
  return PendingFile::write(dir, source.st_mode & 0777, [&](int fd) { return copy_contents(input->fd(), fd, source); });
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

  // The first name that is free or holds the same song; a copy, once written, claims its name
  // only if still free: another copy into this folder at the same moment may have taken it.
  std::optional<PendingFile> copy;
  for (int n = 1;;) {
    const std::string candidate = n == 1 ? name : fit_name(stem, " (" + std::to_string(n) + ")" + extension);
    const fs::path target = fs::path(dir) / candidate;
    const AtName at = what_is_at(target, source.st_size);
    if (at == AtName::same_size) return candidate;
    if (at == AtName::other) {
      ++n;
      continue;
    }
    if (!copy) {
      auto written = write_copy(from_path, dir, source);
      if (!written) return fail("Could not copy " + name + ": " + written.error());
      copy.emplace(std::move(written).value());
    }
    auto claimed = copy->claim(target);
    if (!claimed) return fail("Could not copy " + name + ": " + claimed.error());
    if (*claimed) return candidate;
    // Taken meanwhile: the same name is looked at again, as it may now hold the same song.
  }
}

}  // namespace wavelorn::files
