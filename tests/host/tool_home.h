#pragma once
// A home of the test's own for the AI tool services: the Music folder, the add-on folder and the
// temporary folder all inside it, the fake tools of tests/fixtures/python_tools as the scripts,
// and helpers to install an add-on's interpreter and read what the fake tools were started with.

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "host/files/temp_home.h"
#include "python_tools/tool_context.h"
#include "runtime/task_pool.h"

namespace wavelorn::testing {

inline const fs::path tool_fixtures = WAVELORN_FIXTURES "/python_tools";

class ToolHome : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    const char* tmpdir = std::getenv("TMPDIR");
    saved_tmpdir_ = tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
    fs::create_directories(temporary());
    setenv("TMPDIR", temporary().c_str(), 1);
    setenv("FAKE_TOOL_LOG", (home() / "tool-log.jsonl").c_str(), 1);
    unsetenv("PYTHONUNBUFFERED");  // the runs must ask for unbuffered output themselves
    for (const char* v : {"FAKE_CHECK", "FAKE_VOICE", "FAKE_SEPARATE", "FAKE_RELEASE"}) unsetenv(v);
  }
  void TearDown() override {
    // Later tests find their own temporary folder through TMPDIR.
    if (saved_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    TempHome::TearDown();
  }

  fs::path addon() const { return home() / ".local/share/Kalvoren"; }
  fs::path voices() const { return music() / "Kalvoren Voices"; }
  fs::path temporary() const { return home() / "tmp"; }

  // The add-on's interpreter: "venv" for stem separation, "voice-venv" for the voice tools.
  void install(const std::string& environment) const {
    fs::create_directories(addon() / environment / "bin");
    fs::create_symlink("/usr/bin/python3", addon() / environment / "bin/python");
  }

  std::vector<Json> tool_log() const {
    std::vector<Json> entries;
    std::ifstream in(home() / "tool-log.jsonl");
    for (std::string line; std::getline(in, line);) entries.push_back(Json::parse(line));
    return entries;
  }

  // Lets runs of the "wait" behaviour go on.
  fs::path release_file() const { return home() / "release"; }
  void hold_runs() const { setenv("FAKE_RELEASE", release_file().c_str(), 1); }
  void release_runs() const { std::ofstream(release_file()).put('x'); }

  template <class Condition>
  static bool eventually(Condition condition) {
    // Generous: Python starts slowly on a loaded machine, and a wait that ends early fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  runtime::TaskPool blocking_{8};
  python_tools::ToolContext tools_{tool_fixtures, blocking_};

 private:
  std::optional<std::string> saved_tmpdir_;
};

}  // namespace wavelorn::testing
