#pragma once

#include <string>

#include "bridge/command.h"
#include "core/result.h"

namespace wavelorn::files {

// Replaces the file at `path` with `bytes`, making its folder and any missing folders above it
// first. Written whole or not at all: a failed save leaves the earlier file as it was.
// Failures: "Could not make the folder {parent}: {reason}", "Could not save {path}: {reason}".
Status save_file(const std::string& path, const bridge::Bytes& bytes);

}  // namespace wavelorn::files
