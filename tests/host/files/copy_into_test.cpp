#include "files/copy_into.h"

#include "files/file_info.h"
#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;
using CopyInto = testing::TempHome;

TEST_F(CopyInto, TakesAnEqualSizedFileUnderANumberedNameAsTheSongAlreadyCopied) {
  const auto song = write("Library/Song.mp3", std::string(5000, 's'));
  write("Project/Song.mp3", std::string(4000, 'o'));
  write("Project/Song (2).mp3", std::string(5000, 'c'));

  auto name = copy_into(song.string(), (home() / "Project").string());
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "Song (2).mp3");
  EXPECT_EQ(read(home() / "Project/Song (2).mp3"), std::string(5000, 'c'));  // nothing was copied
  EXPECT_EQ(std::distance(fs::directory_iterator(home() / "Project"), fs::directory_iterator()), 2);
}

TEST_F(CopyInto, CopiesUnderTheFirstFreeNameKeepingTheModificationTime) {
  const auto song = write("Library/Song.mp3", std::string(5000, 's'));
  set_modified(song, 1'600'000'000'250);

  auto first = copy_into(song.string(), (home() / "New/Folder").string());
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, "Song.mp3");
  EXPECT_EQ(read(home() / "New/Folder/Song.mp3"), std::string(5000, 's'));
  EXPECT_EQ(file_info(home() / "New/Folder/Song.mp3")->modified, 1'600'000'000'250);

  write("Other/Song.mp3", "a different song");
  auto numbered = copy_into((home() / "Other/Song.mp3").string(), (home() / "New/Folder").string());
  ASSERT_TRUE(numbered);
  EXPECT_EQ(*numbered, "Song (2).mp3");
  EXPECT_EQ(read(home() / "New/Folder/Song (2).mp3"), "a different song");

  const auto no_extension = write("Library/README", "x");
  auto plain = copy_into(no_extension.string(), (home() / "New/Folder").string());
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, "README");
}

TEST_F(CopyInto, SaysWhatWentWrong) {
  const auto song = write("Library/Song.mp3", "x");
  write("blocker", "a file");
  fs::create_directories(home() / "Album");
  struct Case {
    std::string from, dir, message_start;
  };
  const Case cases[] = {
      {(home() / "missing.mp3").string(), (home() / "Project").string(),
       "Could not read " + (home() / "missing.mp3").string() + ": No such file or directory"},
      {(home() / "Library").string() + "/", (home() / "Project").string(), "no file name"},
      {song.string(), (home() / "blocker/Project").string(),
       "Could not make the folder " + (home() / "blocker/Project").string() + ": "},
      {(home() / "Album").string(), (home() / "Project").string(), "Could not copy Album: Is a directory"},
  };
  for (const auto& c : cases) {
    auto name = copy_into(c.from, c.dir);
    ASSERT_FALSE(name) << c.from;
    EXPECT_EQ(name.error().rfind(c.message_start, 0), 0u) << name.error();
  }
  EXPECT_FALSE(fs::exists(home() / "Project/Album"));
}

}  // namespace
}  // namespace wavelorn::files
