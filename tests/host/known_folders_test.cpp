/*
 * Checks how the music and application data folders follow from HOME, the XDG variables and the
 * user-dirs.dirs file. The fixture starts each test with a fresh home folder and those variables
 * cleared. The tests then change the file or a variable and ask again in the same process, so an
 * answer remembered from an earlier call would fail them.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace wavelorn::platform {
namespace {

namespace fs = std::filesystem;

class KnownFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("wavelorn-home-" + std::to_string(::getpid()));
    fs::create_directories(home_ / ".config");
    setenv("HOME", home_.c_str(), 1);
    // Values from the session that runs the tests would otherwise win over the folders made here.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
  }
  void TearDown() override { fs::remove_all(home_); }

  // Opening the stream truncates the file, so each case replaces the entries of the one before.
  void user_dirs(const std::string& content) { std::ofstream(home_ / ".config/user-dirs.dirs") << content; }

  fs::path home_;
};

TEST_F(KnownFolders, MusicFolderFollowsTheUserDirsFileElseMusicInHome) {
  struct Case {
    const char* what;
    std::string file;
    fs::path expected;
  };
  const Case cases[] = {
      {"no file", "", home_ / "Music"},
      {"home-relative entry", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Audio/Songs\"\n",
       home_ / "Audio/Songs"},
      {"absolute entry", "XDG_MUSIC_DIR=\"/srv/music\"\n", "/srv/music"},
      {"turned off (points at home)", "XDG_MUSIC_DIR=\"$HOME/\"\n", home_ / "Music"},
      {"relative entry is ignored", "XDG_MUSIC_DIR=\"Music2\"\n", home_ / "Music"},
  };
  for (const auto& c : cases) {
    user_dirs(c.file);
    EXPECT_EQ(music_folder(), c.expected) << c.what;
  }
}

TEST_F(KnownFolders, XdgBaseFoldersNeedAbsolutePaths) {
  EXPECT_EQ(local_app_data_folder(), home_ / ".local/share");
  setenv("XDG_DATA_HOME", "/data/elsewhere", 1);
  EXPECT_EQ(local_app_data_folder(), "/data/elsewhere");
  // A relative value counts as unset, so the answer falls back to the folder under HOME instead of
  // depending on the working directory.
  setenv("XDG_DATA_HOME", "relative/path", 1);
  EXPECT_EQ(local_app_data_folder(), home_ / ".local/share");
  setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
  fs::create_directories(home_ / "cfg");
  // Only this file names a music folder here, so the answer shows that XDG_CONFIG_HOME was
  // followed; otherwise it would be Music in the home folder.
  std::ofstream(home_ / "cfg/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/FromConfigHome\"\n";
  EXPECT_EQ(music_folder(), home_ / "FromConfigHome");
}

}  // namespace
}  // namespace wavelorn::platform
