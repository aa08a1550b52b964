// Starting the add-on installers and removing the add-ons, in a home of the test's own, with a
// fake terminal program that records what it was asked to run.

#include "addons/addons.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "addons/addons_commands.h"
#include "app/folders.h"
#include "host/test_runtime.h"
#include "host/tool_home.h"
#include "platform/terminal_window.h"
#include "stems/stem_service.h"
#include "voice/voice_service.h"

namespace wavelorn::addons {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests below: a home from ToolHome, with a program folder and a bin folder inside
// it, and an Addons object given that program folder. Fake terminals go into bin, where PATH looks
// first.
class AddonsTest : public testing::ToolHome {
 protected:
  void SetUp() override {
    ToolHome::SetUp();
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    fs::create_directories(program_folder());
    fs::create_directories(home() / "bin");
    // Putting the test's bin folder in front keeps the rest of PATH usable while a fake terminal
    // wins over a real one of the same name.
    setenv("PATH", ((home() / "bin").string() + ":" + saved_path_).c_str(), 1);
    // The lock is the one the AI tools use, so a running tool can block a removal. The callback
    // only counts, which lets tests check when remembered statuses would be dropped.
    addons_.emplace(tools_.lock(), program_folder(), [this] { ++forgotten_; });
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    ToolHome::TearDown();
  }

  fs::path program_folder() const { return home() / "program"; }

  // A terminal program that writes its arguments one per line, then renames the record into
  // place so that the test never reads half of it.
  void fake_terminal(const std::string& name) const {
    // The script calls /bin/mv by its absolute path, so it works even when PATH holds nothing but
    // the test's bin folder.
    const fs::path terminal = write(home() / "bin" / name,
                                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/.ran\"\n"
                                    "/bin/mv \"$HOME/.ran\" \"$HOME/ran\"\n");
    fs::permissions(terminal, fs::perms::owner_all);
  }
  // The terminal runs as a process of its own, so the record may appear after the call has
  // returned; its existence is polled first.
  std::string terminal_ran() const {
    EXPECT_TRUE(eventually([&] { return fs::exists(home() / "ran"); }));
    return read(home() / "ran");
  }

  // A failed removal is reported as a test failure and answered as 0, so callers can compare the
  // byte count directly.
  std::uint64_t remove() {
    auto freed = addons_->remove();
    EXPECT_TRUE(freed.ok()) << freed.error();
    return freed.ok() ? freed.value() : 0;
  }

  std::string saved_path_;
  int forgotten_ = 0;
  std::optional<Addons> addons_;  // made once the home exists
};

TEST_F(AddonsTest, StartsTheInstallerOfTheKindInATerminalOfItsOwn) {
  fake_terminal("x-terminal-emulator");
  const fs::path installer = write(program_folder() / "Install Voice Changer.sh", "#!/bin/sh\n");
  ASSERT_TRUE(addons_->install("voice"));
  // x-terminal-emulator takes the program after -e. The installer's path, spaces included, must
  // arrive as a single argument and thus on one line.
  EXPECT_EQ(terminal_ran(), "-e\n/bin/sh\n" + installer.string() + "\n");
  EXPECT_EQ(forgotten_, 1) << "the next status request checks again";

  EXPECT_EQ(addons_->install("stems").error(),
            "\"Install Stem Separation.sh\" is missing from the app's folder. Reinstalling Wavelorn puts it back.");
  // The kind is matched exactly, capital letters included, and a refused install must leave the
  // remembered status alone: the count stays at 1 below.
  EXPECT_EQ(addons_->install("Voice").error(), "unknown add-on");
  EXPECT_EQ(addons_->install("").error(), "unknown add-on");
  EXPECT_EQ(forgotten_, 1);
}

TEST_F(AddonsTest, UsesATerminalThatTakesTheProgramAsSeparateArgumentsAndSaysWhenThereIsNone) {
  setenv("PATH", (home() / "bin").c_str(), 1);  // no terminal program at all
  EXPECT_EQ(platform::open_in_terminal({"/bin/sh", "/opt/a b/Install.sh"}).error(),
            "No terminal program was found to run it in (such as x-terminal-emulator, gnome-terminal or xterm)");
  fake_terminal("gnome-terminal");
  // The space, the semicolon and $(id) would be split or run if a shell saw this path as command
  // text. They must come out unchanged as one argument, after the -- that gnome-terminal expects.
  ASSERT_TRUE(platform::open_in_terminal({"/bin/sh", "/opt/a b/Install; $(id).sh"}));
  EXPECT_EQ(terminal_ran(), "--\n/bin/sh\n/opt/a b/Install; $(id).sh\n");
}

TEST_F(AddonsTest, RemovingWithNothingInstalledFreesNothing) {
  EXPECT_EQ(remove(), 0u);
  fs::create_directories(addon());
  write(addon() / "settings.json", "not an add-on file");
  // A file that is not one of the add-on entries neither counts nor is deleted, even though it
  // sits in the add-on folder.
  EXPECT_EQ(remove(), 0u);
  EXPECT_TRUE(fs::exists(addon() / "settings.json"));
  // Both calls succeeded, so both ran the callback, although nothing was freed.
  EXPECT_EQ(forgotten_, 2);
}

TEST_F(AddonsTest, RemovesTheAddOnEntriesAndCountsTheirFilesOnce) {
  write(addon() / "venv/lib/python3/site-packages/torch/lib.so", std::string(3000, 'x'));
  write(addon() / "venv/bin/activate", std::string(100, 'x'));
  write(addon() / "uv/cache/archive/torch.so", std::string(500, 'x'));
  // The environment shares the cache's file under a second name: its space is freed once.
  fs::create_hard_link(addon() / "uv/cache/archive/torch.so", addon() / "venv/lib/python3/site-packages/torch.so");
  write(addon() / "voice-venv/bin/python3.11", std::string(20, 'x'));
  fs::create_directories(addon() / "python/empty");
  write(addon() / "stems-index.json", "{}");
  write(addon() / "voice-install.log", std::string(7, 'x'));
  write(addon() / "keep.txt", "the user's own");

  // 3629 bytes, where 2 is the length of {} in stems-index.json. The second name of the 500-byte
  // file adds nothing, nor do the empty folder and keep.txt.
  EXPECT_EQ(remove(), 3000u + 100 + 500 + 20 + 2 + 7);
  EXPECT_EQ(fs::directory_iterator(addon())->path().filename(), "keep.txt");
  EXPECT_EQ(std::distance(fs::directory_iterator(addon()), fs::directory_iterator()), 1);
}

TEST_F(AddonsTest, ALinkIsRemovedAsALinkAndWhatItPointsToSurvives) {
  const fs::path outside = home() / "Big disk/models";
  write(outside / "htdemucs.th", std::string(1000, 'x'));
  write(home() / "Documents/song.txt", "precious");
  fs::create_directories(addon() / "venv/lib");
  fs::create_directory_symlink(home() / "Documents", addon() / "venv/lib/documents");
  fs::create_symlink(home() / "Documents/song.txt", addon() / "venv/song.txt");
  fs::create_directory_symlink(outside, addon() / "models");

  EXPECT_EQ(remove(), 0u) << "links free no space of their own";
  // symlink_status looks at the link itself. Plain exists would follow it and also answer false
  // for a link left dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(addon() / "venv")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(addon() / "models")));
  EXPECT_EQ(read(home() / "Documents/song.txt"), "precious");
  EXPECT_EQ(fs::file_size(outside / "htdemucs.th"), 1000u);
}

TEST_F(AddonsTest, RemovalIsRefusedWhileASeparationRunsOrWaits) {
  install("venv");
  stems::StemService separations(tools_);
  setenv("FAKE_SEPARATE", "wait", 1);
  hold_runs();
  const voice::Bytes song{'R', 'I', 'F', 'F', 1, 2, 3};
  const voice::Bytes other{'R', 'I', 'F', 'F', 4, 5, 6};
  const std::string running = separations.separate({"One", "4", "wav"}, false, &song).value()["id"];
  const std::string queued = separations.separate({"Two", "4", "wav"}, false, &other).value()["id"];
  // Removal is only tried once the first job really runs, since before that the tool lock might
  // still be free.
  ASSERT_TRUE(eventually([&] { return separations.job(running).value()["state"] == "running"; }));

  EXPECT_EQ(addons_->remove().error(), "An AI tool is still working. Try again when it has finished.");
  EXPECT_TRUE(fs::exists(addon() / "venv/bin/python"));
  EXPECT_EQ(forgotten_, 0);

  EXPECT_EQ(separations.job(queued).value()["state"], "queued");

  release_runs();
  ASSERT_TRUE(eventually([&] { return separations.job(queued).value()["state"] == "done"; }));
  EXPECT_GT(remove(), 0u);
  EXPECT_FALSE(fs::exists(addon() / "venv"));
  EXPECT_FALSE(fs::exists(addon() / "stems-index.json"));
}

TEST_F(AddonsTest, AfterRemovalBothToolsReportTheirAddOnsAsNotInstalled) {
  install("venv");
  install("voice-venv");
  stems::StemService separations(tools_);
  voice::VoiceService voices(tools_);
  Addons addons(tools_.lock(), program_folder(), [&] {
    separations.forget_status();
    voices.forget_status();
  });
  // Asking first matters: the voice service remembers a positive answer, so without the callback
  // it would go on reporting its add-on as available after the removal.
  ASSERT_EQ(separations.status()["available"], true);
  ASSERT_EQ(voices.status()["available"], true);
  ASSERT_TRUE(addons.remove().ok());
  EXPECT_EQ(separations.status()["installable"], "stems");
  EXPECT_EQ(voices.status()["installable"], "voice");
}

// A file the system refuses to delete, as an installer still running would make it on another
// system. Needs the right to set the immutable attribute; the test is skipped without it.
bool make_undeletable(const fs::path& file, bool undeletable) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // The existing flags are read first so that only the immutable bit changes; if reading fails,
  // nothing is written.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = undeletable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

TEST_F(AddonsTest, EntriesThatCannotBeRemovedAreListedAndTheRestAreGone) {
  write(addon() / "venv/bin/python", "x");
  const fs::path stuck = write(addon() / "voice-venv/lib/in-use.so", "x");
  write(addon() / "voice-venv/bin/python", "x");
  write(addon() / "voice-install.log", "x");
  if (!make_undeletable(stuck, true)) GTEST_SKIP() << "cannot make a file undeletable here";

  const auto removed = addons_->remove();
  // The attribute is cleared before any assertion can end the test, because a file left immutable
  // could not be cleaned up afterwards.
  make_undeletable(stuck, false);
  ASSERT_FALSE(removed.ok());
  // The message names the top-level entry with the system's reason, not the file deep inside it
  // that caused the failure.
  EXPECT_EQ(removed.error(),
            "Some add-on files couldn't be removed — close any add-on installer window and try again. "
            "(voice-venv (Operation not permitted))");
  EXPECT_FALSE(fs::exists(addon() / "venv"));
  EXPECT_FALSE(fs::exists(addon() / "voice-install.log"));
  EXPECT_FALSE(fs::exists(addon() / "voice-venv/bin")) << "what could be removed is gone";
  EXPECT_TRUE(fs::exists(stuck));
  // A partial removal also runs the callback, since some add-ons are already gone.
  EXPECT_EQ(forgotten_, 1);
}

TEST_F(AddonsTest, AnsweredThroughTheBridge) {
  fake_terminal("x-terminal-emulator");
  write(program_folder() / "Install Stem Separation.sh", "#!/bin/sh\n");
  write(addon() / "voice-install.log", std::string(42, 'x'));
  testing::PumpedWindowThread window;
  runtime::Runtime runtime(window.poster());
  const std::string key(32, 'a');
  bridge::CommandTable table{bridge::AccessKey(key), runtime};
  add_addons_commands(table, *addons_);
  const auto call = [&](std::string command, const Json& args) {
    const std::string text = args.dump();
    std::optional<bridge::WireReply> reply;
    table.dispatch({std::move(command), key, "application/json", bridge::Bytes(text.begin(), text.end()), {}},
                   [&](bridge::WireReply r) { reply = std::move(r); });
    EXPECT_TRUE(window.pump_until([&] { return reply.has_value(); }));
    const auto answer = reply.value_or(bridge::WireReply{});
    return std::string(answer.body.begin(), answer.body.end());
  };
  EXPECT_EQ(call("addons_install", {{"kind", "stems"}}), "null");
  EXPECT_EQ(call("addons_install", {{"kind", "midi"}}), "unknown add-on");
  // 42 is the size of the log, the only add-on file here; the second call finds nothing left.
  EXPECT_EQ(call("addons_remove", Json::object()), "42");
  EXPECT_EQ(call("addons_remove", Json::object()), "0");
  EXPECT_EQ(terminal_ran(), "-e\n/bin/sh\n" + (program_folder() / "Install Stem Separation.sh").string() + "\n");
}

}  // namespace
}  // namespace wavelorn::addons
