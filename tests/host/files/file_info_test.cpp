/*
 * Checks what file_info reports for real files, folders and links, and when it answers nothing.
 * The times it gives are also compared with those of scan_folder, so the two cannot drift apart.
 */
#include "files/file_info.h"

#include "files/scan_folder.h"
#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

using FileInfo = testing::TempHome;

TEST_F(FileInfo, ReportsSizeAndWholeMillisecondsSince1970AndZeroBefore) {
  struct Case {
    long long set_ms;
    std::int64_t expected;
  };
  // 999 must stay 999, not be rounded to a second. Times before 1970 become 0, whether by one
  // millisecond or by 3650 days.
  const Case cases[] = {
      {1'700'000'000'123, 1'700'000'000'123}, {0, 0}, {999, 999}, {-1, 0},  // a moment before 1970
      {-86'400'000LL * 365 * 10, 0},
  };
  const auto file = write("Songs/a.wav", "1234567");
  for (const auto& c : cases) {
    set_modified(file, c.set_ms);
    const auto info = file_info(file);
    ASSERT_TRUE(info) << c.set_ms;
    EXPECT_EQ(info->size, 7u);
    EXPECT_EQ(info->modified, c.expected) << c.set_ms;
    // The folder listing reports the same time.
    auto listed = scan_folder((home() / "Songs").string());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->front().facts.modified, c.expected) << c.set_ms;
  }
}

TEST_F(FileInfo, AnswersNothingForFoldersMissingFilesAndBrokenLinks) {
  std::filesystem::create_directories(home() / "Folder");
  // The link's target is never created, so following it finds no file.
  std::filesystem::create_symlink(home() / "gone.wav", home() / "broken.wav");
  EXPECT_FALSE(file_info(home() / "Folder"));
  EXPECT_FALSE(file_info(home() / "missing.wav"));
  EXPECT_FALSE(file_info(home() / "broken.wav"));
}

TEST_F(FileInfo, FollowsLinksToTheirFile) {
  const auto target = write("real.wav", "123");
  std::filesystem::create_symlink(target, home() / "link.wav");
  const auto info = file_info(home() / "link.wav");
  ASSERT_TRUE(info);
  // Three bytes is the target's size; the link's own would be the length of the path it holds.
  EXPECT_EQ(info->size, 3u);
}

}  // namespace
}  // namespace wavelorn::files
