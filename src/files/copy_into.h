#pragma once

#include <string>

#include "core/result.h"

namespace wavelorn::files {

// Copies the file `from` into the folder `dir` (made when missing) and answers the name the copy
// has there: its own name, or "{stem} ({n}){ext}" for n = 2, 3, ... when that name is taken by a
// file of another size. A file of the same size under the candidate name is taken to be the same
// song already copied, and nothing is copied. The copy keeps the source's modification time, so
// that it meets the same analysis cache entry.
// Failures: "Could not read {from}: {reason}", "no file name", "Could not make the folder {dir}:
// {reason}", "Could not copy {name}: {reason}".
Result<std::string> copy_into(const std::string& from, const std::string& dir);

}  // namespace wavelorn::files
