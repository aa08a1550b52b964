/*
 * Starts the Python tools as child processes and turns what they print into outcomes. run_check
 * keeps only the last line and sets a deadline; run_tool sets none and passes each line through
 * read_tool_line to the caller's callback. Both collect the error output after waiting for the
 * child. failure_message then picks the text that explains a failed run.
 */
#include "python_tools/tool_run.h"

#include <vector>

#include "platform/child_process.h"
#include "python_tools/command_lines.h"
#include "python_tools/input_file.h"

namespace wavelorn::python_tools {

namespace {

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string seconds_text(std::chrono::seconds limit) {
  const auto n = limit.count();
  return std::to_string(n) + (n == 1 ? " second" : " seconds");
}

}  // namespace

bool CheckOutcome::ready() const {
  // A failed parse leaves a discarded value, which is not an object, so it counts as not ready. An
  // `ok` of 1 or "true" does too, since only a JSON boolean is accepted.
  if (!answer.is_object()) return false;
  const auto ok = answer.find("ok");
  return ok != answer.end() && ok->is_boolean() && ok->get<bool>();
}

Result<CheckOutcome> run_check(const std::filesystem::path& interpreter, const std::filesystem::path& script,
                               std::chrono::seconds limit) {
  auto child = platform::ChildProcess::start(interpreter, check_arguments(script));
  if (!child) return std::move(child).take_error();
  CheckOutcome outcome;
  // This is one fixed moment for the whole check, so lines that arrive do not extend it.
  const auto deadline = platform::ChildProcess::Clock::now() + limit;
  const bool ended = (*child)->read_lines([&](std::string_view line) { outcome.last_line = line; }, deadline);
  if (!ended) {
    (*child)->kill();
    (void)(*child)->wait();
    return fail("it gave no answer within " + seconds_text(limit));
  }
  (void)(*child)->wait();  // only the last line counts, whatever the exit status
  outcome.error_output = (*child)->error_output();
  outcome.answer = Json::parse(outcome.last_line, nullptr, false);
  return outcome;
}

Result<RunOutcome> run_tool(const std::filesystem::path& interpreter, const std::vector<std::string>& args,
                            const std::function<void(const ToolLine&)>& on_line) {
  auto child = platform::ChildProcess::start(interpreter, args);
  if (!child) return std::move(child).take_error();
  std::optional<std::string> error;
  std::optional<Json> done;
  (*child)->read_lines([&](std::string_view text) {
    const ToolLine line = read_tool_line(text);
    if (const auto* failed = std::get_if<ToolError>(&line)) error = failed->message;
    if (const auto* result = std::get_if<Done>(&line)) done = result->result;
    // Lines outside the protocol come here too, as monostate, so the callback must accept that.
    on_line(line);
  });
  // A failed wait does not end the function: it is kept in the outcome, next to whatever the tool
  // had already reported.
  auto exit_status = (*child)->wait();
  return RunOutcome{std::move(exit_status), std::move(error), std::move(done), (*child)->error_output()};
}

std::string failure_message(const RunOutcome& run, std::string_view fallback) {
  if (!run.exit_status) return run.exit_status.error();
  if (run.error) return *run.error;
  std::string lines = last_lines(run.error_output, 5);
  return lines.empty() ? std::string(fallback) : lines;
}

std::string last_lines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  // Works from the end backwards: for "a\nb\nc\n" and a count of 2 it collects c, then b, and the
  // loop below joins them in reverse as "b\nc".
  for (std::string_view rest = trim_end(text); !rest.empty();) {
    const auto newline = rest.rfind('\n');
    const auto line = newline == std::string_view::npos ? rest : rest.substr(newline + 1);
    lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    if (lines.size() == count || newline == std::string_view::npos) break;
    rest = rest.substr(0, newline);
  }
  std::string joined;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line != lines.rbegin()) joined += '\n';
    joined += *line;
  }
  return joined;
}

std::string last_characters(std::string_view text, std::size_t count) {
  text = trim_end(text);
  std::size_t start = text.size();
  // For "aé" and a count of 1, `start` goes from 3 to 2, a continuation byte, and on to 1, so both
  // bytes of é are kept.
  for (std::size_t found = 0; found < count && start > 0; ++found) {
    do {
      --start;  // back over continuation bytes to the start of the character
    } while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80);
  }
  return std::string(text.substr(start));
}

void end_tool_runs() {
  // The tools are ended first, because the files removed next are their input.
  platform::end_child_processes();
  remove_input_files();
}

}  // namespace wavelorn::python_tools
