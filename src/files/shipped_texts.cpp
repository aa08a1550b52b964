/*
 * Reads a text only when its name equals an entry of shipped_texts, so a name such as
 * "../LICENSE.txt" is refused before a path is built from it.
 */
#include "files/shipped_texts.h"

#include <algorithm>

#include "core/utf8.h"
#include "files/file_reading.h"

namespace wavelorn::files {

Result<std::string> resource_text(const std::filesystem::path& program_folder, const std::string& name) {
  if (std::find(shipped_texts.begin(), shipped_texts.end(), name) == shipped_texts.end()) {
    return fail("not a shipped file");
  }
  auto bytes = read_whole_file(program_folder / name);
  if (!bytes) return fail(name + ": " + bytes.error());
  return utf8::sanitize(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace wavelorn::files
