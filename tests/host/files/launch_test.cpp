// Starting outside programs, and the commands that hand things to the desktop. A fake xdg-open
// early in PATH records what it was asked to open.

#include "platform/launch.h"

#include <chrono>
#include <thread>

#include "files/links.h"
#include "files/reveal_in_folder.h"
#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;

class Launching : public testing::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // A recorder that writes its arguments one per line, then renames the record into place
    // so that the test never reads half of it.
    const fs::path bin = home() / "bin";
    write(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/.opened\"\n"
                            "mv \"$HOME/.opened\" \"$HOME/opened\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + saved_path_).c_str(), 1);
    // No desktop session: the file manager is reached through xdg-open.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", home().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    TempHome::TearDown();
  }

  // What the fake xdg-open was given, once it has run.
  std::string opened() {
    const fs::path record = home() / "opened";
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return read(record);
  }

  std::string saved_path_;
};

TEST_F(Launching, PassesEachArgumentAsItIsWithoutAShell) {
  const std::string tricky = "a b; rm -rf \"$HOME\" $(touch pwned) `id` 'q'";
  ASSERT_TRUE(platform::launch_detached({"xdg-open", tricky, "second"}));
  EXPECT_EQ(opened(), tricky + "\nsecond\n");
  EXPECT_FALSE(fs::exists(home() / "pwned"));
}

TEST_F(Launching, SaysWhichProgramCouldNotBeStarted) {
  auto started = platform::launch_detached({"wavelorn-no-such-program"});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Could not start wavelorn-no-such-program: No such file or directory");
}

TEST_F(Launching, OpenLinkOpensOnlyTheLinksOfItsTable) {
  for (const char* which : {"Donate", "https://example.com", "", "donate "}) {
    auto opened_link = open_link(which);
    ASSERT_FALSE(opened_link) << which;
    EXPECT_EQ(opened_link.error(), "unknown link");
  }
  ASSERT_TRUE(open_link("donate"));
  const std::string address = opened();
  EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
  EXPECT_EQ(address, std::string(link_address("donate").value()) + "\n");
}

TEST_F(Launching, RevealInFolderOpensTheFilesFolderOrSaysTheFileIsGone) {
  const auto song = write("Music/Album/Song.mp3", "x");
  ASSERT_TRUE(reveal_in_folder(song.string()));
  EXPECT_EQ(opened(), (home() / "Music/Album").string() + "\n");

  const std::string gone = (home() / "Music/Album/Gone.mp3").string();
  auto missing = reveal_in_folder(gone);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "The file isn't there any more: " + gone);
}

}  // namespace
}  // namespace wavelorn::files
