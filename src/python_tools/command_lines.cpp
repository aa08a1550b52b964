/*
 * Builds the argument lists for the Python tools as plain vectors, one element per argument, so
 * paths with spaces need no quoting. The caller puts a script's own list, such as the one from
 * voice_arguments, into run_arguments, which sets the interpreter option, script and input before
 * it.
 */
#include "python_tools/command_lines.h"

#include <charconv>

namespace wavelorn::python_tools {

std::string decimal(double value) {
  if (value == 0) return "0";  // also for -0
  char text[512];              // room for the longest fixed form of a double
  // Without a precision, to_chars writes the shortest digits that read back exactly, and the fixed
  // format keeps 0.00001 from becoming "1e-05".
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  // to_chars adds no terminating zero, so the end pointer sets the length.
  return std::string(text, written.ptr);
}

std::vector<std::string> check_arguments(const std::filesystem::path& script) { return {script.string(), "--check"}; }

std::vector<std::string> run_arguments(const std::filesystem::path& script, const std::filesystem::path& input,
                                       const std::vector<std::string>& script_arguments) {
  std::vector<std::string> args{"-u", script.string(), "--input", input.string()};
  args.insert(args.end(), script_arguments.begin(), script_arguments.end());
  return args;
}

std::vector<std::string> separate_arguments(const SeparateArguments& a) {
  std::vector<std::string> args{"--out", a.out.string(), "--model", a.model, "--format", a.format};
  // The flag takes no value; leaving it out means false.
  if (a.two_stems) args.emplace_back("--two-stems");
  return args;
}

std::vector<std::string> voice_arguments(const VoiceArguments& a) {
  std::vector<std::string> args{"--out",     a.out.string(),          "--model",      a.model.string(),
                                "--pitch",   std::to_string(a.pitch), "--index-rate", decimal(a.index_rate),
                                "--protect", decimal(a.protect)};
  // An unset index leaves out both the option and its value, so the tool never gets an empty path.
  if (a.index) {
    args.emplace_back("--index");
    args.push_back(a.index->string());
  }
  return args;
}

std::vector<std::string> autotune_arguments(const AutotuneArguments& a) {
  // With the default numbers this gives "--key" "0", "--speed" "40" and "--smooth" "0".
  std::vector<std::string> args{"--out",   a.out.string(),   "--key",    std::to_string(a.key), "--scale", a.scale,
                                "--speed", decimal(a.speed), "--smooth", decimal(a.smooth)};
  if (a.polish) args.emplace_back("--polish");
  return args;
}

std::vector<std::string> harmony_arguments(const HarmonyArguments& a) {
  // The option here is "--outdir", with a separate "--name", unlike the "--out" of the other
  // tools.
  return {"--outdir", a.outdir.string(), "--name",   a.name,   "--key",       std::to_string(a.key),
          "--scale",  a.scale,           "--voices", a.voices, "--looseness", decimal(a.looseness)};
}

std::vector<std::string> report_tool_arguments(const std::optional<std::filesystem::path>& out,
                                               const std::vector<std::string>& extra) {
  std::vector<std::string> args;
  if (out) {
    args.emplace_back("--out");
    args.push_back(out->string());
  }
  // The caller's arguments keep their order, and without an output path they are the whole list.
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace wavelorn::python_tools
