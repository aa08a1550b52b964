/*
 * Checks which command-line argument find_startup_file picks as the project to open: the first
 * that names an existing file, not a folder, with the project extension in any letter case. The
 * fixture makes one entry per kind of argument, and a single table of argument lists runs against
 * them.
 */
#include "app/startup_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wavelorn::app {
namespace {

namespace fs = std::filesystem;

class StartupFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wavelorn-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    touch("Set.kalvoren");
    touch("LOUD.KALVOREN");
    touch("song.mp3");
    // std::filesystem treats a leading dot as part of the stem, so this name has no extension at
    // all.
    touch(".kalvoren");
    // Its name fits and it exists, so only a check of the file type can turn it down.
    fs::create_directories(dir_ / "folder.kalvoren");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(StartupFile, AnswersTheFirstExistingProjectFileAsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> expected;
  };
  // The expected values are compared as strings. In the last case that means the leading ./ has to
  // survive, which it would not if the path were normalised or made absolute.
  const Case cases[] = {
      {"no arguments", {}, std::nullopt},
      {"a project file", {at("Set.kalvoren")}, at("Set.kalvoren")},
      {"capitals, answered as written", {at("LOUD.KALVOREN")}, at("LOUD.KALVOREN")},
      {"a missing file", {at("gone.kalvoren")}, std::nullopt},
      {"a folder named like a project", {at("folder.kalvoren")}, std::nullopt},
      {"an MP3", {at("song.mp3")}, std::nullopt},
      {"a dot-file has no extension", {at(".kalvoren")}, std::nullopt},
      {"two project files: the first", {at("LOUD.KALVOREN"), at("Set.kalvoren")}, at("LOUD.KALVOREN")},
      {"skips what does not qualify", {at("song.mp3"), at("gone.kalvoren"), at("Set.kalvoren")}, at("Set.kalvoren")},
      {"a relative path stays relative",
       {"./" + fs::relative(at("Set.kalvoren")).string()},
       "./" + fs::relative(at("Set.kalvoren")).string()},
  };
  for (const auto& c : cases) EXPECT_EQ(find_startup_file(c.args), c.expected) << c.what;
}

}  // namespace
}  // namespace wavelorn::app
