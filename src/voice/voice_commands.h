#pragma once
// The voice commands of the bridge: voice_status, voice_models, voice_add_model,
// voice_progress, voice_convert, voice_autotune, voice_harmony and voice_tool.

#include "bridge/command_table.h"
#include "voice/voice_service.h"

namespace wavelorn::voice {

// `service` must outlive the table.
void add_voice_commands(bridge::CommandTable& table, VoiceService& service);

}  // namespace wavelorn::voice
