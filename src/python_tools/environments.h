#pragma once
// The two add-on Python environments the AI tools run in, inside the add-on folder.

#include <filesystem>

namespace wavelorn::python_tools {

enum class Environment {
  stems,  // "venv": stem separation
  voice,  // "voice-venv": every voice tool
};

// The environment's interpreter. Read afresh on every call, like the add-on folder itself.
std::filesystem::path interpreter(Environment environment);

}  // namespace wavelorn::python_tools
