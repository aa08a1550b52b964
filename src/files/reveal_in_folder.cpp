/*
 * Looks the path up before asking the desktop to show it; folders pass too, since only existence
 * is tested.
 */
#include "files/reveal_in_folder.h"

#include <sys/stat.h>

#include "platform/desktop_shell.h"

namespace wavelorn::files {

Status reveal_in_folder(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return fail("The file isn't there any more: " + path);
  return platform::show_in_file_manager(path);
}

}  // namespace wavelorn::files
