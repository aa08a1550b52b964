/*
 * Checks copy_into on real files. The tests write sources and target folders below home(), call
 * copy_into with a source path and a folder, then compare the returned name and the bytes on disk.
 * The result is a bare file name, not a path, so it is joined to the folder before reading.
 * Failures come back as text in the same result, which is why the name is asserted before it is
 * dereferenced.
 */
#include "files/copy_into.h"

#include <latch>
#include <thread>

#include "files/file_info.h"
#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;
using CopyInto = testing::TempHome;

TEST_F(CopyInto, TakesAnEqualSizedFileUnderANumberedNameAsTheSongAlreadyCopied) {
  // The 4000-byte Song.mp3 differs in size, so it is passed over; Song (2).mp3 has the song's 5000
  // bytes and is answered. Its contents differ on purpose: that does not stop the match, and an
  // overwrite would show.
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
  // The 250 ms part would be lost if the time were copied in whole seconds.
  set_modified(song, 1'600'000'000'250);

  // Neither New nor Folder exists yet, so copy_into has to make both levels.
  auto first = copy_into(song.string(), (home() / "New/Folder").string());
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, "Song.mp3");
  EXPECT_EQ(read(home() / "New/Folder/Song.mp3"), std::string(5000, 's'));
  EXPECT_EQ(file_info(home() / "New/Folder/Song.mp3")->modified, 1'600'000'000'250);

  // 16 bytes against 5000, so the existing Song.mp3 cannot pass for this song and the copy needs a
  // number.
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

TEST_F(CopyInto, CopiesMadeAtTheSameMomentNeverReplaceEachOther) {
  // The sizes differ so that neither song can be taken for an already made copy of the other.
  const auto first = write("A/Song.mp3", std::string(300'000, 'a'));
  const auto other = write("B/Song.mp3", std::string(200'000, 'b'));
  struct Case {
    fs::path second;
    bool same_song;
  };
  for (const auto& [second, same_song] : {Case{other, false}, Case{first, true}}) {
    // Many rounds, each into a fresh folder, so that the two copies meet at every step.
    for (int round = 0; round < 20; ++round) {
      // The folder is not made beforehand, so the two threads also race to create it.
      const fs::path dir = home() / ("Project " + std::to_string(round) + (same_song ? " same" : ""));
      // Holds each thread until both have arrived, so the copies start together.
      std::latch start(2);
      Result<std::string> names[2] = {fail(""), fail("")};
      const fs::path sources[2] = {first, second};
      std::thread copies[2];
      for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it. Each thread writes only its
        // own element of names, and that is read after the joins, so no lock is needed.
        copies[i] = std::thread([&, i] {
          start.arrive_and_wait();
          names[i] = copy_into(sources[i].string(), dir.string());
        });
      }
      for (auto& copy : copies) copy.join();
      ASSERT_TRUE(names[0] && names[1]) << names[0].error() << names[1].error();
      const auto files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
      if (same_song) {
        EXPECT_EQ(*names[0], *names[1]);
        EXPECT_EQ(files, 1);
      } else {
        ASSERT_NE(*names[0], *names[1]) << "round " << round;
        EXPECT_EQ(files, 2);
      }
      // Both answers must name a complete file, including the one that found the other thread's
      // copy.
      for (int i = 0; i < 2; ++i) EXPECT_EQ(read(dir / *names[i]), read(sources[i])) << *names[i];
    }
  }
}

TEST_F(CopyInto, ANumberedNameStaysWithinTheSystemsLimit) {
  // 83 characters of three bytes each: the name itself fits, the name with " (2)" would not.
  std::string stem;
  // 83 * 3 = 249 bytes, and ".mp3" makes 253, within 255. Adding " (2)" would give 257, so the
  // stem has to lose at least two bytes.
  for (int i = 0; i < 83; ++i) stem += "曲";
  const auto song = write("A/" + stem + ".mp3", "one song");
  write("Project/" + stem + ".mp3", "another song of the same name");

  auto name = copy_into(song.string(), (home() / "Project").string());
  ASSERT_TRUE(name) << name.error();
  EXPECT_LE(name->size(), 255u);
  EXPECT_TRUE(name->ends_with(" (2).mp3")) << *name;
  EXPECT_EQ(read(home() / "Project" / *name), "one song");
}

TEST_F(CopyInto, SaysWhatWentWrong) {
  const auto song = write("Library/Song.mp3", "x");
  write("blocker", "a file");
  fs::create_directories(home() / "Album");
  struct Case {
    std::string from, dir, message_start;
  };
  // Only the start of each message is compared, since a system reason may follow. The trailing
  // slash leaves no file name, and blocker is a regular file, so no folder can be made below it.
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
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(fs::exists(home() / "Project/Album"));
}

}  // namespace
}  // namespace wavelorn::files
