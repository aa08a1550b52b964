#include "python_tools/environments.h"

#include "app/folders.h"

namespace wavelorn::python_tools {

std::filesystem::path interpreter(Environment environment) {
  const char* folder = environment == Environment::stems ? "venv" : "voice-venv";
  // A virtual environment keeps its interpreter in bin/ here (Scripts\python.exe on Windows).
  return app::addon_folder() / folder / "bin" / "python";
}

}  // namespace wavelorn::python_tools
