#pragma once
// What the page may pass to the voice tools as their options. Anything else would reach a tool's
// own command line (an "--out" elsewhere, say), so the host refuses it before starting the tool.
// Clean-up: "--noise" off|light|medium|strong, "--room" off|light|strong, "--breaths"
// 0|6|10|16, "--plosives" and "--clicks", each at most once. Notes: a report of the sung notes
// ("--analyze"), or a re-sung vocal with some notes moved ("--edits" "s:e:shift,…": whole
// frames, the shift in semitones with three decimals).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelorn::voice {

// The first of `args` the clean-up tool does not take, or nothing when it takes them all.
std::optional<std::string> unknown_cleanup_option(const std::vector<std::string>& args);
bool notes_arguments_admitted(const std::vector<std::string>& args);

// Why `tool` may not run with `args`, or nothing when it may.
std::optional<std::string> tool_arguments_refusal(std::string_view tool, const std::vector<std::string>& args);

}  // namespace wavelorn::voice
