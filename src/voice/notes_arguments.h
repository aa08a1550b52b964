#pragma once
// What the page may ask of the notes tool: a report of the sung notes ("--analyze"), or a
// re-sung vocal with some notes moved ("--edits" "s:e:shift,…": whole frames, the shift in
// semitones with three decimals). Anything else would reach the tool's own command line.

#include <string>
#include <vector>

namespace wavelorn::voice {

bool notes_arguments_admitted(const std::vector<std::string>& args);

}  // namespace wavelorn::voice
