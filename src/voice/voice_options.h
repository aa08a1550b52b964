#pragma once
// What the page asks of each voice tool, read from the command's headers with their defaults
// and ranges. Reading never fails: a value that does not read gives the default.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelorn::voice {

// A header by name, already decoded (bridge::Request::header); absent when not sent.
using Headers = std::function<std::optional<std::string>(std::string_view name)>;

struct ConvertOptions {
  std::optional<std::string> model;  // required; checked by the service
  int pitch = 0;                     // whole semitones, -24 to 24
  double index_rate = 0.5;
  double protect = 0.33;
  std::string name = "vocals";
  std::optional<std::string> folder;
};

struct AutotuneOptions {
  int key = 0;  // 0 to 11
  std::string scale = "chromatic";
  double speed = 40;  // 0 to 1000
  double smooth = 0;  // 0 to 100
  bool polish = false;
  std::string label;  // the scale when not given
  std::string name = "vocal";
  std::optional<std::string> folder;
};

struct HarmonyOptions {
  int key = 0;
  std::string scale = "major";
  std::string voices = "3up";  // comma list of ASCII letters and digits
  double looseness = 50;
  std::string name = "vocal";
  std::optional<std::string> folder;
};

struct ToolOptions {
  std::string tool;  // "cleanup" or "notes"; checked by the service
  std::vector<std::string> args;
  bool report_only = false;  // mode "json": no output file
  std::string name = "vocal";
  std::string suffix = "clean";
  std::optional<std::string> folder;
};

ConvertOptions read_convert_options(const Headers& headers);
AutotuneOptions read_autotune_options(const Headers& headers);
HarmonyOptions read_harmony_options(const Headers& headers);
ToolOptions read_tool_options(const Headers& headers);

}  // namespace wavelorn::voice
