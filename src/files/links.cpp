/*
 * Opens a web link chosen by name, so callers pass a key of the table and never an address. The
 * addresses are fixed when the program is built, and one that fails the check stops the build. An
 * unknown name fails before the desktop is asked for anything.
 */
#include "files/links.h"

#include <array>
#include <utility>

#include "files/donate_address.h"
#include "platform/desktop_shell.h"

namespace wavelorn::files {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 1> links = {{{"donate", donate_address}}};

// Only secure web addresses of printable ASCII, checked when the program is built.
constexpr bool is_plain_https(std::string_view address) {
  if (!address.starts_with("https://") || address.size() == 8) return false;
  for (const char c : address) {
    if (c <= ' ' || c > '~' || c == '"' || c == '\\') return false;
  }
  return true;
}

constexpr bool all_plain_https() {
  for (const auto& [which, address] : links) {
    if (!is_plain_https(address)) return false;
  }
  return true;
}
static_assert(all_plain_https(), "every link must be an https address (see WAVELORN_DONATE_URL)");

}  // namespace

Result<std::string_view> link_address(std::string_view which) {
  for (const auto& [name, address] : links) {
    if (name == which) return address;
  }
  return fail("unknown link");
}

Status open_link(std::string_view which) {
  auto address = link_address(which);
  if (!address) return fail(address.error());
  return platform::open_web_address(std::string(*address));
}

}  // namespace wavelorn::files
