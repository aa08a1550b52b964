#pragma once
// The command lines of the AI tools: what the host passes after the interpreter. The tools are
// outside programs, so these argument lists are a contract and change only together with them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelorn::python_tools {

// The scripts, in the program folder.
inline constexpr std::string_view separate_script = "separate.py";
inline constexpr std::string_view voice_script = "voice.py";
inline constexpr std::string_view autotune_script = "autotune.py";
inline constexpr std::string_view harmony_script = "harmony.py";
inline constexpr std::string_view notes_script = "notes.py";
inline constexpr std::string_view vocalfix_script = "vocalfix.py";

// A number as the tools read it: the shortest decimal text that reads back as the same value,
// never in exponent form ("0.5", "40").
std::string decimal(double value);

// Asks whether the tool can run: script, "--check".
std::vector<std::string> check_arguments(const std::filesystem::path& script);

// A run: "-u" (unbuffered, so progress arrives as it is printed), script, "--input" the input
// WAV, then the script's own arguments below.
std::vector<std::string> run_arguments(const std::filesystem::path& script, const std::filesystem::path& input,
                                       const std::vector<std::string>& script_arguments);

struct SeparateArguments {
  std::filesystem::path out;
  std::string model;
  std::string format;  // "wav" or "mp3"
  bool two_stems = false;
};
std::vector<std::string> separate_arguments(const SeparateArguments& a);

struct VoiceArguments {
  std::filesystem::path out;
  std::filesystem::path model;
  int pitch = 0;  // whole semitones
  double index_rate = 0.5;
  double protect = 0.33;
  std::optional<std::filesystem::path> index;
};
std::vector<std::string> voice_arguments(const VoiceArguments& a);

struct AutotuneArguments {
  std::filesystem::path out;
  int key = 0;  // 0 to 11
  std::string scale;
  double speed = 40;
  double smooth = 0;
  bool polish = false;
};
std::vector<std::string> autotune_arguments(const AutotuneArguments& a);

struct HarmonyArguments {
  std::filesystem::path outdir;
  std::string name;
  int key = 0;
  std::string scale;
  std::string voices;  // comma list
  double looseness = 50;
};
std::vector<std::string> harmony_arguments(const HarmonyArguments& a);

// notes.py and vocalfix.py: "--out" unless they only report, then the caller's own arguments.
std::vector<std::string> report_tool_arguments(const std::optional<std::filesystem::path>& out,
                                               const std::vector<std::string>& extra);

}  // namespace wavelorn::python_tools
