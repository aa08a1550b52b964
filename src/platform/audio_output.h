#pragma once
// Where the web view's sound goes. The editor schedules playback on the audio output's clock, so
// the output must keep running in real time even on a machine with no sound device at all.

#include <filesystem>

namespace wavelorn::platform {

// What the system offers for sound output.
struct SoundSystem {
  // The kernel's list of sound devices (one line per device, "… : playback 1 …").
  std::filesystem::path device_list = "/proc/asound/pcm";
  // The user's runtime folder, where sound servers keep their sockets; empty when unknown.
  std::filesystem::path runtime_folder;
  // A sound server named explicitly ($PULSE_SERVER).
  bool server_named = false;
};

// The sound system of this session, from the environment.
SoundSystem this_sound_system();

// A playback device or a sound server (PulseAudio, PipeWire) to play through exists.
bool has_sound_output(const SoundSystem& system);

// Before the web view starts: without any sound output, its media framework is told to play into
// a null sink that keeps real time, rather than to probe every output in turn and fall back on
// whatever stands in last. Plugin ranks set in the environment are left alone.
void choose_audio_output(const SoundSystem& system = this_sound_system());

}  // namespace wavelorn::platform
