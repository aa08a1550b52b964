// The stem separation service against a fake separation tool (tests/fixtures/python_tools) in a
// temporary home folder: real child processes, real files.

#include "stems/stem_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "bridge/command_table.h"
#include "host/process_gone.h"
#include "host/test_runtime.h"
#include "host/tool_home.h"
#include "stems/separation_key.h"
#include "stems/stem_folders.h"
#include "stems/stems_commands.h"

namespace wavelorn::stems {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = wavelorn::Json;
using Bytes = std::vector<std::uint8_t>;

// An object's keys in the order it lists them.
std::vector<std::string> keys(const json& object) {
  // The order is part of what callers compare, as in id, name, mode rather than alphabetical
  // order, so moving a field in the service's answer fails those tests.
  std::vector<std::string> names;
  for (const auto& [name, value] : object.items()) names.push_back(name);
  return names;
}
using Keys = std::vector<std::string>;

// Four marker bytes and 4000 generated ones, each kept modulo 256: with seed 1 they begin 1, 8,
// 15, and at i = 37 the sum 260 wraps to 4. Another seed shifts every generated byte, so the audio
// gets another digest and cannot be answered from an earlier result.
Bytes song_bytes(std::uint8_t seed) {
  Bytes bytes{'R', 'I', 'F', 'F'};
  for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + seed));
  return bytes;
}

// Fixture that pairs a real service with the temporary home. The base class is built before
// service_ and destroyed after it, so the tools_ context handed to the service outlives it.
class StemServiceTest : public testing::ToolHome {
 protected:
  // Kept out of the fixture's setup because some tests need the add-on to be absent, at least at
  // first.
  void install_tool() const { install("venv"); }

  // A null audio pointer means song_ here, so a request without any audio has to call
  // service_.separate directly. A refusal fails the test but does not stop it: the caller then
  // gets a null JSON value.
  json separate(const SongRequest& song, bool fresh = false, const Bytes* audio = nullptr) {
    auto answer = service_.separate(song, fresh, audio ? audio : &song_);
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.ok() ? answer.value() : json();
  }

  // Polls every 10 ms until the job is done or has failed. After 30 seconds it returns the job as
  // it stands, so a stuck run shows up in the caller's check of the state instead of hanging the
  // test.
  json wait_for_end(const std::string& id) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      auto job = service_.job(id);
      EXPECT_TRUE(job.ok());
      // EXPECT_TRUE only records a failure, so this return is what keeps value() from being called
      // on an error.
      if (!job.ok()) return json();
      const std::string state = job.value()["state"];
      if (state == "done" || state == "error" || std::chrono::steady_clock::now() > deadline) return job.value();
      std::this_thread::sleep_for(10ms);
    }
  }

  // Parsed from disk at each call, so a test sees what the service has really saved by then, not
  // what it holds in memory.
  json index() const { return json::parse(read(addon() / "stems-index.json")); }

  Bytes song_ = song_bytes(1);
  // GoogleTest builds a new fixture for each test, so no status or job known to the service
  // carries over from one test to the next.
  StemService service_{tools_};
};

TEST_F(StemServiceTest, StatusSaysWhenTheAddOnIsNotInstalled) {
  EXPECT_EQ(service_.status(), json({{"available", false},
                                     {"installable", "stems"},
                                     {"reason",
                                      "Stem separation is an add-on that isn't installed yet. Click Install to get it: "
                                      "a one-time download of about 3 GB, nothing else needed."}}));
  // An absent add-on is reported without starting the tool at all.
  EXPECT_TRUE(tool_log().empty());
}

// The tool log gains an entry for each start of the fake tool, so its size tells a remembered
// answer from a new check: two calls leave one entry, and the call after forget_status() adds the
// second.
TEST_F(StemServiceTest, StatusRemembersAReadyToolAndChecksAgainAfterForgetting) {
  install_tool();
  const json ready{{"ok", true}, {"device", "cpu"}, {"gpu", nullptr}, {"available", true}};
  EXPECT_EQ(service_.status(), ready);
  EXPECT_EQ(service_.status(), ready);
  ASSERT_EQ(tool_log().size(), 1u) << "checked once";
  EXPECT_EQ(tool_log()[0]["args"], json({"--check"}));
  EXPECT_EQ(tool_log()[0]["script"], (testing::tool_fixtures / "separate.py").string());

  service_.forget_status();
  EXPECT_EQ(service_.status(), ready);
  EXPECT_EQ(tool_log().size(), 2u);
}

// Only a good answer is remembered. Two failed checks in a row leave two log entries although
// forget_status() is not called, so a repaired tool is noticed at the next question.
TEST_F(StemServiceTest, StatusExplainsAToolThatDidNotLoadAndChecksAgainNextTime) {
  install_tool();
  setenv("FAKE_CHECK", "not-ok", 1);
  EXPECT_EQ(
      service_.status(),
      json(
          {{"available", false},
           {"reason",
            "Demucs did not load: Traceback (most recent call last):\nModuleNotFoundError: No module named 'torch'"}}));
  setenv("FAKE_CHECK", "not-json", 1);  // and nothing on standard error: the last output line explains
  EXPECT_EQ(service_.status(), json({{"available", false}, {"reason", "Demucs did not load: no answer today"}}));
  EXPECT_EQ(tool_log().size(), 2u);
}

TEST_F(StemServiceTest, StatusGivesUpOnACheckThatHangsAndEndsIt) {
  install_tool();
  setenv("FAKE_CHECK", "hang", 1);
  // Long enough for Python to start and log itself on a busy machine.
  python_tools::ToolContext impatient{testing::tool_fixtures, blocking_, 5s};
  // The time limit comes with the context, so a service of its own is needed; the 5 seconds given
  // above are also the number in the expected message.
  StemService service{impatient};
  EXPECT_EQ(service.status(),
            json({{"available", false}, {"reason", "Demucs check failed: it gave no answer within 5 seconds"}}));
  // Must stop the test on failure, since the next line reads the first log entry.
  ASSERT_EQ(tool_log().size(), 1u) << "the check started";
  // Signal 0 delivers nothing and only asks whether the process exists. A process that has ended
  // but has not been waited for still counts as existing, so the check must be both killed and
  // reaped by the time status() returns; there is no retry here.
  const pid_t check = tool_log()[0]["pid"];
  EXPECT_NE(::kill(check, 0), 0) << "the hung check was ended";
}

// Numbering starts at 2 and stops at the first name that is missing or an empty real folder. For
// "Used" the plain name and number 2 hold a file, while number 3 exists but is empty, so 3 is
// taken. A plain file or a symbolic link blocks its name, even when the link leads to an empty
// folder.
TEST_F(StemServiceTest, ANewSeparationTakesTheFirstFolderNameThatIsFreeOrEmpty) {
  const fs::path root = stems_root();
  fs::create_directories(root / "Empty (4 stems)");
  for (const char* used : {"Used (4 stems)", "Used (4 stems) 2"}) write(root / used / "vocals.wav", "x");
  fs::create_directories(root / "Used (4 stems) 3");
  write(root / "File (4 stems)", "x");
  fs::create_directories(home() / "Elsewhere");
  fs::create_directory_symlink(home() / "Elsewhere", root / "Link (4 stems)");  // never written through

  const std::pair<const char*, const char*> cases[] = {
      {"New", "New (4 stems)"},     {"Empty", "Empty (4 stems)"}, {"Used", "Used (4 stems) 3"},
      {"File", "File (4 stems) 2"}, {"Link", "Link (4 stems) 2"},
  };
  for (const auto& [name, chosen] : cases) EXPECT_EQ(free_stem_folder(root, name, "4 stems"), root / chosen) << name;
}

TEST_F(StemServiceTest, SeparatesIntoTheStemsRootAndRemembersTheResult) {
  install_tool();
  // The answer comes back before the tool has done its work, so this is the job as first queued;
  // its outcome has to be polled for by id.
  const json queued = separate({"My Song", "4", "wav"});
  EXPECT_EQ(queued["state"], "queued");
  EXPECT_EQ(queued["progress"], 0);
  EXPECT_EQ(queued["cached"], false);
  EXPECT_EQ(queued["label"], "4 stems");
  EXPECT_EQ(queued["ext"], "wav");
  EXPECT_EQ(queued["name"], "My Song");
  // A queued job has no stems, folder, files or device yet. In the finished job below they stand
  // between progress and cached.
  EXPECT_EQ(keys(queued), (Keys{"id", "name", "mode", "label", "state", "progress", "cached", "ext"}));
  const std::string id = queued["id"];
  // The id is this process's number in hexadecimal followed by the job's own number, 0 for the
  // first job. Process 4660, for example, gives "1234" and then "0", so "12340".
  char pid_hex[32];
  std::snprintf(pid_hex, sizeof pid_hex, "%x", static_cast<unsigned>(::getpid()));
  EXPECT_EQ(id, std::string(pid_hex) + "0");

  const json done = wait_for_end(id);
  const fs::path folder = stems_root() / "My Song (4 stems)";
  EXPECT_EQ(done["state"], "done") << done.dump();
  EXPECT_EQ(done["progress"], 1);
  EXPECT_EQ(done["device"], "cpu");
  EXPECT_EQ(done["stems"], json({"drums", "bass", "other", "vocals"}));
  EXPECT_EQ(done["folder"], folder.string());
  EXPECT_EQ(done["files"]["vocals"], (folder / "vocals.wav").string());
  EXPECT_EQ(keys(done["files"]), (Keys{"drums", "bass", "other", "vocals"}));
  EXPECT_EQ(keys(done), (Keys{"id", "name", "mode", "label", "state", "progress", "stems", "folder", "files", "device",
                              "cached", "ext"}));

  // What the tool was given: unbuffered output, a private input file, the folder, model and format.
  const json run = tool_log().back();
  // The end of the input file's name is not predictable, so the path is taken from the log and put
  // into the expected arguments; its folder and prefix are checked separately below.
  const std::string input = run["args"][1];
  EXPECT_EQ(run["unbuffered"], true);
  // Octal: read and write for the owner, nothing for anyone else.
  EXPECT_EQ(run["input_mode"], 0600);
  EXPECT_EQ(run["args"],
            json({"--input", input, "--out", folder.string(), "--model", "htdemucs_ft", "--format", "wav"}));
  EXPECT_EQ(fs::path(input).parent_path(), temporary());
  EXPECT_TRUE(fs::path(input).filename().string().starts_with("kalvoren-" + id + "-"));
  // Checked without waiting, so the service has to delete the input before it reports the job as
  // done.
  EXPECT_TRUE(fs::is_empty(temporary())) << "the input file is removed";

  // The fake tool's stems hold the very bytes it was given, so this comparison covers the whole
  // way from the request through the input file and the stem file back to the caller.
  const auto stem = service_.file(id, "vocals");
  ASSERT_TRUE(stem.ok()) << stem.error();
  EXPECT_EQ(stem.value(), song_);

  // An index key is the SHA-1 digest of the audio in hexadecimal, a dash and the mode; WAV adds
  // nothing more.
  const std::string key = sha1_hex(song_) + "-4";
  EXPECT_EQ(index(), json({{key, {{"folder", folder.string()}, {"stems", done["stems"]}, {"ext", "wav"}}}}));
  // Parsing hides the layout, so the raw text is searched as well: two spaces of indentation per
  // level, with "folder" as the first field of an entry.
  const std::string written = read(addon() / "stems-index.json");
  EXPECT_NE(written.find("{\n  \"" + key + "\": {\n    \"folder\": "), std::string::npos) << written;
}

TEST_F(StemServiceTest, ReusesAnEarlierSeparationUnlessAskedForAFreshOne) {
  install_tool();
  const json first = wait_for_end(separate({"My Song", "4", "wav"})["id"]);
  ASSERT_EQ(first["state"], "done");
  // Taken after the first run so that the later comparison counts only what the repeated request
  // starts.
  const std::size_t runs = tool_log().size();

  const json again = separate({"My Song", "4", "wav"});
  EXPECT_EQ(again["state"], "done");
  EXPECT_EQ(again["cached"], true);
  EXPECT_EQ(again["progress"], 1);
  EXPECT_EQ(again["folder"], first["folder"]);
  EXPECT_EQ(again["files"], first["files"]);
  // A reused result still becomes a job of its own, with its own id, and can be asked for like any
  // other job, as the comparison with service_.job() below shows.
  EXPECT_NE(again["id"], first["id"]);
  EXPECT_TRUE(again["created"].is_number_integer());
  // Unlike a job that ran, a reused one has no device, since no tool was started, and it ends with
  // the time of its creation.
  EXPECT_EQ(keys(again), (Keys{"id", "name", "mode", "label", "state", "progress", "stems", "folder", "files", "cached",
                               "ext", "created"}));
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // Both times are in milliseconds since the epoch, so the tolerance is one minute either way.
  EXPECT_NEAR(again["created"].get<double>(), static_cast<double>(now_ms), 60'000);
  EXPECT_EQ(tool_log().size(), runs) << "nothing ran";
  EXPECT_EQ(service_.job(again["id"].get<std::string>()).value(), again);

  // The true asks for a fresh run. The first result's folder still holds its stems, so the new run
  // gets the name with 2 and the old files stay, while the single index entry for this audio and
  // mode moves on to the new folder.
  const json fresh = wait_for_end(separate({"My Song", "4", "wav"}, true)["id"]);
  EXPECT_EQ(fresh["state"], "done");
  EXPECT_EQ(fresh["cached"], false);
  EXPECT_EQ(fresh["folder"], (stems_root() / "My Song (4 stems) 2").string());
  EXPECT_EQ(index()[sha1_hex(song_) + "-4"]["folder"], fresh["folder"]) << "the newest result is remembered";
}

TEST_F(StemServiceTest, KeepsMp3StemsApartFromWavStems) {
  install_tool();
  wait_for_end(separate({"My Song", "4", "wav"})["id"]);
  // The audio and mode are the same as above, so only the format can keep this from being answered
  // with the WAV result. It enters both the folder name and the index key, which gets "-mp3" at
  // its end, but not the label.
  const json mp3 = wait_for_end(separate({"My Song", "4", "mp3"})["id"]);
  EXPECT_EQ(mp3["state"], "done");
  EXPECT_EQ(mp3["cached"], false);
  EXPECT_EQ(mp3["ext"], "mp3");
  EXPECT_EQ(mp3["label"], "4 stems");
  EXPECT_EQ(mp3["folder"], (stems_root() / "My Song (4 stems, mp3)").string());
  EXPECT_EQ(mp3["files"]["drums"], (stems_root() / "My Song (4 stems, mp3)/drums.mp3").string());
  // Position 7 is the value after --format: input, output folder and model take the three pairs
  // before it.
  EXPECT_EQ(tool_log().back()["args"][7], "mp3");
  EXPECT_TRUE(index().contains(sha1_hex(song_) + "-4-mp3"));
  EXPECT_TRUE(index().contains(sha1_hex(song_) + "-4"));
  // Any format but exactly "mp3" means WAV.
  EXPECT_EQ(separate({"My Song", "4", "MP3"})["folder"], (stems_root() / "My Song (4 stems)").string());
}

// Without the index, the folder name built from song name, mode and format is the only way back to
// the stems. A hit is written to the index again, which the comparison with index() checks.
TEST_F(StemServiceTest, LookupFindsStemsOnDiskAfterTheIndexWasDeleted) {
  install_tool();
  const json first = wait_for_end(separate({"My Song", "4fast", "wav"})["id"]);
  ASSERT_EQ(first["state"], "done");
  fs::remove(addon() / "stems-index.json");
  const std::string digest = sha1_hex(song_);

  const auto found = service_.lookup(digest, {"My Song", "4fast", "wav"});
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value()["cached"], true);
  EXPECT_EQ(found.value()["label"], "4 stems fast");
  EXPECT_EQ(found.value()["folder"], (stems_root() / "My Song (4 stems fast)").string());
  EXPECT_EQ(found.value()["stems"], json({"drums", "bass", "other", "vocals"}));
  EXPECT_EQ(index(),
            json({{digest + "-4fast",
                   {{"folder", found.value()["folder"]}, {"stems", found.value()["stems"]}, {"ext", "wav"}}}}));

  // Nothing found is a successful answer holding null, whereas a mode the service does not know is
  // an error. Callers have to tell the two apart.
  EXPECT_EQ(service_.lookup(digest, {"My Song", "6", "wav"}).value(), nullptr) << "no such result";
  EXPECT_EQ(service_.lookup(digest, {"Other Song", "4fast", "mp3"}).value(), nullptr);
  EXPECT_EQ(service_.lookup(digest, {"x", "5", "wav"}).error(), "unknown separation mode");

  // A missing stem file makes the result unusable.
  fs::remove(stems_root() / "My Song (4 stems fast)/bass.wav");
  // The index names this folder again by now, so the entry alone is not enough: its stem files
  // have to exist as well.
  EXPECT_EQ(service_.lookup(digest, {"My Song", "4fast", "wav"}).value(), nullptr);
}

TEST_F(StemServiceTest, ReadsAnIndexWithAByteOrderMarkAndTrustsOnlyPlainStemNames) {
  // Lies outside the stems root on purpose: a folder named in the index is used wherever it is.
  const fs::path elsewhere = home() / "Elsewhere";
  fs::create_directories(elsewhere);
  for (const char* stem : {"vocals", "instrumental"}) std::ofstream(elsewhere / (std::string(stem) + ".wav")) << stem;
  fs::create_directories(addon());
  // The path in the second entry leads back to a vocals.wav that does exist, so that entry can
  // only be turned down for the form of its stem name, not for a missing file.
  const json entries{
      {"aaaa-2", {{"folder", elsewhere.string()}, {"stems", {"vocals", "instrumental"}}, {"ext", "wav"}}},
      {"bbbb-2", {{"folder", elsewhere.string()}, {"stems", {"../Elsewhere/vocals"}}, {"ext", "wav"}}},
  };
  std::ofstream(addon() / "stems-index.json") << "\xEF\xBB\xBF" << entries.dump(2);

  // The digest is used as it stands in the key, so "aaaa" with mode 2 finds "aaaa-2". The add-on
  // is not installed in this test: finding and reading earlier stems does not need it.
  const json found = service_.lookup("aaaa", {"Song", "2", "wav"}).value();
  EXPECT_EQ(found["folder"], elsewhere.string());
  EXPECT_EQ(found["label"], "vocals + instrumental");
  EXPECT_EQ(service_.file(found["id"].get<std::string>(), "instrumental").value(),
            Bytes({'i', 'n', 's', 't', 'r', 'u', 'm', 'e', 'n', 't', 'a', 'l'}));
  EXPECT_EQ(service_.lookup("bbbb", {"Song", "2", "wav"}).value(), nullptr);
}

TEST_F(StemServiceTest, CleansSongNamesIntoFolderNames) {
  install_tool();
  // Trimming dots and spaces leaves nothing of this name, so the folder falls back to "song",
  // while the job keeps the name as it was sent.
  const json dots = wait_for_end(separate({". . .", "4", "wav"})["id"]);
  EXPECT_EQ(dots["folder"], (stems_root() / "song (4 stems)").string());
  EXPECT_EQ(dots["name"], ". . .");
  // The audio decides what is reused, not the name.
  EXPECT_EQ(separate({"Renamed", "4", "wav"})["folder"], dots["folder"]);

  // New audio is needed here; with song_ the service would answer with the folder made above and
  // never clean this name.
  const Bytes other = song_bytes(2);
  const json colon = wait_for_end(separate({"Live: Berlin", "4", "wav"}, false, &other)["id"]);
  EXPECT_EQ(colon["folder"], (stems_root() / "Live_ Berlin (4 stems)").string());

  // 80 characters of three bytes and the label: more than a folder name may hold on this system,
  // so the name gives way; the label and the number of a second folder stay.
  std::string long_name;
  // 90 characters, of which cleaning keeps 80, or 240 bytes. With the 24 bytes of " (vocals +
  // instrumental)" that makes 264, over the 255 checked below.
  for (int i = 0; i < 90; ++i) long_name += "曲";
  const Bytes third = song_bytes(3);
  // Both passes send the same audio, so the second must ask for a fresh run to get a second folder
  // instead of the first result.
  for (const auto& [fresh, ending] :
       {std::pair{false, " (vocals + instrumental)"}, {true, " (vocals + instrumental) 2"}}) {
    const json job = wait_for_end(separate({long_name, "2", "wav"}, fresh, &third)["id"]);
    ASSERT_EQ(job["state"], "done") << job.dump();
    const std::string folder = fs::path(job["folder"].get<std::string>()).filename().string();
    // size() counts bytes, not characters, and bytes are what the system's limit is about.
    EXPECT_LE(folder.size(), 255u);
    EXPECT_TRUE(folder.starts_with("曲曲曲") && folder.ends_with(ending)) << folder;
  }
}

TEST_F(StemServiceTest, RunsOneToolAtATimeWhileLaterJobsWaitQueued) {
  install_tool();
  setenv("FAKE_SEPARATE", "wait", 1);
  // Has to come before the first request, or the tool could finish before the two states are
  // looked at.
  hold_runs();
  const Bytes other = song_bytes(2);
  const std::string first = separate({"One", "4", "wav"})["id"];
  const std::string second = separate({"Two", "4", "wav"}, false, &other)["id"];

  // Until the first run's tool has started (after the check).
  ASSERT_TRUE(eventually([&] { return tool_log().size() >= 2; }));
  std::this_thread::sleep_for(300ms);  // time enough for a second run to start, were it allowed to
  EXPECT_EQ(service_.job(first).value()["state"], "running");
  EXPECT_EQ(service_.job(second).value()["state"], "queued");
  // A waiting job is already known, so the answer is "stem not ready" and not "no such job".
  EXPECT_EQ(service_.file(second, "vocals").error(), "stem not ready");
  EXPECT_EQ(tool_log().size(), 2u) << "the check and the first run only";
  // What the running tool has said so far is in its job as it comes (a progress line that does
  // not read changes nothing).
  ASSERT_TRUE(eventually([&] { return service_.job(first).value().contains("device"); }));
  EXPECT_EQ(service_.job(first).value()["device"], "cpu");
  EXPECT_EQ(service_.job(first).value()["progress"], 0.25);

  // Needed before the waits: while runs are held, the first job cannot end and the second never
  // gets its turn.
  release_runs();
  EXPECT_EQ(wait_for_end(first)["state"], "done");
  EXPECT_EQ(wait_for_end(second)["state"], "done");
  // One check and two runs: the second job relies on the check made for the first.
  EXPECT_EQ(tool_log().size(), 3u);
}

TEST_F(StemServiceTest, AProgramTheToolLeftRunningNeitherKeepsTheJobRunningNorHoldsTheToolLock) {
  install_tool();
  setenv("FAKE_SEPARATE", "grandchild", 1);
  const json job = wait_for_end(separate({"Song", "4", "wav"})["id"]);
  EXPECT_EQ(job["state"], "done");
  // Tried once, without polling, so the lock must be free as soon as the job reads as done. The
  // hold is a temporary and is gone again at the end of the statement.
  EXPECT_TRUE(tools_.lock().try_acquire().has_value()) << "the next tool may run";
  ASSERT_TRUE(tool_log().back().contains("grandchild"));
  const pid_t left = tool_log().back()["grandchild"];
  // Polled because a killed process may take a moment to disappear after the job has ended.
  EXPECT_TRUE(eventually([&] { return testing::process_gone(left); })) << "ended with the tool";
}

// Mode 2 runs the same model as mode 4 and differs by the extra flag at the end; mode 6 has a
// model of its own and no flag. Position 5 of the arguments is the value after --model.
TEST_F(StemServiceTest, TwoStemModeAsksTheToolForVocalsAndInstrumental) {
  install_tool();
  const json done = wait_for_end(separate({"Song", "2", "wav"})["id"]);
  EXPECT_EQ(done["stems"], json({"vocals", "instrumental"}));
  EXPECT_EQ(done["label"], "vocals + instrumental");
  EXPECT_EQ(done["folder"], (stems_root() / "Song (vocals + instrumental)").string());
  const json args = tool_log().back()["args"];
  EXPECT_EQ(args.back(), "--two-stems");
  EXPECT_EQ(args[5], "htdemucs_ft");

  const Bytes other = song_bytes(3);
  const json six = wait_for_end(separate({"Song", "6", "wav"}, false, &other)["id"]);
  EXPECT_EQ(six["stems"], json({"drums", "bass", "other", "vocals", "guitar", "piano"}));
  EXPECT_EQ(tool_log().back()["args"][5], "htdemucs_6s");
  EXPECT_NE(tool_log().back()["args"].back(), "--two-stems");
}

// Exit status 0 is not enough for success: without a DONE line the job fails with the general
// text. A message sent as a JSON string is decoded, and a crash without any message is explained
// by the last five lines of error output.
TEST_F(StemServiceTest, AFailedRunBecomesAnErrorWithTheToolsReason) {
  install_tool();
  const std::pair<const char*, const char*> cases[] = {
      {"error-text", "CUDA out of memory"},
      {"error-json", "Line one\nsaid \"no\""},
      {"no-done", "separation failed"},  // exit status 0, but no result
      {"crash", "Traceback line 2\nTraceback line 3\nTraceback line 4\nTraceback line 5\nTraceback line 6"},
  };
  // Each case gets audio of its own, so no two of these requests share a digest.
  std::uint8_t seed = 10;
  for (const auto& [behaviour, message] : cases) {
    setenv("FAKE_SEPARATE", behaviour, 1);
    const Bytes audio = song_bytes(seed++);
    const json job = wait_for_end(separate({behaviour, "4", "wav"}, false, &audio)["id"]);
    EXPECT_EQ(job["state"], "error") << behaviour;
    EXPECT_EQ(job["error"], message) << behaviour;
    // A failed job keeps the device reported before the failure and gains the error, but names no
    // stems, folder or files.
    EXPECT_EQ(keys(job), (Keys{"id", "name", "mode", "label", "state", "progress", "device", "error", "cached", "ext"}))
        << behaviour;
    EXPECT_EQ(service_.file(job["id"].get<std::string>(), "vocals").error(), "stem not ready");
  }
  EXPECT_TRUE(fs::is_empty(temporary())) << "input files are removed after failures too";
  EXPECT_FALSE(fs::exists(addon() / "stems-index.json")) << "failures are not remembered";
}

// A stem name that is not plain is dropped while the rest of the result is used, so one odd name
// does not fail the run. Asking for a dropped name is answered like asking for a stem that is not
// there.
TEST_F(StemServiceTest, UsesOnlyPlainStemNamesTheToolReports) {
  install_tool();
  setenv("FAKE_SEPARATE", "odd-names", 1);
  const json job = wait_for_end(separate({"Song", "4", "wav"})["id"]);
  EXPECT_EQ(job["state"], "done");
  EXPECT_EQ(job["stems"], json({"vocals"}));
  EXPECT_EQ(job["files"], json({{"vocals", (stems_root() / "Song (4 stems)/vocals.wav").string()}}));
  EXPECT_EQ(service_.file(job["id"].get<std::string>(), "../escape").error(), "stem not ready");
}

TEST_F(StemServiceTest, RefusesBadRequestsWithTheirOwnMessages) {
  // Nothing is installed yet, so this also fixes the order of the checks: the mode is judged
  // before the add-on is looked for.
  EXPECT_EQ(service_.separate({"Song", "5", "wav"}, false, &song_).error(), "unknown separation mode");
  EXPECT_EQ(service_.separate({"Song", "4", "wav"}, false, &song_).error(),
            "Stem separation is an add-on that isn't installed yet. Click Install to get it: a one-time download of "
            "about 3 GB, nothing else needed.");
  install_tool();
  // Goes past the fixture's separate(), which would put song_ in place of the null pointer.
  EXPECT_EQ(service_.separate({"Song", "4", "wav"}, false, nullptr).error(), "expected file data");
  EXPECT_EQ(service_.job("nope").error(), "no such job");
  EXPECT_EQ(service_.file("nope", "vocals").error(), "no such job");

  // A temporary folder that does not exist makes writing the input fail. That happens within
  // separate() itself, so the caller gets the error at once and no job is made.
  setenv("TMPDIR", (home() / "missing").c_str(), 1);
  const auto unwritable = service_.separate({"Song", "4", "wav"}, false, &song_);
  ASSERT_FALSE(unwritable.ok());
  EXPECT_TRUE(unwritable.error().starts_with("Could not write the audio: ")) << unwritable.error();
  // The last request below has to be able to write its input again.
  setenv("TMPDIR", temporary().c_str(), 1);

  // The tool was there for the check, but is gone when the run starts.
  fs::remove(addon() / "venv/bin/python");
  // The request is still accepted, so a program that cannot be started shows up as the job's
  // error, not as a refusal by separate().
  const json job = wait_for_end(separate({"Song", "4", "wav"})["id"]);
  EXPECT_EQ(job["error"], "Could not start Demucs: No such file or directory");
}

TEST_F(StemServiceTest, AnsweredThroughTheBridgeWithHeadersAndDefaults) {
  install_tool();
  testing::PumpedWindowThread window;
  runtime::Runtime runtime(window.poster());
  const std::string key(32, 'a');
  bridge::CommandTable table{bridge::AccessKey(key), runtime};
  add_stems_commands(table, service_);

  // Sends one command and runs the window thread's work until the reply arrives, for at most 30
  // seconds. After a timeout the test has failed and goes on with an empty reply.
  const auto send = [&](std::string command, std::string content_type, Bytes body,
                        std::vector<std::pair<std::string, std::string>> headers = {}) {
    std::optional<bridge::WireReply> reply;
    table.dispatch({std::move(command), key, std::move(content_type), std::move(body), std::move(headers)},
                   [&](bridge::WireReply r) { reply = std::move(r); });
    EXPECT_TRUE(window.pump_until([&] { return reply.has_value(); }, 30s));
    return reply.value_or(bridge::WireReply{});
  };
  // For commands with named arguments: they travel as a JSON object in the body, whereas audio is
  // sent as raw bytes with its options in headers.
  const auto call = [&](std::string command, const json& args) {
    const std::string text = args.dump();
    return send(std::move(command), "application/json", Bytes(text.begin(), text.end()));
  };
  const auto body_json = [](const bridge::WireReply& reply) { return json::parse(reply.body); };

  EXPECT_EQ(body_json(call("stems_status", json::object()))["available"], true);
  // No headers: mode "4", name "song", WAV. A percent-encoded name is decoded.
  const auto plain = send("stems_separate", "application/octet-stream", song_);
  ASSERT_EQ(plain.status, 200);
  const json first = body_json(plain);
  EXPECT_EQ(first["mode"], "4");
  EXPECT_EQ(first["name"], "song");

  // "Mode" is written with a capital here and in lower case further down; both work, so header
  // names are matched without regard to case. The encoded name decodes to "Café: Live".
  const json named = body_json(send("stems_separate", "audio/wav", song_bytes(5),
                                    {{"Mode", "2"}, {"name", "Caf%C3%A9%3A%20Live"}, {"format", "mp3"}}));
  EXPECT_EQ(named["name"], "Caf\xC3\xA9: Live");
  EXPECT_EQ(named["ext"], "mp3");

  std::string state;
  // Polls through the bridge instead of using wait_for_end, so that stems_job is covered too; 3000
  // rounds of 10 ms give it at least 30 seconds.
  for (int i = 0; i < 3000 && state != "done"; ++i) {
    state = body_json(call("stems_job", {{"id", named["id"]}}))["state"];
    if (state != "done") std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(state, "done");
  const json done = body_json(call("stems_job", {{"id", named["id"]}}));
  // The colon stays in the job's name, as seen above, but becomes an underscore in the folder's.
  EXPECT_EQ(done["folder"], (stems_root() / "Caf\xC3\xA9_ Live (vocals + instrumental, mp3)").string());

  const auto stem = call("stems_file", {{"id", named["id"]}, {"stem", "instrumental"}});
  EXPECT_EQ(stem.content_type, "application/octet-stream");
  EXPECT_EQ(stem.body, song_bytes(5));

  // Sends no name this time: audio, mode and format are enough to find the earlier result.
  const json cached = body_json(send("stems_separate", "audio/wav", song_bytes(5), {{"mode", "2"}, {"format", "mp3"}}));
  EXPECT_EQ(cached["cached"], true);
  const json fresh =
      body_json(send("stems_separate", "audio/wav", song_bytes(5), {{"mode", "2"}, {"format", "mp3"}, {"fresh", "1"}}));
  EXPECT_EQ(fresh["cached"], false);
  EXPECT_EQ(wait_for_end(fresh["id"])["state"], "done");

  const auto looked_up = call("stems_lookup", {{"digest", sha1_hex(song_bytes(5))}, {"mode", "2"}, {"format", "mp3"}});
  EXPECT_EQ(body_json(looked_up)["cached"], true);
  EXPECT_EQ(body_json(call("stems_lookup", {{"digest", std::string(40, '0')}, {"mode", "2"}})), nullptr);

  // Arguments sent as JSON carry no audio, so the command fails with the same text as a null
  // pointer given to the service directly.
  const auto named_args = call("stems_separate", {{"mode", "4"}});
  EXPECT_EQ(named_args.status, 500);
  EXPECT_EQ(std::string(named_args.body.begin(), named_args.body.end()), "expected file data");
  const auto unknown = call("stems_job", {{"id", "123"}});
  EXPECT_EQ(std::string(unknown.body.begin(), unknown.body.end()), "no such job");
  // This job was started first and has not been waited for until now; it must have come through
  // all the later requests and end well too.
  EXPECT_EQ(wait_for_end(first["id"])["state"], "done");
}

}  // namespace
}  // namespace wavelorn::stems
