#pragma once
// The audio a tool works on, handed over as a file in the system's temporary folder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "core/result.h"

namespace wavelorn::python_tools {

class InputFile {
 public:
  // Writes `bytes` to a new WAV file whose name starts with `prefix`. The file is created
  // exclusively, readable by this user only, under a name nobody can guess in advance, so that
  // another user of the shared temporary folder can neither read it nor plant one in its place.
  // Fails with the system's reason.
  static Result<InputFile> write(std::string_view prefix, std::span<const std::uint8_t> bytes);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();  // removes the file

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit InputFile(std::filesystem::path path);
  std::filesystem::path path_;
};

// Removes every input file still there; for the way out of the program, which ends without
// unwinding.
void remove_input_files();

}  // namespace wavelorn::python_tools
