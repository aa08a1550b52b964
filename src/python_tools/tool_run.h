#pragma once
// Running an AI tool: its check, a run with its output protocol, and the texts that explain a
// failure. Shared by the stem and voice services.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "python_tools/tool_output.h"

namespace wavelorn::python_tools {

// How long a check may take. The check imports the tool's libraries and may load a model; the
// first time after an install that also compiles thousands of Python files and reads a model of
// several hundred megabytes from a cold disk, which takes well over a minute on a slow machine.
// Two minutes lets that through and still ends a hung interpreter within the user's patience.
inline constexpr std::chrono::seconds check_time_limit{120};

struct CheckOutcome {
  std::string last_line;     // the last line of standard output
  Json answer;               // that line read as JSON; discarded when it is not JSON
  std::string error_output;  // everything written to standard error

  // The tool says it can run: a JSON object whose `ok` is true.
  bool ready() const;
};

// Runs `interpreter script --check` and waits for it, at most `limit`. Fails with the system's
// reason when it cannot start, or says that it gave no answer in time (it is ended then).
Result<CheckOutcome> run_check(const std::filesystem::path& interpreter, const std::filesystem::path& script,
                               std::chrono::seconds limit);

struct RunOutcome {
  Result<int> exit_status;           // or why waiting for the tool failed
  std::optional<std::string> error;  // the message of its last ERROR line
  std::optional<Json> done;          // the result of its last DONE line
  std::string error_output;          // standard error (its last part when it was very long)

  // The tool ended with exit status 0; what else success needs is each tool's own.
  bool exited_well() const { return exit_status && exit_status.value() == 0; }
};

// Runs the interpreter with `args` until the tool ends, handing every protocol line to
// `on_line` as it arrives. Fails with the system's reason when the tool cannot start.
Result<RunOutcome> run_tool(const std::filesystem::path& interpreter, const std::vector<std::string>& args,
                            const std::function<void(const ToolLine&)>& on_line);

// Why a run failed: the system's reason when waiting for it failed, else its ERROR message, else
// the last five lines of its error output, else `fallback`.
std::string failure_message(const RunOutcome& run, std::string_view fallback);

// The last `count` lines of a text, trailing line breaks left out, joined with line breaks.
std::string last_lines(std::string_view text, std::size_t count);
// The last `count` characters of a text (whole UTF-8 sequences), trailing white space left out.
std::string last_characters(std::string_view text, std::size_t count);

// Ends every running tool and removes its input file; for the way out of the program.
void end_tool_runs();

}  // namespace wavelorn::python_tools
