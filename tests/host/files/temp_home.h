#pragma once
// A fresh home folder per test, with HOME and the XDG variables pointing into it, so that the
// Music folder, the stems root and the program's data folders are all the test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wavelorn::testing {

namespace fs = std::filesystem;

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = fs::temp_directory_path() /
            ("wavelorn-files-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_MUSIC_DIR"}) {
      unsetenv(variable);
    }
  }
  void TearDown() override { fs::remove_all(home_); }

  const fs::path& home() const { return home_; }
  fs::path music() const { return home_ / "Music"; }
  fs::path stems_root() const { return music() / "Kalvoren Stems"; }

  // Writes `content` at `path` (relative paths are in the home folder), making its folders.
  fs::path write(const fs::path& path, const std::string& content) const {
    const fs::path full = path.is_absolute() ? path : home_ / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // Sets a file's modification time, in milliseconds since 1970 (negative for earlier).
  static void set_modified(const fs::path& path, long long ms) {
    long long seconds = ms / 1000;
    long long rest = ms % 1000;
    if (rest < 0) {
      rest += 1000;
      seconds -= 1;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(rest * 1'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

 private:
  fs::path home_;
};

}  // namespace wavelorn::testing
