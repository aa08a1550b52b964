#include "platform/terminal_window.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/launch.h"

namespace wavelorn::platform {

namespace {

// Terminal programs and the option after which each takes a program and its arguments as
// separate arguments. Options that take the command as one text to split (xfce4-terminal's
// -e, tilix's -e) are avoided: a path with spaces would fall apart.
struct Terminal {
  std::string_view program;
  std::string_view run_option;  // empty: the program follows the terminal's own options directly
};

constexpr std::array<Terminal, 9> terminals{{
    {"x-terminal-emulator", "-e"},  // the user's choice on Debian-like systems
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"alacritty", "-e"},
    {"kitty", ""},
    {"foot", ""},
    {"xterm", "-e"},
}};

bool on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const auto end = std::min(folders.find(':', start), folders.size());
    const auto folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const auto candidate = std::filesystem::path(folder) / program;
      if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

Status open_in_terminal(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail("no program to start");
  for (const auto& terminal : terminals) {
    if (!on_path(terminal.program)) continue;
    std::vector<std::string> command{std::string(terminal.program)};
    if (!terminal.run_option.empty()) command.emplace_back(terminal.run_option);
    command.insert(command.end(), argv.begin(), argv.end());
    return launch_detached(command);
  }
  return fail("No terminal program was found to run it in (such as x-terminal-emulator, gnome-terminal or xterm)");
}

}  // namespace wavelorn::platform
