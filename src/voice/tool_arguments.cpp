/*
 * Checks a voice tool's options against what that tool is known to take, before they reach a
 * command line. The entry point picks the check by tool name: clean-up options are looked up in a
 * table, while an edit list for notes is split at commas, then colons, down to single digits.
 * Nothing is repaired or dropped; one bad piece refuses the whole list.
 */
#include "voice/tool_arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace wavelorn::voice {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A frame: digits only, small enough to read.
bool read_frame(std::string_view text, unsigned long long& frame) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  // Digits alone may still overflow; from_chars then reports an error and the frame is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
  return error == std::errc() && end == text.data() + text.size();
}

// A shift: an optional minus, digits, a point and exactly three decimals ("0.700", "-12.000").
bool is_shift(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const auto point = text.find('.');
  // The point and three decimals make four characters: "0.700" has size 5 and its point at 1, and
  // 5 - 1 = 4. ".700" fails because no digit comes before the point.
  if (point == std::string_view::npos || point == 0 || text.size() - point != 4) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && !is_digit(text[i])) return false;
  }
  return true;
}

// One "s:e:shift" move of a note of frames s up to e.
bool is_move(std::string_view move) {
  const auto first = move.find(':');
  if (first == std::string_view::npos) return false;
  const auto second = move.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  unsigned long long s = 0;
  unsigned long long e = 0;
  // "10:20:-1.500" has colons at 2 and 5, giving 10, 20 and "-1.500". A third colon would land in
  // the shift and fail there; equal frames fail s < e.
  return read_frame(move.substr(0, first), s) && read_frame(move.substr(first + 1, second - first - 1), e) && s < e &&
         is_shift(move.substr(second + 1));
}

bool is_edit_list(std::string_view edits) {
  while (true) {
    const auto comma = edits.find(',');
    // Without a comma, substr takes all that is left. An empty list or a trailing comma leaves an
    // empty move, which is refused.
    if (!is_move(edits.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    edits.remove_prefix(comma + 1);
  }
}

struct CleanupOption {
  std::string_view name;
  std::vector<std::string_view> values;  // none: a switch
};

const std::array<CleanupOption, 5> cleanup_options{{
    {"--noise", {"off", "light", "medium", "strong"}},
    {"--room", {"off", "light", "strong"}},
    {"--breaths", {"0", "6", "10", "16"}},
    {"--plosives", {}},
    {"--clicks", {}},
}};

}  // namespace

std::optional<std::string> unknown_cleanup_option(const std::vector<std::string>& args) {
  std::set<std::string_view> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto option = std::ranges::find(cleanup_options, std::string_view(args[i]), &CleanupOption::name);
    // insert reports false for a name already seen, so a repeated option is returned just like an
    // unknown one.
    if (option == cleanup_options.end() || !given.insert(option->name).second) return args[i];
    if (option->values.empty()) continue;
    // An option without its level names itself; a level it does not have names the level.
    if (++i == args.size()) return args[i - 1];
    // The next argument is taken as the level whatever it looks like: "--noise" followed by
    // "--clicks" returns "--clicks".
    if (std::ranges::find(option->values, std::string_view(args[i])) == option->values.end()) return args[i];
  }
  return std::nullopt;
}

bool notes_arguments_admitted(const std::vector<std::string>& args) {
  if (args.size() == 1) return args[0] == "--analyze";
  return args.size() == 2 && args[0] == "--edits" && is_edit_list(args[1]);
}

// A name other than these two gets no refusal here, so the caller must turn away unknown tools
// itself.
std::optional<std::string> tool_arguments_refusal(std::string_view tool, const std::vector<std::string>& args) {
  if (tool == "cleanup") {
    if (const auto unknown = unknown_cleanup_option(args)) return "unknown tool option " + *unknown;
  }
  if (tool == "notes" && !notes_arguments_admitted(args)) {
    return "the notes tool takes --analyze, or --edits with moves written s:e:shift";
  }
  return std::nullopt;
}

}  // namespace wavelorn::voice
