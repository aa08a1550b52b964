/*
 * Turns request headers into the option structs of the voice tools. Each reader starts from a
 * struct holding its defaults and overwrites the fields from the headers through small parsers,
 * which give nothing or a fallback when the text does not read. Some values are also clamped,
 * wrapped or filtered here, while the model, tool name and tool arguments are left for the service
 * to judge.
 */
#include "voice/voice_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/json.h"

namespace wavelorn::voice {

namespace {

// The result is a view into the caller's text, so that text must stay alive while it is used.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number as the page writes it ("0.5", "-3", "+2").
std::optional<double> read_number(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view text = trim(*header);
  // from_chars does not accept a leading plus, so it is removed first.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "0.5x". from_chars also reads "inf" and "nan",
  // which the last test turns away before they can reach a clamp.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Digits with an optional sign; a number too large to hold reads as the largest of its sign,
// which every caller clamps or reduces anyway.
std::optional<long long> read_whole_number(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view text = trim(*header);
  const bool negative = text.starts_with('-');
  if (text.starts_with('+') || negative) text.remove_prefix(1);
  // One sign at most: "--5" and a lone "-" do not read.
  if (text.empty() || text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // This must come before the range test. On overflow from_chars still moves past all the digits,
  // so a long run of digits goes on to be saturated while the same digits followed by a letter are
  // refused.
  if (end != text.data() + text.size()) return std::nullopt;
  constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // On overflow magnitude keeps its 0, so the error code has to be tested as well as the value.
  if (error == std::errc::result_out_of_range || magnitude > largest) {
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  if (error != std::errc()) return std::nullopt;
  return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

int pitch_from(const std::optional<std::string>& header) {
  // "30" gives 24 and "-30" gives -24; "2.5" is not a whole number and gives 0.
  return static_cast<int>(std::clamp(read_whole_number(header).value_or(0), -24LL, 24LL));
}

// A key as a pitch class: -1 is B (11), 14 is D (2).
int key_from(const std::optional<std::string>& header) {
  // The remainder takes the sign of the dividend: -1 % 12 is -1, and adding 12 gives 11. -12 gives
  // 0 and needs no shift.
  const long long key = read_whole_number(header).value_or(0) % 12;
  return static_cast<int>(key < 0 ? key + 12 : key);
}

std::string scale_from(const std::optional<std::string>& header, std::string_view fallback) {
  // The match is exact, so "Major" gives the fallback. An absent header equals none of the three,
  // which makes the dereference valid.
  if (header == "major" || header == "minor" || header == "chromatic") return *header;
  return std::string(fallback);
}

// Filters rather than refuses: "3up, 5down" becomes "3up,5down". The default is for an absent
// header; one that is sent but holds nothing to keep gives an empty string.
std::string voices_from(const std::optional<std::string>& header) {
  if (!header) return "3up";
  std::string voices;
  for (const char c : *header) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',';
    if (kept) voices += c;
  }
  return voices;
}

// A JSON list of texts; anything else, a list holding anything but text included, is no list.
std::vector<std::string> args_from(const std::optional<std::string>& header) {
  if (!header) return {};
  const Json list = Json::parse(*header, nullptr, false);
  if (!list.is_array()) return {};
  std::vector<std::string> args;
  for (const auto& arg : list) {
    // One wrong element empties the list, so a tool is never run with part of what was asked.
    if (!arg.is_string()) return {};
    args.push_back(arg.get<std::string>());
  }
  return args;
}

}  // namespace

ConvertOptions read_convert_options(const Headers& headers) {
  ConvertOptions o;
  o.model = headers("model");
  o.pitch = pitch_from(headers("pitch"));
  // The fallback is the field's own initial value, so the default is written once, in the struct.
  o.index_rate = read_number(headers("index_rate")).value_or(o.index_rate);
  o.protect = read_number(headers("protect")).value_or(o.protect);
  o.name = headers("name").value_or(o.name);
  o.folder = headers("folder");
  return o;
}

AutotuneOptions read_autotune_options(const Headers& headers) {
  AutotuneOptions o;
  o.key = key_from(headers("key"));
  o.scale = scale_from(headers("scale"), o.scale);
  o.speed = std::clamp(read_number(headers("speed")).value_or(o.speed), 0.0, 1000.0);
  o.smooth = std::clamp(read_number(headers("smooth")).value_or(o.smooth), 0.0, 100.0);
  o.polish = headers("polish") == "1";
  // Reads o.scale, so the scale must be settled first: scale "minor" without a label gives the
  // label "minor".
  o.label = headers("label").value_or(o.scale);
  o.name = headers("name").value_or(o.name);
  o.folder = headers("folder");
  return o;
}

HarmonyOptions read_harmony_options(const Headers& headers) {
  HarmonyOptions o;
  o.key = key_from(headers("key"));
  o.scale = scale_from(headers("scale"), o.scale);
  o.voices = voices_from(headers("voices"));
  o.looseness = read_number(headers("looseness")).value_or(o.looseness);
  o.name = headers("name").value_or(o.name);
  o.folder = headers("folder");
  return o;
}

ToolOptions read_tool_options(const Headers& headers) {
  ToolOptions o;
  // An absent tool becomes "", which matches no script and is refused by the service as unknown.
  o.tool = headers("tool").value_or("");
  o.args = args_from(headers("args"));
  o.report_only = headers("mode") == "json";
  o.name = headers("name").value_or(o.name);
  o.suffix = headers("suffix").value_or(o.suffix);
  o.folder = headers("folder");
  return o;
}

}  // namespace wavelorn::voice
