#pragma once
// What the AI tools print on standard output, one line at a time; other lines are the tool's
// own chatter and are ignored.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"

namespace wavelorn::python_tools {

// "PROGRESS 0.25": how far the tool is, 0 to 1; no value when the number does not read.
struct Progress {
  std::optional<double> value;
};
// "DEVICE cuda": what the work runs on.
struct Device {
  std::string text;
};
// "DONE {...}": the result.
struct Done {
  Json result;
};
// "ERROR ...": why the tool failed.
struct ToolError {
  std::string message;
};

using ToolLine = std::variant<std::monostate, Progress, Device, Done, ToolError>;

ToolLine read_tool_line(std::string_view line);

}  // namespace wavelorn::python_tools
