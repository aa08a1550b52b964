/*
 * Checks scan_folder against small trees built in a per-test home folder: which entries it lists,
 * the path, relative path and size each one carries, and the error for a path that is no folder.
 * Each test builds its tree first, scans, then inspects the returned list, through rels() where
 * relative paths are enough. The system may list a folder in any order, so tests that expect
 * several files search the result instead of relying on positions.
 */
#include "files/scan_folder.h"

#include <sys/stat.h>

#include <algorithm>

#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

using ScanFolder = testing::TempHome;
namespace fs = std::filesystem;

// Keeps the order of the listing, so a test can judge both the set of files and their arrangement.
std::vector<std::string> rels(const std::vector<ListedFile>& files) {
  std::vector<std::string> out;
  for (const auto& file : files) out.push_back(file.rel);
  return out;
}

TEST_F(ScanFolder, ListsAudioFilesOfAnyLetterCaseAndSkipsHiddenFilesAndFolders) {
  const fs::path root = home() / "Songs";
  write(root / "a.MP3", "12345");
  write(root / "b.txt", "text");
  write(root / ".hidden.wav", "x");
  write(root / "Live/c.flac", "123");
  write(root / ".cache/d.wav", "x");

  auto listed = scan_folder(root.string());
  ASSERT_TRUE(listed) << listed.error();
  // Two of the five files remain: b.txt is not audio, .hidden.wav is hidden itself, and d.wav has
  // a plain name but lies in a hidden folder.
  ASSERT_EQ(listed->size(), 2u);
  const auto a = std::find_if(listed->begin(), listed->end(), [](const auto& f) { return f.name == "a.MP3"; });
  const auto c = std::find_if(listed->begin(), listed->end(), [](const auto& f) { return f.name == "c.flac"; });
  ASSERT_NE(a, listed->end());
  ASSERT_NE(c, listed->end());
  EXPECT_EQ(a->path, (root / "a.MP3").string());
  EXPECT_EQ(a->rel, "a.MP3");
  EXPECT_EQ(a->facts.size, 5u);
  EXPECT_EQ(c->path, (root / "Live/c.flac").string());
  EXPECT_EQ(c->rel, "Live/c.flac");
  EXPECT_EQ(c->facts.size, 3u);
}

TEST_F(ScanFolder, PutsEachSubfolderFilesWhereTheSubfolderWasMet) {
  const fs::path root = home() / "Deep";
  write(root / "Album/Disc 1/01.wav", "x");
  write(root / "Album/Disc 1/02.wav", "x");
  write(root / "Album/cover.ogg", "x");
  write(root / "top.opus", "x");

  auto listed = scan_folder(root.string());
  ASSERT_TRUE(listed);
  const auto found = rels(*listed);
  ASSERT_EQ(found.size(), 4u);
  // Whatever order the system lists in, a folder's files stay together, after their folder's name.
  const auto first_disc = std::find(found.begin(), found.end(), "Album/Disc 1/01.wav");
  const auto second_disc = std::find(found.begin(), found.end(), "Album/Disc 1/02.wav");
  ASSERT_NE(first_disc, found.end());
  ASSERT_NE(second_disc, found.end());
  // The two tracks may come in either order, but cover.ogg or top.opus must not fall between them,
  // so their positions differ by exactly 1.
  EXPECT_EQ(std::abs(first_disc - second_disc), 1);
  EXPECT_EQ(listed->front().path.rfind(root.string() + "/", 0), 0u);
}

TEST_F(ScanFolder, FollowsLinksToFilesButNeverEntersLinkedFoldersOrListsNonFiles) {
  const fs::path root = home() / "Links";
  const fs::path elsewhere = write(home() / "Elsewhere/far.wav", "123456");
  fs::create_directories(root);
  fs::create_symlink(elsewhere, root / "linked.wav");
  // If the scan entered this link, far.wav would be listed a second time as LinkedFolder/far.wav.
  fs::create_directory_symlink(home() / "Elsewhere", root / "LinkedFolder");
  fs::create_symlink(home() / "missing.wav", root / "broken.wav");
  ASSERT_EQ(::mkfifo((root / "pipe.wav").c_str(), 0600), 0);
  fs::create_directories(root / "folder.wav");

  auto listed = scan_folder(root.string());
  ASSERT_TRUE(listed);
  ASSERT_EQ(rels(*listed), std::vector<std::string>{"linked.wav"});
  // 6 is the size of far.wav behind the link. The link's own size would be the length of the path
  // it stores.
  EXPECT_EQ(listed->front().facts.size, 6u);
}

TEST_F(ScanFolder, LeavesOutWhatCouldNeverBePlayed) {
  const fs::path root = home() / "Takes";
  write(root / "Song.wav", "RIFF");
  // A name that is not UTF-8 cannot travel to the page and back; nor can a file in such a folder.
  write(root / "Caf\xE9.wav", "RIFF");
  // The byte FE never occurs in UTF-8. Track.wav is a valid name, so only the folder part of its
  // path rules it out.
  write(root / "Alb\xFEm/Track.wav", "RIFF");
  // A take reserved by media_path but never written.
  write(root / "Take.wav", "");

  auto listed = scan_folder(root.string());
  ASSERT_TRUE(listed);
  EXPECT_EQ(rels(*listed), std::vector<std::string>{"Song.wav"});
}

TEST_F(ScanFolder, FailsForAnythingButAFolderAndAnswersNothingForAnEmptyOne) {
  const fs::path file = write("song.mp3", "x");
  for (const std::string& path : {(home() / "nowhere").string(), file.string(), std::string()}) {
    auto listed = scan_folder(path);
    ASSERT_FALSE(listed);
    // The path comes back in the message as it was given, and a plain file gets the same text as a
    // path that does not exist.
    EXPECT_EQ(listed.error(), "Folder not found: " + path);
  }
  fs::create_directories(home() / "Empty");
  auto empty = scan_folder((home() / "Empty").string());
  ASSERT_TRUE(empty);
  // An empty folder is a success with an empty list, which keeps it apart from the failures above.
  EXPECT_TRUE(empty->empty());
}

TEST_F(ScanFolder, JoinsPathsOnceWhateverTheFolderEndsWith) {
  write("Songs/x.wav", "x");
  auto listed = scan_folder((home() / "Songs").string() + "//");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  // The strings are compared, so a plain join that gave Songs///x.wav would fail even though it
  // names the same file.
  EXPECT_EQ(listed->front().path, (home() / "Songs/x.wav").string());
}

}  // namespace
}  // namespace wavelorn::files
