// Starting outside programs, and the commands that hand things to the desktop. A fake xdg-open
// early in PATH records what it was asked to open.

#include "platform/launch.h"

#include <gio/gio.h>

#include <chrono>
#include <functional>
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
    write(bin / "xdg-open",
          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/.opened\"\n"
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

// Runs this thread's main loop, where the bus's answers arrive, until `done` or ten seconds pass.
void run_main_loop_until(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) g_usleep(10'000);
  }
}

// A file manager of our own on a private session bus: it records what it was asked to show.
class FakeFileManager {
 public:
  explicit FakeFileManager(GDBusConnection* bus) : bus_(bus) {
    static const char* const xml =
        "<node><interface name='org.freedesktop.FileManager1'>"
        "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
        "</interface></node>";
    info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer self) {
          const char** uris = nullptr;
          const char* startup = nullptr;
          g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
          for (const char** uri = uris; *uri; ++uri) static_cast<FakeFileManager*>(self)->shown.push_back(*uri);
          g_free(uris);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", info_->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    name_ = g_bus_own_name_on_connection(
        bus_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, gpointer self) { static_cast<FakeFileManager*>(self)->owned = true; },
        nullptr, this, nullptr);
    while (!owned) g_main_context_iteration(nullptr, TRUE);
  }
  ~FakeFileManager() {
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_dbus_node_info_unref(info_);
  }

  std::vector<std::string> shown;
  bool owned = false;

 private:
  GDBusConnection* bus_;
  GDBusNodeInfo* info_;
  guint object_;
  guint name_;
};

TEST_F(Launching, RevealInFolderAsksTheFileManagerOnTheSessionBusElseOpensTheFolder) {
  GTestDBus* session = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(session);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  const auto song = write("Music/Album/Song #1.mp3", "x");

  // No file manager on the bus: the folder opens instead, once the bus has said so.
  ASSERT_TRUE(reveal_in_folder(song.string()));
  const fs::path record = home() / "opened";
  run_main_loop_until([&] { return fs::exists(record); });
  EXPECT_EQ(opened(), (home() / "Music/Album").string() + "\n");
  fs::remove(record);

  {
    FakeFileManager file_manager(bus);
    ASSERT_TRUE(reveal_in_folder(song.string()));
    run_main_loop_until([&] { return !file_manager.shown.empty(); });
    EXPECT_EQ(file_manager.shown,
              std::vector<std::string>{"file://" + (home() / "Music/Album/Song%20%231.mp3").string()});
  }
  EXPECT_FALSE(fs::exists(record));

  g_object_unref(bus);
  g_test_dbus_down(session);
  g_object_unref(session);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace wavelorn::files
