/*
 * Binds the page's voice commands to the service and to the model functions, and chooses where
 * each one runs. The four commands that process audio work alike: the headers become an options
 * struct, the raw body becomes a pointer to bytes, and the service's result is turned into an
 * answer. The service is captured by reference, so the handlers hold no state of their own.
 */
#include "voice/voice_commands.h"

#include "voice/voice_models.h"

namespace wavelorn::voice {

using bridge::Answer;
using bridge::Json;
using bridge::Request;
using bridge::RunOn;

namespace {

// The returned function refers to the request, so it must not outlive the handler's call. The
// option readers use it at once and keep only the strings they get back.
Headers headers_of(const Request& request) {
  return [&request](std::string_view name) { return request.header(name); };
}

// Points into the request without copying. Null means the request had no raw body, which the
// service answers with "expected file data".
const Bytes* audio_of(const Request& request) {
  const auto* raw = request.raw();
  return raw ? &raw->bytes : nullptr;
}

}  // namespace

void add_voice_commands(bridge::CommandTable& table, VoiceService& service) {
  // A first check waits for the voice changer to load: on the pool for blocking work.
  table.add("voice_status", RunOn::waiting, [&service](const Request&) -> Result<Answer> { return service.status(); });

  table.add("voice_models", RunOn::window_thread, [](const Request&) -> Result<Answer> { return list_models(); });

  // Arguments are checked in the order pth, name, so when both are missing the error is about pth.
  // The answer is the folder name the model ended up under, which can differ from the name asked
  // for.
  table.add("voice_add_model", RunOn::worker, [](const Request& request) -> Result<Answer> {
    auto pth = request.text_arg("pth");
    if (!pth) return std::move(pth).take_error();
    auto name = request.text_arg("name");
    if (!name) return std::move(name).take_error();
    auto index = request.optional_text_arg("index");
    if (index && index->empty()) index.reset();  // no index file chosen
    auto added = add_model(*pth, index, *name);
    if (!added) return std::move(added).take_error();
    return Json(*added);
  });

  // This runs apart from the waiting pool, so the page can ask while a tool's command is still
  // occupying a thread there.
  table.add("voice_progress", RunOn::window_thread,
            [&service](const Request&) -> Result<Answer> { return Json(service.progress()); });

  // The tools run for minutes: their commands wait on the pool for blocking work.
  table.add(
      "voice_convert", RunOn::waiting,
      [&service](const Request& request) -> Result<Answer> {
        return bridge::as_answer(service.convert(read_convert_options(headers_of(request)), audio_of(request)));
      },
      bridge::max_page_bytes);
  table.add(
      "voice_autotune", RunOn::waiting,
      [&service](const Request& request) -> Result<Answer> {
        return bridge::as_answer(service.autotune(read_autotune_options(headers_of(request)), audio_of(request)));
      },
      bridge::max_page_bytes);
  table.add(
      "voice_harmony", RunOn::waiting,
      [&service](const Request& request) -> Result<Answer> {
        return bridge::as_answer(service.harmony(read_harmony_options(headers_of(request)), audio_of(request)));
      },
      bridge::max_page_bytes);
  // Serves both clean-up and notes; the "tool" header decides which script runs.
  table.add(
      "voice_tool", RunOn::waiting,
      [&service](const Request& request) -> Result<Answer> {
        return bridge::as_answer(service.tool(read_tool_options(headers_of(request)), audio_of(request)));
      },
      bridge::max_page_bytes);
}

}  // namespace wavelorn::voice
