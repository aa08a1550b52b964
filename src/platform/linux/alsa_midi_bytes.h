#pragma once
// One ALSA sequencer event as the MIDI message it stands for.

#include <alsa/asoundlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace wavelorn::platform {

// The whole message, status byte always first (no running status); nothing for SysEx and for
// events that are no MIDI message (port and client announcements, timers).
std::optional<std::vector<std::uint8_t>> midi_message_bytes(const snd_seq_event_t& event);

}  // namespace wavelorn::platform
