/*
 * Runs read_file, read_text and save_file against real files, folders, pipes and links in a
 * per-test home folder. ReadFile and SaveFile name the same TempHome fixture, so they differ only
 * in the suite name, which also goes into the temporary folder's name. Reads are checked by
 * content or by the exact error text. Saves are checked by what is on disk afterwards: the
 * target's content and, where it matters, its permissions, its link and the names beside it.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "files/file_reading.h"
#include "files/save_file.h"
#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;
using ReadFile = testing::TempHome;
using SaveFile = testing::TempHome;

bridge::Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Only hidden temporary files would be left behind; a clean folder has none.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  // directory_iterator yields dot-files too, so a leftover temporary file would show up in the
  // list.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order; sorting lets the result be compared with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReadFile, AnswersEveryByteOfTheFile) {
  std::string content(300'000, '\0');
  // 7 and 256 share no factor, so the pattern runs through all 256 byte values. A reader that
  // stops at a zero byte or translates line ends would fail the comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  const auto file = write("song.wav", content);
  auto bytes = read_file(file.string());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(*bytes, bytes_of(content));
}

TEST_F(ReadFile, NamesThePathAndTheSystemReasonWhenItCannotRead) {
  fs::create_directories(home() / "Folder");
  ASSERT_EQ(::mkfifo((home() / "pipe.wav").c_str(), 0600), 0);
  // Sparse: a size no page could hold, without the disk space.
  const auto huge = write("huge.wav", "");
  // One byte past the limit puts the file just outside what read_file accepts.
  fs::resize_file(huge, max_read_bytes + 1);
  struct Case {
    fs::path path;
    std::string reason;
  };
  const Case cases[] = {
      {home() / "missing.wav", "No such file or directory"},
      {home() / "Folder", "Is a directory"},
      {home() / "pipe.wav", "not a regular file"},               // would otherwise wait for a writer forever
      {huge, "the file is too large to open (more than 4 GB)"},  // would otherwise fill the memory
  };
  for (const auto& c : cases) {
    auto bytes = read_file(c.path.string());
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "Could not read " + c.path.string() + ": " + c.reason);
  }
}

TEST_F(ReadFile, ReadsTextOnlyWhenItIsUtf8) {
  const auto good = write("good.json", "{\"name\":\"Caf\xC3\xA9\"}");
  // E9 opens a three-byte sequence in UTF-8, but a quote follows it instead of a continuation
  // byte, so the text is invalid. The good file spells the same letter as C3 A9.
  const auto bad = write("bad.json", "{\"name\":\"Caf\xE9\"}");
  auto text = read_text(good.string());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\"name\":\"Caf\xC3\xA9\"}");
  auto refused = read_text(bad.string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not read " + bad.string() + ": the file is not UTF-8 text");
  auto missing = read_text((home() / "none.json").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Could not read " + (home() / "none.json").string() + ": No such file or directory");
}

TEST_F(SaveFile, MakesMissingFoldersAndWritesTheBytes) {
  const fs::path target = home() / "Exports/2024/May/mix.wav";
  ASSERT_TRUE(save_file(target.string(), bytes_of("RIFF....")));
  EXPECT_EQ(read(target), "RIFF....");
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"mix.wav"});
}

TEST_F(SaveFile, ReplacesTheOldFileKeepingItsPermissions) {
  const auto target = write("Projects/set.kalvoren", "old and longer content");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(save_file(target.string(), bytes_of("new")));
  // The new content is shorter than the old, so writing over the start of the old file without
  // cutting it would leave a tail here.
  EXPECT_EQ(read(target), "new");
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a save that
  // swaps in a new file has to carry the old mode over.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"set.kalvoren"});
}

TEST_F(SaveFile, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
  const auto target = write("Projects/set.kalvoren", "the project as it was");
  // The system refuses to let this process write files past 1000 bytes: the write fails half-way.
  signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Only the soft limit goes down. The hard limit stays as it was, so an unprivileged process may
  // raise the soft one again afterwards.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 5000 bytes against a limit of 1000. With SIGXFSZ ignored, a write past the limit returns
  // EFBIG, "File too large", instead of ending the process.
  const auto saved = save_file(target.string(), bridge::Bytes(5000, 'x'));
  // The limit holds for the whole process, so it is restored before the assertions: a failed
  // ASSERT leaves the test at once and later tests would inherit the limit.
  setrlimit(RLIMIT_FSIZE, &before);

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Could not save " + target.string() + ": File too large");
  EXPECT_EQ(read(target), "the project as it was");
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"set.kalvoren"});
}

TEST_F(SaveFile, WritesThroughALinkAndKeepsTheLink) {
  const auto real = write("Real/set.kalvoren", "old");
  fs::create_directories(home() / "Shortcuts");
  fs::create_symlink(real, home() / "Shortcuts/set.kalvoren");
  ASSERT_TRUE(save_file((home() / "Shortcuts/set.kalvoren").string(), bytes_of("new")));
  // Renaming a new file onto the link's own path would turn the link into a regular file, so the
  // save has to work on the link's target.
  EXPECT_TRUE(fs::is_symlink(home() / "Shortcuts/set.kalvoren"));
  EXPECT_EQ(read(real), "new");
}

TEST_F(SaveFile, NamesTheFolderOrTheFileThatCouldNotBeMade) {
  write("blocker", "a file where a folder should be");
  const auto in_file = (home() / "blocker/sub/mix.wav").string();
  auto no_folder = save_file(in_file, bytes_of("x"));
  ASSERT_FALSE(no_folder);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // system's reason after it open.
  EXPECT_EQ(no_folder.error().rfind("Could not make the folder " + (home() / "blocker/sub").string() + ": ", 0), 0u)
      << no_folder.error();

  fs::create_directories(home() / "Taken");
  auto onto_folder = save_file((home() / "Taken").string(), bytes_of("x"));
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error(), "Could not save " + (home() / "Taken").string() + ": Is a directory");
}

}  // namespace
}  // namespace wavelorn::files
