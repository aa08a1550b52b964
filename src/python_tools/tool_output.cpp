/*
 * Sorts one line of a tool's output into a ToolLine by its leading keyword. read_tool_line trims
 * the line, strips the keyword and reads the rest as that kind needs. A line with no known
 * keyword, or a DONE line whose JSON does not parse, comes back as monostate.
 */
#include "python_tools/tool_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wavelorn::python_tools {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::optional<double> read_fraction(std::string_view text) {
  text = trim(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one finite number: "0.5x" and "nan" give no value, while 1.7 is clamped
  // to 1.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return std::clamp(value, 0.0, 1.0);
}

// A tool may quote its message as a JSON string to carry line breaks and quotes safely.
std::string error_message(std::string_view text) {
  // With exceptions turned off, a failed parse gives a discarded value, which is not a string, so
  // plain text passes through unchanged.
  const auto decoded = Json::parse(text, nullptr, false);
  if (decoded.is_string()) return decoded.get<std::string>();
  return std::string(text);
}

}  // namespace

ToolLine read_tool_line(std::string_view line) {
  line = trim(line);
  if (take_prefix(line, "PROGRESS ")) return Progress{read_fraction(line)};
  if (take_prefix(line, "DEVICE ")) return Device{std::string(trim(line))};
  if (take_prefix(line, "ERROR ")) return ToolError{error_message(trim(line))};
  if (take_prefix(line, "DONE ")) {
    auto result = Json::parse(line, nullptr, false);
    if (!result.is_discarded()) return Done{std::move(result)};
  }
  return std::monostate{};
}

}  // namespace wavelorn::python_tools
