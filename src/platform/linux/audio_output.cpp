#include "platform/audio_output.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace wavelorn::platform {

namespace fs = std::filesystem;

namespace {

// GStreamer's null audio sink (plugins-bad): it consumes the sound in real time on the pipeline's
// clock. autoaudiosink, which the web view's audio always uses, takes the sink of highest rank.
constexpr const char* null_sink_rank = "fakeaudiosink:MAX";
constexpr const char* rank_variable = "GST_PLUGIN_FEATURE_RANK";

bool lists_a_playback_device(const fs::path& device_list) {
  std::ifstream list(device_list);
  for (std::string line; std::getline(list, line);) {
    if (line.find(": playback ") != std::string::npos) return true;
  }
  return false;
}

bool has_socket(const fs::path& path) {
  std::error_code error;
  return fs::is_socket(path, error);
}

}  // namespace

SoundSystem this_sound_system() {
  SoundSystem system;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    system.runtime_folder = runtime;
  }
  const char* server = std::getenv("PULSE_SERVER");
  system.server_named = server && *server;
  return system;
}

bool has_sound_output(const SoundSystem& system) {
  if (system.server_named || lists_a_playback_device(system.device_list)) return true;
  if (system.runtime_folder.empty()) return false;
  return has_socket(system.runtime_folder / "pulse/native") || has_socket(system.runtime_folder / "pipewire-0");
}

void choose_audio_output(const SoundSystem& system) {
  // Whoever set the ranks steers GStreamer's choice themselves.
  if (std::getenv(rank_variable) || has_sound_output(system)) return;
  // The web process inherits the environment; no page runs yet, so no other thread reads it.
  setenv(rank_variable, null_sink_rank, 0);
}

}  // namespace wavelorn::platform
