/*
 * Runs the voice scripts as separate processes and turns their outcomes into JSON or an error
 * text. The four operations follow one path: refuse what cannot work, write the audio to an input
 * file, settle the output folder, then hand a script and an argument callback to the shared
 * runner. The runner waits for the tool lock, calls the callback while holding it and records
 * progress as the tool reports it. Afterwards each operation checks for the result it needs, since
 * a good exit alone is not enough.
 */
#include "voice/voice_service.h"

#include "python_tools/command_lines.h"
#include "python_tools/environments.h"
#include "python_tools/output_names.h"
#include "voice/output_files.h"
#include "voice/tool_arguments.h"
#include "voice/voice_models.h"

namespace wavelorn::voice {

namespace fs = std::filesystem;
using python_tools::clean_name;
using python_tools::failure_message;
using python_tools::RunOutcome;

namespace {

constexpr std::string_view not_installed =
    "The voice tools are an add-on that isn't installed yet. Click Install to get them: a one-time download of about "
    "3 GB, nothing else needed.";
constexpr std::string_view autotune_not_installed =
    "Auto-tune uses the voice changer's tools, which aren't installed yet. Install them with Help → Install voice "
    "tools.";
constexpr std::string_view harmony_not_installed =
    "Harmonies use the voice changer's tools, which aren't installed yet. Install them with Help → Install voice "
    "tools.";
constexpr std::string_view tool_not_installed =
    "This uses the voice changer's tools, which aren't installed yet. Install them with Help → Install voice tools.";

fs::path voice_interpreter() { return python_tools::interpreter(python_tools::Environment::voice); }

// Tells only that the interpreter exists, not that the tools load. Auto-tune, harmonies and the
// other tools rely on this alone; conversion asks for the full status.
bool voice_installed() {
  std::error_code ec;
  return fs::exists(voice_interpreter(), ec);
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// An empty view means the tool is unknown; the caller tests for that before doing anything else
// with the name.
std::string_view script_of(std::string_view tool) {
  if (tool == "cleanup") return python_tools::vocalfix_script;
  if (tool == "notes") return python_tools::notes_script;
  return {};
}

// The audio the page sent, written out for the tool.
Result<python_tools::InputFile> input_file(const Bytes* audio, std::string_view prefix) {
  if (!audio) return fail("expected file data");
  auto input = python_tools::InputFile::write(prefix, *audio);
  if (!input) return fail("Could not write the audio: " + input.error());
  return input;
}

}  // namespace

Json VoiceService::status() {
  // Only a ready answer is remembered. Any other outcome is worked out again on the next call, so
  // tools installed in the meantime are noticed.
  if (auto known = remembered_.get()) return *known;
  if (!voice_installed()) return {{"available", false}, {"installable", "voice"}, {"reason", not_installed}};
  auto check =
      python_tools::run_check(voice_interpreter(), tools_.script(python_tools::voice_script), tools_.check_limit());
  // Three failures are told apart: the check could not be run, it ran but gave no JSON object, or
  // it answered that it is not ready. The second has no reason of its own to show, so the end of
  // the error output stands in.
  if (!check) return {{"available", false}, {"reason", "Voice changer check failed: " + check.error()}};
  if (!check->answer.is_object()) {
    return {{"available", false},
            {"reason", "The voice changer did not load: " + python_tools::last_characters(check->error_output, 300)}};
  }
  // The check's own fields are kept and sent on, with "available" set on top.
  Json answer = check->answer;
  if (check->ready()) {
    answer["available"] = true;
    remembered_.remember(answer);
    return answer;
  }
  answer["available"] = false;
  answer["reason"] = python_tools::reason_of(answer, "The voice changer is not ready.");
  return answer;
}

Result<RunOutcome> VoiceService::run(std::string_view script, python_tools::InputFile input,
                                     const std::function<std::vector<std::string>()>& script_arguments) {
  // Held in a local for the whole call, so the input file's owner outlives the tool that reads it.
  const python_tools::InputFile owned = std::move(input);
  progress_ = 0;  // a run waiting behind another tool has not begun
  // Held until return, so runs that share this lock go one at a time.
  const auto hold = tools_.lock().acquire();
  // Reset again, because the tool that held the lock may have stored its own progress while this
  // run waited.
  progress_ = 0;
  // The callback is called here, under the lock, and not by the caller beforehand. Two waiting
  // runs would otherwise both find "vocal - clean.wav" free; this way the second sees the first
  // one's file and takes "vocal - clean 2.wav".
  const auto args = python_tools::run_arguments(tools_.script(script), owned.path(), script_arguments());
  return python_tools::run_tool(voice_interpreter(), args, [this](const python_tools::ToolLine& line) {
    // Other kinds of line leave the number as it was; a progress line without a value sets it to
    // 0.
    if (const auto* progress = std::get_if<python_tools::Progress>(&line)) progress_ = progress->value.value_or(0);
  });
}

Result<Json> VoiceService::convert(const ConvertOptions& o, const Bytes* audio) {
  if (!o.model || o.model->empty()) return fail("no voice model chosen");
  const auto model = find_model(*o.model);
  if (!model) return fail("Voice model \"" + *o.model + "\" not found");
  // The status may have to start the checking process, so the cheap tests of the model come first.
  if (const Json state = status(); !python_tools::is_available(state)) {
    return fail(python_tools::reason_of(state, "voice changer unavailable"));
  }
  auto input = input_file(audio, "kalvoren-voice");
  if (!input) return std::move(input).take_error();
  auto folder = output_folder(o.folder, voice_folder);
  if (!folder) return fail(folder.error());

  // Filled in by the callback during the run and read after it. Capturing by reference is sound
  // because run calls the callback before it returns.
  fs::path out;
  const auto outcome = run(python_tools::voice_script, std::move(input).value(), [&] {
    // Name "vocals", model "Alto" and pitch 3 give "vocals - Alto (+3).wav".
    out = free_name(*folder, clean_name(o.name), " - " + clean_name(*o.model) + " (" + signed_pitch(o.pitch) + ")",
                    ".wav");
    return python_tools::voice_arguments({out, model->model_file, o.pitch, o.index_rate, o.protect, model->index_file});
  });
  // No outcome means the process did not start; a tool that started and then failed is handled by
  // the next test, with a message drawn from its outcome.
  if (!outcome) return fail("Could not start the voice changer: " + outcome.error());
  if (!outcome->exited_well() || !is_file(out)) return fail(failure_message(*outcome, "voice change failed"));
  return Json{{"path", out.string()}};
}

Result<Json> VoiceService::autotune(const AutotuneOptions& o, const Bytes* audio) {
  if (!voice_installed()) return fail(std::string(autotune_not_installed));
  auto input = input_file(audio, "kalvoren-tune");
  if (!input) return std::move(input).take_error();
  auto folder = output_folder(o.folder, autotune_folder);
  if (!folder) return fail(folder.error());

  fs::path out;
  const auto outcome = run(python_tools::autotune_script, std::move(input).value(), [&] {
    // The label ends up in the file name, so it is cleaned like the name: "vocal - autotune
    // (minor).wav".
    out = free_name(*folder, clean_name(o.name), " - autotune (" + clean_name(o.label) + ")", ".wav");
    return python_tools::autotune_arguments({out, o.key, o.scale, o.speed, o.smooth, o.polish});
  });
  if (!outcome) return fail("Could not start auto-tune: " + outcome.error());
  if (!outcome->exited_well() || !is_file(out)) return fail(failure_message(*outcome, "auto-tune failed"));
  return Json{{"path", out.string()}};
}

Result<Json> VoiceService::harmony(const HarmonyOptions& o, const Bytes* audio) {
  if (!voice_installed()) return fail(std::string(harmony_not_installed));
  auto input = input_file(audio, "kalvoren-harm");
  if (!input) return std::move(input).take_error();
  auto folder = output_folder(o.folder, harmony_folder);
  if (!folder) return fail(folder.error());

  // No file name is chosen here: the script gets the folder and a base name. Its final "done"
  // message is therefore the only account of the result, and a run without one counts as failed.
  const auto outcome = run(python_tools::harmony_script, std::move(input).value(), [&] {
    return python_tools::harmony_arguments({*folder, clean_name(o.name), o.key, o.scale, o.voices, o.looseness});
  });
  if (!outcome) return fail("Could not start the harmony maker: " + outcome.error());
  if (!outcome->exited_well() || !outcome->done) return fail(failure_message(*outcome, "making harmonies failed"));
  return *outcome->done;
}

Result<Json> VoiceService::tool(const ToolOptions& o, const Bytes* audio) {
  if (!voice_installed()) return fail(std::string(tool_not_installed));
  const std::string_view script = script_of(o.tool);
  if (script.empty()) return fail("unknown tool");
  // Must stay ahead of run, because the arguments are passed on to the script as the page gave
  // them. Refusing here also avoids writing the audio for nothing.
  if (const auto refusal = tool_arguments_refusal(o.tool, o.args)) return fail(*refusal);
  auto input = input_file(audio, "kalvoren-tool");
  if (!input) return std::move(input).take_error();
  // A report makes no file, so it needs no folder either.
  std::optional<fs::path> folder;
  if (!o.report_only) {
    auto chosen = output_folder(o.folder, cleanup_folder);
    if (!chosen) return std::move(chosen).take_error();
    folder = std::move(chosen).value();
  }

  // Stays empty for a report, which tells the script that no file is wanted and skips the file
  // test below.
  std::optional<fs::path> out;
  const auto outcome = run(script, std::move(input).value(), [&] {
    if (folder) out = free_name(*folder, clean_name(o.name), " - " + clean_name(o.suffix), ".wav");
    return python_tools::report_tool_arguments(out, o.args);
  });
  if (!outcome) return fail("Could not start the tool: " + outcome.error());
  // Both kinds of run need the "done" message, as it is part of the answer; the file is required
  // only when one was asked for.
  if (!outcome->exited_well() || !outcome->done || (out && !is_file(*out))) {
    return fail(failure_message(*outcome, "the tool failed"));
  }
  // A report answers with a null path, so the page gets the same two fields either way.
  return Json{{"path", out ? Json(out->string()) : Json(nullptr)}, {"done", *outcome->done}};
}

}  // namespace wavelorn::voice
