/*
 * Writes a tool's input to a fresh temporary file and ties the file's life to an InputFile object.
 * A registry shared by the whole process lists the paths, so that remove_input_files can delete
 * files whose destructors will not run. The constructor adds a path, and the destructor unlinks
 * the file and takes the path out again, both under the registry's mutex.
 */
#include "python_tools/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/os_error.h"
#include "files/whole_file_writer.h"

namespace wavelorn::python_tools {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::string> paths;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::string random_hex(std::size_t bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::random_device source;  // the system's random source, not a seeded generator
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    // Each byte becomes two digits, 0x3f giving "3f", so the 16 bytes asked for below make 32
    // digits.
    const auto byte = static_cast<unsigned>(source()) & 0xffu;
    text += digits[byte >> 4];
    text += digits[byte & 0xfu];
  }
  return text;
}

}  // namespace

Result<InputFile> InputFile::write(std::string_view prefix, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  const auto folder = std::filesystem::temp_directory_path(ec);
  if (ec) return fail(ec.message());

  std::filesystem::path path;
  int fd = -1;
  // Only a name that is already taken leads to another try, with new random digits; any other
  // error returns at once.
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    path = folder / (std::string(prefix) + "-" + random_hex(16) + ".wav");
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return fail(os_error());
  }
  if (fd < 0) return fail(os_error(EEXIST));
  InputFile file(path);  // from here on the file goes away with `file`, whatever happens

  if (auto written = files::write_all(fd, bytes.data(), bytes.size()); !written) {
    ::close(fd);
    return std::move(written).take_error();
  }
  if (::close(fd) != 0) return fail(os_error());
  return file;
}

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path)) {
  std::lock_guard lock(registry().mutex);
  registry().paths.push_back(path_.string());
}

// The registry entry stays as it is, since the path does not change. The empty path left behind
// makes the other object's destructor do nothing.
InputFile::InputFile(InputFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

InputFile::~InputFile() {
  if (path_.empty()) return;
  std::lock_guard lock(registry().mutex);
  ::unlink(path_.c_str());
  auto& paths = registry().paths;
  paths.erase(std::remove(paths.begin(), paths.end(), path_.string()), paths.end());
}

void remove_input_files() {
  std::lock_guard lock(registry().mutex);
  for (const auto& path : registry().paths) ::unlink(path.c_str());
  registry().paths.clear();
}

}  // namespace wavelorn::python_tools
