/*
 * Checks how media_path turns a kind and a free-form name into a path for a new .wav below the
 * stems root, and how release_media_path gives an unused one back. An answered path counts as
 * taken at once, before anything is written to it, so later calls with the same name get a number.
 */
#include "files/media_path.h"

#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;
using MediaPath = testing::TempHome;

TEST_F(MediaPath, CleansNamesIntoFileNames) {
  struct Case {
    std::string name, kind;
    fs::path expected;  // inside the stems root
  };
  // Characters that are not allowed become one underscore each, counted by character: the
  // three-byte dash gives a single "_". Slashes are replaced too, so a name cannot climb out of
  // its folder. A blank name takes a default from its kind, and a kind other than exactly
  // "Recordings" goes to Bounces.
  const Case cases[] = {
      {"My Song: take 1?", "Bounces", "Bounces/My Song_ take 1_.wav"},
      {"???", "Bounces", "Bounces/___.wav"},
      {"   ", "Bounces", "Bounces/Bounce.wav"},
      {"", "Recordings", "Recordings/Recording.wav"},
      {"  Vox (lead), Tom & Jerry's  ", "Recordings", "Recordings/Vox (lead), Tom & Jerry's.wav"},
      {"../../etc/passwd", "Recordings", "Recordings/.._.._etc_passwd.wav"},
      {"Ääni – 日本語 १२ नमस्ते", "anything else", "Bounces/Ääni _ 日本語 १२ नमस्ते.wav"},
      {"tab\tnew\nline", "recordings", "Bounces/tab_new_line.wav"},
  };
  for (const auto& c : cases) {
    auto path = media_path(stems_root(), c.kind, c.name);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, (stems_root() / c.expected).string()) << c.name;
  }
}

TEST_F(MediaPath, NumbersTakenNamesAndNeverAnswersOnePathTwice) {
  auto first = media_path(stems_root(), "Bounces", "My Song: take 1?");
  ASSERT_TRUE(first);
  write(*first, "RIFF");  // the page saves the bounce
  auto second = media_path(stems_root(), "Bounces", "My Song: take 1?");
  // Nothing has been written to the second path, so only its reservation can push this one on to
  // (3).
  auto third = media_path(stems_root(), "Bounces", "My Song: take 1?");  // before the second is written
  ASSERT_TRUE(second);
  ASSERT_TRUE(third);
  EXPECT_EQ(*second, (stems_root() / "Bounces/My Song_ take 1_ (2).wav").string());
  EXPECT_EQ(*third, (stems_root() / "Bounces/My Song_ take 1_ (3).wav").string());
  EXPECT_EQ(read(*first), "RIFF");  // reserving never touches a written file
}

TEST_F(MediaPath, ShortensALongNameToFitTheSystemsLimit) {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "歌";  // 300 bytes
  // The first pass reserves the plain name, so the second needs a number. With ".wav" 251 bytes
  // remain, enough for 83 characters (249); with " (2).wav" 247 remain, enough for 82 (246).
  // Comparing the first 80 holds for both.
  for (const char* suffix : {".wav", " (2).wav"}) {
    auto path = media_path(stems_root(), "Recordings", name);
    ASSERT_TRUE(path) << path.error();
    const std::string file = fs::path(*path).filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_TRUE(file.ends_with(suffix)) << file;
    EXPECT_EQ(file.substr(0, 3 * 80), name.substr(0, 3 * 80)) << "cut between characters, as late as fits";
  }
}

TEST_F(MediaPath, FailsWithTheSystemReasonWhenTheFolderCannotBeMade) {
  // A regular file sits where the root should be, so no folder can be made below it.
  write(stems_root(), "a file where the stems folder should be");
  auto path = media_path(stems_root(), "Recordings", "take");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), "Not a directory");
}

TEST_F(MediaPath, ReleasingRemovesOnlyAnEmptyReservedFileOfItsOwnFolders) {
  auto unwritten = media_path(stems_root(), "Recordings", "take");
  auto written = media_path(stems_root(), "Recordings", "take");
  ASSERT_TRUE(unwritten);
  ASSERT_TRUE(written);
  write(*written, "RIFF");
  // Empty like a reserved file, so only its place, directly in the root, protects it.
  const fs::path elsewhere = stems_root() / "empty.wav";
  write(elsewhere, "");
  fs::create_directories(stems_root() / "Recordings/sub");
  write(stems_root() / "Recordings/sub/empty.wav", "");
  fs::create_directories(stems_root() / "Bounces");
  fs::create_symlink(elsewhere, stems_root() / "Bounces/link.wav");

  // Only the first path may go. The others hold data, lie outside the two folders or too deep, are
  // a link, or leave the folder through "..".
  for (const fs::path& path :
       {fs::path(*unwritten), fs::path(*written), elsewhere, stems_root() / "Recordings/sub/empty.wav",
        stems_root() / "Bounces/link.wav", stems_root() / "Recordings/../empty.wav"}) {
    release_media_path(stems_root(), path);
  }
  EXPECT_FALSE(fs::exists(*unwritten));
  EXPECT_EQ(read(*written), "RIFF");
  // Also covers the link and the ".." path, which both lead to this file.
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_TRUE(fs::exists(stems_root() / "Recordings/sub/empty.wav"));
  EXPECT_TRUE(fs::is_symlink(stems_root() / "Bounces/link.wav"));
}

}  // namespace
}  // namespace wavelorn::files
