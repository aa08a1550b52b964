/*
 * Checks how a sound output is detected and what GStreamer is told when there is none. Each test
 * describes a machine through a SoundSystem value that points at a made-up device list and runtime
 * folder, so the real sound hardware plays no part. The resulting choice is read back from an
 * environment variable.
 */
#include "platform/audio_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace wavelorn::platform {
namespace {

namespace fs = std::filesystem;

class AudioOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wavelorn-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "run");
    system_.device_list = dir_ / "pcm";
    system_.runtime_folder = dir_ / "run";
    // A rank variable inherited from the shell would hide whatever the code under test sets.
    unsetenv("GST_PLUGIN_FEATURE_RANK");
  }
  void TearDown() override {
    for (int fd : sockets_) ::close(fd);
    fs::remove_all(dir_);
    unsetenv("GST_PLUGIN_FEATURE_RANK");
  }

  void devices(const std::string& lines) { std::ofstream(system_.device_list) << lines; }

  // A listening socket where a sound server keeps its own.
  void server_socket(const std::string& relative) {
    const fs::path path = system_.runtime_folder / relative;
    fs::create_directories(path.parent_path());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    sockets_.push_back(fd);
  }

  // An unset variable reads as empty text, so "" means that nothing was chosen.
  static std::string ranks() {
    const char* value = std::getenv("GST_PLUGIN_FEATURE_RANK");
    return value ? value : "";
  }

  fs::path dir_;
  SoundSystem system_;
  std::vector<int> sockets_;
};

TEST_F(AudioOutput, FindsAPlaybackDeviceOrASoundServer) {
  EXPECT_FALSE(has_sound_output(system_)) << "no device list, no server";
  devices("00-00: Loopback PCM : Loopback PCM : capture 8\n");
  EXPECT_FALSE(has_sound_output(system_)) << "a capture-only device plays nothing";
  devices("00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n");
  EXPECT_TRUE(has_sound_output(system_));

  // Emptying the device list leaves the runtime folder as the only possible evidence of an output.
  devices("");
  std::ofstream(system_.runtime_folder / "pipewire-0") << "a file, not a socket";
  EXPECT_FALSE(has_sound_output(system_));
  server_socket("pulse/native");
  EXPECT_TRUE(has_sound_output(system_));

  // There is neither a device list nor a socket here: a named server is enough by itself.
  SoundSystem named;
  named.device_list = dir_ / "none";
  named.server_named = true;
  EXPECT_TRUE(has_sound_output(named));
}

TEST_F(AudioOutput, PlaysIntoANullSinkOnlyWithoutAnyOutput) {
  // The device list is never written in this test, so the socket alone counts.
  server_socket("pipewire-0");
  choose_audio_output(system_);
  EXPECT_EQ(ranks(), "") << "a sound server is there: GStreamer chooses as always";

  SoundSystem silent;
  silent.device_list = dir_ / "none";
  // With the highest rank, the fake sink is what GStreamer's automatic choice picks.
  choose_audio_output(silent);
  EXPECT_EQ(ranks(), "fakeaudiosink:MAX");

  setenv("GST_PLUGIN_FEATURE_RANK", "alsasink:NONE", 1);
  choose_audio_output(silent);
  EXPECT_EQ(ranks(), "alsasink:NONE") << "ranks the user set are left alone";
}

}  // namespace
}  // namespace wavelorn::platform
