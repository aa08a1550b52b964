/*
 * Turns a title into a free WAV path and holds that path with an empty file on disk. media_path
 * cleans the title, then tries numbered names until one can be created; release_media_path undoes
 * this while the file is still empty. Nothing is remembered in memory, so the file itself is the
 * reservation.
 */
#include "files/media_path.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include "core/name_length.h"
#include "core/os_error.h"
#include "core/utf8.h"

namespace wavelorn::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kept_punctuation = " -_().,&'";

// Letters and digits of every script; marks too, since many scripts write vowels with them.
bool is_kept(gunichar c) {
  // The range test must come first: the cast keeps only the low byte, so U+0120 would pass as a
  // space (0x20).
  if (c < 0x80 && kept_punctuation.find(static_cast<char>(c)) != std::string_view::npos) return true;
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string clean_media_name(std::string_view name) {
  // The GLib calls below do no checking and need valid UTF-8; a cut-off sequence could carry them
  // past the end.
  const std::string text = utf8::sanitize(name);
  std::string cleaned;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const char* next = g_utf8_next_char(at);
    if (is_kept(g_utf8_get_char(at))) {
      cleaned.append(at, next);
    } else {
      // One underscore for each character, not each byte: "AC/DC" becomes "AC_DC", so a slash
      // cannot add a folder level.
      cleaned += '_';
    }
    at = next;
  }
  const auto first = cleaned.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return cleaned.substr(first, cleaned.find_last_not_of(' ') - first + 1);
}

Result<std::string> media_path(const fs::path& stems_root, std::string_view kind, std::string_view name) {
  // The kind only selects one of two fixed names; its own text never enters the path.
  const std::string subfolder = kind == "Recordings" ? "Recordings" : "Bounces";
  const fs::path folder = stems_root / subfolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());

  std::string base = clean_media_name(name);
  if (base.empty()) base = subfolder.substr(0, subfolder.size() - 1);
  for (int n = 1;; ++n) {
    const fs::path path = folder / fit_name(base, n == 1 ? ".wav" : " (" + std::to_string(n) + ").wav");
    // O_EXCL makes the check and the creation one step, so two callers racing for a name cannot
    // both get it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path.string();
    }
    // Only a taken name is worth another number; an error such as a denied permission would repeat
    // forever.
    if (errno != EEXIST) return fail(os_error());
  }
}

void release_media_path(const fs::path& stems_root, const fs::path& path) {
  // Normalised first, so "Bounces/../x.wav" counts as lying in the root and is left alone.
  const fs::path folder = path.lexically_normal().parent_path();
  if (folder != (stems_root / "Recordings").lexically_normal() &&
      folder != (stems_root / "Bounces").lexically_normal()) {
    return;
  }
  std::error_code ec;
  // Not through a link: only the reserved file itself.
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status) || fs::file_size(path, ec) != 0 || ec) return;
  fs::remove(path, ec);
}

}  // namespace wavelorn::files
