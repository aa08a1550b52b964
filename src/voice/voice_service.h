#pragma once
// The voice tools: the voice changer, auto-tune, the harmony maker, vocal clean-up and note
// detection. Each call waits for its tool to finish and answers the result; one progress
// number, polled by the page, tells how far the running tool is. Runs share the tool lock with
// stem separation, so one AI tool works at a time.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "python_tools/input_file.h"
#include "python_tools/tool_context.h"
#include "python_tools/tool_run.h"
#include "python_tools/tool_status.h"
#include "voice/voice_options.h"

namespace wavelorn::voice {

using Bytes = std::vector<std::uint8_t>;

class VoiceService {
 public:
  explicit VoiceService(python_tools::ToolContext& tools) : tools_(tools) {}
  VoiceService(const VoiceService&) = delete;
  VoiceService& operator=(const VoiceService&) = delete;

  // Whether the voice changer can run; a positive answer is remembered for the run.
  Json status();
  // After the add-ons were removed or an installer started.
  void forget_status() { remembered_.forget(); }

  // The running tool's progress, 0 to 1; after a run its last value.
  double progress() const { return progress_.load(); }

  // `audio` is null when the page sent named arguments instead of file data.
  Result<Json> convert(const ConvertOptions& options, const Bytes* audio);
  Result<Json> autotune(const AutotuneOptions& options, const Bytes* audio);
  Result<Json> harmony(const HarmonyOptions& options, const Bytes* audio);
  Result<Json> tool(const ToolOptions& options, const Bytes* audio);

 private:
  // Runs `script` on `input` under the tool lock; `script_arguments` is asked for once the
  // lock is held, so that output names are chosen when no other run can take them. The input
  // file is gone when this returns. Fails with the system's reason when the tool cannot start.
  Result<python_tools::RunOutcome> run(std::string_view script, python_tools::InputFile input,
                                       const std::function<std::vector<std::string>()>& script_arguments);

  python_tools::ToolContext& tools_;
  python_tools::RememberedStatus remembered_;
  std::atomic<double> progress_{0};
};

}  // namespace wavelorn::voice
