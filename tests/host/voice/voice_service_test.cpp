// The voice tools service against the fake voice tools (tests/fixtures/python_tools) in a home
// of the test's own: real child processes, real files.

#include "voice/voice_service.h"

#include <gtest/gtest.h>

#include <future>

#include "bridge/command_table.h"
#include "host/test_runtime.h"
#include "host/tool_home.h"
#include "stems/stem_service.h"
#include "stems/stems_commands.h"
#include "voice/voice_commands.h"
#include "voice/voice_models.h"

namespace wavelorn::voice {
namespace {

namespace fs = std::filesystem;

// Twelve bytes used as the recording throughout. A converted file is expected to hold these same
// bytes, which shows that the input reached the tool complete.
const Bytes vocal{'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8};

// Gives each test a fresh home with the voice tools' interpreter installed and no voice models.
// Tests steer the fake tools through environment variables and read afterwards, from the tool log,
// what was started.
class VoiceServiceTest : public testing::ToolHome {
 protected:
  // The base class has to set up the home first, because install() creates its link inside it.
  void SetUp() override {
    ToolHome::SetUp();
    install("voice-venv");
  }

  // A voice model folder with a model file and, when asked, an index file.
  fs::path add_model_folder(const std::string& name, bool with_index = true) const {
    // write() hands back the path of the file, so its parent is the model folder.
    const fs::path folder = write(voices() / name / "model.pth", "weights").parent_path();
    if (with_index) write(folder / "added.index", "index");
    return folder;
  }

  // Converts and expects success. A failure is recorded and a null Json returned, because value()
  // may not be read from a failed answer.
  Json convert(const ConvertOptions& options) {
    auto answer = service_.convert(options, &vocal);
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.ok() ? answer.value() : Json();
  }

  // The arguments of the last run, after "--input" and its file.
  Json last_arguments() const {
    // Skips the first two entries because the input file's name is not known beforehand. Needs at
    // least one logged run: back() on an empty log is undefined.
    const Json args = tool_log().back()["args"];
    return Json(args.begin() + 2, args.end());
  }

  // Built on tools_, a member of the base class, and therefore destroyed before it. What the
  // service remembers, such as a ready status, lasts for one test.
  VoiceService service_{tools_};
};

TEST_F(VoiceServiceTest, StatusExplainsEachWayTheVoiceChangerIsNotReady) {
  // Undoes the install from SetUp, so that the first status meets a home without the add-on.
  fs::remove_all(addon());
  EXPECT_EQ(service_.status(), Json({{"available", false},
                                     {"installable", "voice"},
                                     {"reason",
                                      "The voice tools are an add-on that isn't installed yet. Click Install to get "
                                      "them: a one-time download of about 3 GB, nothing else needed."}}));
  install("voice-venv");
  setenv("FAKE_CHECK", "not-ok", 1);
  // The tool's own reason is passed on, and "available" is added to its answer.
  EXPECT_EQ(service_.status(),
            Json({{"ok", false}, {"reason", "The voice model library is too old."}, {"available", false}}));
  setenv("FAKE_CHECK", "not-ok-silent", 1);
  // The tool said it was not ready but gave no reason, so a general one is filled in while its
  // other fields stay.
  EXPECT_EQ(
      service_.status(),
      Json({{"ok", false}, {"device", "cpu"}, {"available", false}, {"reason", "The voice changer is not ready."}}));
  setenv("FAKE_CHECK", "not-json", 1);
  // Output that is not JSON becomes part of the reason, so the user sees what the tool printed.
  EXPECT_EQ(service_.status(), Json({{"available", false},
                                     {"reason",
                                      "The voice changer did not load: Traceback (most recent call last):\n"
                                      "ImportError: No module named 'fairseq'"}}));
  // Three runs for the three checks since the install; the very first status found no interpreter
  // and started nothing.
  EXPECT_EQ(tool_log().size(), 3u) << "a status that is not ready is checked again every time";
  EXPECT_EQ(tool_log()[0]["args"], Json({"--check"}));
  EXPECT_EQ(tool_log()[0]["script"], "voice.py");

  // An interpreter that cannot run.
  fs::remove(addon() / "voice-venv/bin/python");
  // The link had to be removed first, or this write would go through it to /usr/bin/python3. The
  // file left in its place cannot be executed, hence "Permission denied".
  write(addon() / "voice-venv/bin/python", "not a program");
  EXPECT_EQ(service_.status(),
            Json({{"available", false}, {"reason", "Voice changer check failed: Permission denied"}}));
}

TEST_F(VoiceServiceTest, StatusRemembersAReadyVoiceChangerUntilForgotten) {
  const Json ready{{"ok", true}, {"device", "cpu"}, {"gpu", nullptr}, {"available", true}};
  EXPECT_EQ(service_.status(), ready);
  // The tool would now answer that it is not ready, but the remembered status is returned without
  // asking it, so the log stays at one run.
  setenv("FAKE_CHECK", "not-ok", 1);
  EXPECT_EQ(service_.status(), ready);
  EXPECT_EQ(tool_log().size(), 1u);
  // Only after this is the tool asked again, and the changed answer shows.
  service_.forget_status();
  EXPECT_EQ(service_.status()["available"], false);
}

TEST_F(VoiceServiceTest, ConvertNeedsAModelThatIsAFolderOfTheVoicesFolder) {
  // An absent model and an empty one get the same message; the next call shows that a name without
  // a folder gets another.
  EXPECT_EQ(service_.convert({}, &vocal).error(), "no voice model chosen");
  EXPECT_EQ(service_.convert({.model = ""}, &vocal).error(), "no voice model chosen");
  EXPECT_EQ(service_.convert({.model = "Anna"}, &vocal).error(), "Voice model \"Anna\" not found");

  // A model file elsewhere, which the tool would load as code, is out of reach by name.
  write(home() / "Downloads/Evil/evil.pth", "code");
  write(voices() / "Empty/readme.txt", "no model here");
  fs::create_directory_symlink(home() / "Downloads/Evil", voices() / "Linked");
  add_model_folder("Anna");
  // The names cover paths that climb out of the voices folder, the folder itself, a link to a
  // folder elsewhere, an absolute path, a folder without a model file, and a real model written
  // with a slash. They all get the same "not found".
  for (const std::string& name :
       std::vector<std::string>{"../../Downloads/Evil", "..", ".", "Anna/../../../Downloads/Evil", "Linked",
                                (home() / "Downloads/Evil").string(), "Empty", "Anna/"}) {
    EXPECT_EQ(service_.convert({.model = name}, &vocal).error(), "Voice model \"" + name + "\" not found");
  }
  // The model is looked up before the status, so a wrong name costs no start of the tool, not even
  // for --check.
  EXPECT_TRUE(tool_log().empty()) << "no tool was started, not even its check";
}

TEST_F(VoiceServiceTest, ConvertWritesANamedResultAndGivesTheToolTheModelAndItsIndex) {
  const fs::path anna = add_model_folder("Anna");
  const Json first = convert({.model = "Anna", .pitch = 24});
  const fs::path voice = stems_root() / "Voice";
  // The result is named after the recording, the model and the pitch, which carries its sign even
  // when it is positive.
  EXPECT_EQ(first, Json({{"path", (voice / "vocals - Anna (+24).wav").string()}}));
  EXPECT_EQ(read(first["path"].get<std::string>()), std::string(vocal.begin(), vocal.end()));

  const Json run = tool_log().back();
  EXPECT_EQ(run["script"], "voice.py");
  // 0600 is octal: the owner may read and write the input file and nobody else may do either. The
  // mode has to be logged by the tool, as the file is gone once the run is over.
  EXPECT_EQ(run["input_mode"], 0600);
  // The first argument is "--input", the second its file.
  const fs::path input = run["args"][1].get<std::string>();
  EXPECT_EQ(input.parent_path(), temporary());
  EXPECT_TRUE(input.filename().string().starts_with("kalvoren-voice-")) << input;
  // The result path in the answer has to be the very one given to --out. The index comes last,
  // which the check of a model without one relies on further down.
  EXPECT_EQ(last_arguments(),
            Json({"--out", first["path"], "--model", (anna / "model.pth").string(), "--pitch", "24", "--index-rate",
                  "0.5", "--protect", "0.33", "--index", (anna / "added.index").string()}));
  EXPECT_TRUE(fs::is_empty(temporary())) << "the input file is removed";

  // The same again gets a name of its own; a model without an index gets no --index.
  EXPECT_EQ(convert({.model = "Anna", .pitch = 24})["path"], (voice / "vocals - Anna (+24) 2.wav").string());
  add_model_folder("Bo", false);
  // The colon in the name becomes an underscore, and a negative pitch shows its own sign.
  EXPECT_EQ(convert({.model = "Bo", .pitch = -24, .index_rate = 0.25, .protect = 0.5, .name = "Lead: take 2"})["path"],
            (voice / "Lead_ take 2 - Bo (-24).wav").string());
  // The last argument is the value of --protect, so no --index follows it.
  EXPECT_EQ(last_arguments().back(), "0.5");
  EXPECT_EQ(convert({.model = "Bo"})["path"], (voice / "vocals - Bo (+0).wav").string());
}

TEST_F(VoiceServiceTest, ALongVocalNameGivesWaySoTheResultNameFitsTheSystem) {
  add_model_folder("Anna");
  // The cleaned name is 240 bytes and the first ending 16, together 256: one more than the 255
  // bytes a file name may have. A character takes three bytes, so dropping one gives 237 + 16 =
  // 253, and with the longer ending 237 + 18 = 255.
  std::string name;
  for (int i = 0; i < 90; ++i) name += "声";  // cleaned to 80 characters, 240 bytes
  // The second round repeats the conversion, finds its name taken and needs two more bytes for "
  // 2". The vocal name has to give way, not the ending.
  for (const char* ending : {" - Anna (+0).wav", " - Anna (+0) 2.wav"}) {
    const fs::path path = convert({.model = "Anna", .name = name})["path"].get<std::string>();
    const std::string file = path.filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_TRUE(file.starts_with("声声声") && file.ends_with(ending)) << file;
    EXPECT_TRUE(fs::exists(path));
  }
}

TEST_F(VoiceServiceTest, ResultsGoBesideTheSongsStemsOnlyWhenThatFolderIsInsideTheStemsRoot) {
  add_model_folder("Anna");
  const fs::path stems = stems_root() / "Song (4 stems)";
  fs::create_directories(stems);
  fs::create_directories(home() / "Desktop");
  // A link whose own path lies inside the stems root while its target does not; judging by the
  // text of the path alone would let it through.
  fs::create_directory_symlink(home() / "Desktop", stems_root() / "Desktop link");
  EXPECT_EQ(convert({.model = "Anna", .folder = stems.string()})["path"], (stems / "vocals - Anna (+0).wav").string());
  // The stems root itself, a missing folder and a relative path are turned down as well. A refused
  // folder is not an error: the conversion succeeds and its result goes to the Voice folder.
  for (const fs::path& elsewhere :
       std::vector<fs::path>{home() / "Desktop", stems_root() / "Desktop link", stems_root(),
                             stems / "../../../Desktop", stems_root() / "Missing", fs::path("Desktop")}) {
    const std::string path = convert({.model = "Anna", .folder = elsewhere.string()})["path"];
    EXPECT_EQ(fs::path(path).parent_path(), stems_root() / "Voice") << elsewhere;
  }
  EXPECT_TRUE(fs::is_empty(home() / "Desktop"));
}

TEST_F(VoiceServiceTest, AFailedConversionSaysWhyAndLeavesNoInputFileBehind) {
  add_model_folder("Anna");
  const std::pair<const char*, const char*> cases[] = {
      {"error-text", "The model file is damaged"},
      {"crash", "Traceback line 3\nTraceback line 4\nTraceback line 5\nTraceback line 6\nTraceback line 7"},
      {"no-file", "voice change failed"},  // exit status 0, but no result file
  };
  // The first round also runs the check, whose ready answer is remembered for the part after the
  // loop.
  for (const auto& [behaviour, message] : cases) {
    setenv("FAKE_VOICE", behaviour, 1);
    EXPECT_EQ(service_.convert({.model = "Anna"}, &vocal).error(), message) << behaviour;
  }
  // The input file has to go after a failed run just as after a good one.
  EXPECT_TRUE(fs::is_empty(temporary()));
  EXPECT_EQ(service_.convert({.model = "Anna"}, nullptr).error(), "expected file data");

  // With the ready status still remembered, the missing interpreter is noticed only when the
  // conversion tries to start it.
  fs::remove(addon() / "voice-venv/bin/python");
  EXPECT_EQ(service_.convert({.model = "Anna"}, &vocal).error(),
            "Could not start the voice changer: No such file or directory")
      << "the status was remembered while the tool was there";
  service_.forget_status();
  // Once the status is forgotten, the check comes first again and its explanation to install the
  // add-on replaces the bare system error.
  EXPECT_TRUE(service_.convert({.model = "Anna"}, &vocal).error().starts_with("The voice tools are an add-on"));
  EXPECT_TRUE(fs::is_empty(temporary()));
}

TEST_F(VoiceServiceTest, AutotunePassesTheKeyScaleAndTuning) {
  const auto tuned = service_.autotune(
      {.key = 11, .scale = "minor", .speed = 12.5, .smooth = 40, .polish = true, .label = "B minor", .name = "Lead"},
      &vocal);
  ASSERT_TRUE(tuned.ok()) << tuned.error();
  // The file name carries the label, "B minor", while the tool is given the key and the scale as
  // separate arguments.
  const fs::path out = stems_root() / "Auto-tune/Lead - autotune (B minor).wav";
  EXPECT_EQ(tuned.value(), Json({{"path", out.string()}}));
  EXPECT_EQ(tool_log().back()["script"], "autotune.py");
  // The prefix of the input file differs from the voice changer's "kalvoren-voice-".
  EXPECT_TRUE(
      fs::path(tool_log().back()["args"][1].get<std::string>()).filename().string().starts_with("kalvoren-tune-"));
  EXPECT_EQ(last_arguments(), Json({"--out", out.string(), "--key", "11", "--scale", "minor", "--speed", "12.5",
                                    "--smooth", "40", "--polish"}));
  ASSERT_TRUE(service_.autotune({.label = "chromatic"}, &vocal).ok());
  // With polish off the list ends at the value of --smooth, whose default is 0.
  EXPECT_EQ(last_arguments().back(), "0") << "no --polish";
  // A run without a result file fails here too, with this tool's own message.
  setenv("FAKE_VOICE", "no-file", 1);
  EXPECT_EQ(service_.autotune({}, &vocal).error(), "auto-tune failed");
}

TEST_F(VoiceServiceTest, HarmonyAnswersTheToolsReportAsItIs) {
  const auto made =
      service_.harmony({.key = 2, .scale = "major", .voices = "3up,5down", .looseness = 35, .name = "Lead?"}, &vocal);
  ASSERT_TRUE(made.ok()) << made.error();
  const fs::path folder = stems_root() / "Harmonies";
  // This tool gets a folder and a base name instead of --out, since it writes one file for each
  // voice. The name is cleaned before it is passed on, so "Lead?" arrives as "Lead_".
  EXPECT_EQ(last_arguments(), Json({"--outdir", folder.string(), "--name", "Lead_", "--key", "2", "--scale", "major",
                                    "--voices", "3up,5down", "--looseness", "35"}));
  // The answer is the tool's list unchanged, labels included, in the order of the voices asked
  // for.
  EXPECT_EQ(
      made.value(),
      Json({{"files",
             {{{"voice", "3up"}, {"label", "3up label"}, {"path", (folder / "Lead_ - 3up.wav").string()}},
              {{"voice", "5down"}, {"label", "5down label"}, {"path", (folder / "Lead_ - 5down.wav").string()}}}}}));
  EXPECT_TRUE(fs::is_regular_file(folder / "Lead_ - 5down.wav"));
  // Without the closing report there is no list to answer with, so the run counts as failed.
  setenv("FAKE_VOICE", "no-done", 1);
  EXPECT_EQ(service_.harmony({}, &vocal).error(), "making harmonies failed");
}

TEST_F(VoiceServiceTest, ToolsWriteACleanedFileOrOnlyReport) {
  // Answers with the path of the new file and, beside it, the tool's own closing report under
  // "done".
  const auto cleaned = service_.tool({.tool = "cleanup", .args = {"--noise", "medium"}, .suffix = "clean"}, &vocal);
  ASSERT_TRUE(cleaned.ok()) << cleaned.error();
  const fs::path out = stems_root() / "Clean-up/vocal - clean.wav";
  EXPECT_EQ(cleaned.value(), Json({{"path", out.string()}, {"done", {{"written", out.string()}}}}));
  EXPECT_EQ(tool_log().back()["script"], "vocalfix.py");
  // The caller's arguments follow the --out that the service puts in front.
  EXPECT_EQ(last_arguments(), Json({"--out", out.string(), "--noise", "medium"}));

  const auto report = service_.tool({.tool = "notes", .args = {"--analyze"}, .report_only = true}, &vocal);
  ASSERT_TRUE(report.ok()) << report.error();
  // A run that only reports writes no file; the path is present but null, so the answer keeps its
  // shape.
  EXPECT_EQ(report.value()["path"], nullptr);
  EXPECT_EQ(report.value()["done"]["frame_ms"], 10);
  EXPECT_EQ(tool_log().back()["script"], "notes.py");
  EXPECT_EQ(last_arguments(), Json({"--analyze"})) << "no --out";

  const auto edited = service_.tool(
      {.tool = "notes", .args = {"--edits", "1:3:0.700"}, .name = "Lead", .suffix = "notes edited"}, &vocal);
  ASSERT_TRUE(edited.ok()) << edited.error();
  EXPECT_EQ(edited.value()["path"], (stems_root() / "Clean-up/Lead - notes edited.wav").string());
  // Positions 0 and 1 hold --out and its path, so the caller's arguments begin at 2.
  EXPECT_EQ(last_arguments()[2], "--edits");

  // Counted before the refused call, so that the comparison covers that call alone.
  const auto runs = tool_log().size();
  EXPECT_EQ(service_.tool({.tool = "notes", .args = {"--hop", "0.01"}, .report_only = true}, &vocal).error(),
            "the notes tool takes --analyze, or --edits with moves written s:e:shift");
  EXPECT_EQ(tool_log().size(), runs) << "refused arguments start nothing";

  // "denoise" is not a tool name the service knows, and it is refused with a message of its own.
  EXPECT_EQ(service_.tool({.tool = "denoise"}, &vocal).error(), "unknown tool");
  setenv("FAKE_VOICE", "no-file", 1);
  EXPECT_EQ(service_.tool({.tool = "cleanup"}, &vocal).error(), "the tool failed") << "a report without its file";
  // In a report the closing answer is the whole result, so its absence is a failure although no
  // file was expected.
  setenv("FAKE_VOICE", "no-done", 1);
  EXPECT_EQ(service_.tool({.tool = "notes", .args = {"--analyze"}, .report_only = true}, &vocal).error(),
            "the tool failed");
}

TEST_F(VoiceServiceTest, ToolsOtherThanTheVoiceChangerNeedOnlyTheInterpreter) {
  fs::remove_all(addon());
  EXPECT_EQ(service_.autotune({}, &vocal).error(),
            "Auto-tune uses the voice changer's tools, which aren't installed yet. Install them with Help → Install "
            "voice tools.");
  EXPECT_EQ(service_.harmony({}, &vocal).error(),
            "Harmonies use the voice changer's tools, which aren't installed yet. Install them with Help → Install "
            "voice tools.");
  // The tool name is unknown as well, but the missing interpreter is reported first.
  EXPECT_EQ(service_.tool({.tool = "denoise"}, &vocal).error(),
            "This uses the voice changer's tools, which aren't installed yet. Install them with Help → Install voice "
            "tools.");
  install("voice-venv");
  setenv("FAKE_CHECK", "not-ok", 1);  // the check matters to the voice changer only
  EXPECT_TRUE(service_.autotune({}, &vocal).ok());
  EXPECT_TRUE(service_.tool({.tool = "notes", .args = {"--analyze"}, .report_only = true}, &vocal).ok());
  // Two runs for two calls: neither of them started the check.
  EXPECT_EQ(tool_log().size(), 2u);
}

TEST_F(VoiceServiceTest, ProgressFollowsTheRunningTool) {
  add_model_folder("Anna");
  // Asking now gets the check done and remembered, so the conversion below goes straight to its
  // own run.
  ASSERT_TRUE(service_.status()["available"]);
  setenv("FAKE_VOICE", "wait", 1);
  hold_runs();
  // convert() returns only when the tool has ended, so it needs a thread of its own while the test
  // watches the progress.
  auto converted = std::async(std::launch::async, [&] { return service_.convert({.model = "Anna"}, &vocal); });
  // EXPECT and not ASSERT: leaving the test here would destroy the future, which waits for the
  // conversion, before release_runs() had let it end.
  EXPECT_TRUE(eventually([&] { return service_.progress() == 0.5; }));
  release_runs();
  const auto result = converted.get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(service_.progress(), 0) << "the tool's last progress line did not read";
}

TEST_F(VoiceServiceTest, AVoiceToolWaitsWhileASeparationHoldsTheToolLock) {
  // Separation runs on another interpreter than the voice tools, so both have to be installed.
  install("venv");
  stems::StemService separations(tools_);
  setenv("FAKE_SEPARATE", "wait", 1);
  hold_runs();
  const Json job = separations.separate({"Song", "4", "wav"}, false, &vocal).value();
  const std::string id = job["id"];
  // The separation must be running, and so hold the lock, before the auto-tune starts; otherwise
  // the auto-tune could get there first.
  ASSERT_TRUE(eventually([&] { return separations.job(id).value()["state"] == "running"; }));

  auto tuned = std::async(std::launch::async, [&] { return service_.autotune({}, &vocal); });
  // Half a second without a result shows that the call is waiting; the log below confirms that its
  // tool has not been started.
  EXPECT_EQ(tuned.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  // The progress of the separation must not show up as that of a voice tool.
  EXPECT_EQ(service_.progress(), 0);
  for (const auto& run : tool_log()) EXPECT_NE(run["script"], "autotune.py") << "started only after the separation";

  // Lets the separation end and give up the lock; the auto-tune then goes ahead by itself.
  release_runs();
  const auto result = tuned.get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(separations.job(id).value()["state"], "done");
  EXPECT_EQ(tool_log().back()["script"], "autotune.py");
}

TEST_F(VoiceServiceTest, ToolChecksAndSeparationsWaitingOnThemNeverHoldUpFileCommands) {
  install("venv");
  setenv("FAKE_CHECK", "wait", 1);
  hold_runs();
  // Declared before the runtime, because the poster handed to it keeps a pointer to this object,
  // which therefore has to be destroyed later.
  testing::PumpedWindowThread window;
  runtime::Runtime runtime(window.poster());
  const std::string key(32, 'a');
  bridge::CommandTable table{bridge::AccessKey(key), runtime};
  stems::StemService separations{tools_};
  stems::add_stems_commands(table, separations);
  add_voice_commands(table, service_);
  // An ordinary command for the worker pool, added to see whether a worker is still free.
  table.add("read_file", bridge::RunOn::worker,
            [](const bridge::Request&) -> Result<bridge::Answer> { return Json("read"); });

  std::vector<std::string> answered;
  // The reply only records the command's name, so the list shows the order in which answers
  // arrive. The lambda keeps its own copy of the name, since the reply comes after send() has
  // returned.
  const auto send = [&](std::string command, bool with_audio) {
    table.dispatch(
        {command, key, with_audio ? "audio/wav" : "application/json", with_audio ? vocal : Bytes{'{', '}'}, {}},
        [&answered, command](bridge::WireReply) { answered.push_back(command); });
  };
  // First-time checks wait for their tool, on every thread the worker pool has and more.
  const std::size_t waits = runtime::worker_threads() + 1;
  for (std::size_t i = 0; i < waits; ++i) {
    send("stems_status", false);
    send("voice_status", false);
    send("stems_separate", true);
  }
  send("read_file", false);
  ASSERT_TRUE(window.pump_until([&] { return !answered.empty(); }));
  // Sent last and answered first: everything before it is still held back by the fake tools.
  EXPECT_EQ(answered.front(), "read_file");

  release_runs();
  // The limit is longer than usual because the held tools, several of them Python runs, now have
  // to finish.
  EXPECT_TRUE(window.pump_until([&] { return answered.size() == 3 * waits + 1; }, std::chrono::seconds(120)));
}

TEST_F(VoiceServiceTest, AnsweredThroughTheBridgeFromHeadersAndNamedArguments) {
  testing::PumpedWindowThread window;
  runtime::Runtime runtime(window.poster());
  const std::string key(32, 'a');
  bridge::CommandTable table{bridge::AccessKey(key), runtime};
  add_voice_commands(table, service_);
  // Dispatches one command and pumps until its reply is there, which makes the call look
  // synchronous. Without a reply in 30 seconds the failure is recorded and an empty reply
  // returned. The lambdas may refer to the local reply because the pumping happens before it goes
  // out of scope.
  const auto send = [&](std::string command, std::string content_type, Bytes body,
                        std::vector<std::pair<std::string, std::string>> headers = {}) {
    std::optional<bridge::WireReply> reply;
    table.dispatch({std::move(command), key, std::move(content_type), std::move(body), std::move(headers)},
                   [&](bridge::WireReply r) { reply = std::move(r); });
    EXPECT_TRUE(window.pump_until([&] { return reply.has_value(); }, std::chrono::seconds(30)));
    return reply.value_or(bridge::WireReply{});
  };
  // Sends named arguments as a JSON body; send() alone is for audio, where the options travel in
  // headers.
  const auto call = [&](std::string command, const Json& args) {
    const std::string text = args.dump();
    return send(std::move(command), "application/json", Bytes(text.begin(), text.end()));
  };
  const auto body = [](const bridge::WireReply& reply) { return std::string(reply.body.begin(), reply.body.end()); };

  const fs::path pth = write("Downloads/anna b.pth", "weights");
  // An empty index counts as none, as the list below shows. The answer is JSON, so the name comes
  // in quotes, while error messages are plain text.
  EXPECT_EQ(body(call("voice_add_model", {{"pth", pth.string()}, {"index", ""}, {"name", "Anna B"}})), "\"Anna B\"");
  EXPECT_EQ(body(call("voice_models", Json::object())), R"([{"name":"Anna B","index":false}])");
  EXPECT_EQ(body(call("voice_add_model", {{"name", "x"}})), "missing text argument \"pth\"");

  // Header values are percent-decoded before use: "Anna%20B" finds the model "Anna B", and
  // "Lead%3F" becomes "Lead?" and is then cleaned to "Lead_". The pitch of 30 is clamped to 24,
  // and /tmp, not being inside the stems root, gives way to the Voice folder.
  const auto converted = send("voice_convert", "audio/wav", vocal,
                              {{"model", "Anna%20B"}, {"pitch", "30"}, {"name", "Lead%3F"}, {"folder", "%2Ftmp"}});
  EXPECT_EQ(converted.status, 200) << body(converted);
  EXPECT_EQ(Json::parse(body(converted)), Json({{"path", (stems_root() / "Voice/Lead_ - Anna B (+24).wav").string()}}));
  EXPECT_EQ(Json::parse(body(call("voice_progress", Json::object()))), 0);
  EXPECT_EQ(body(send("voice_convert", "audio/wav", vocal)), "no voice model chosen");
  // A JSON call has no audio either, but the missing model is what gets reported.
  EXPECT_EQ(body(call("voice_convert", Json::object())), "no voice model chosen");

  const auto tuned = send("voice_autotune", "audio/wav", vocal, {{"key", "-1"}, {"scale", "minor"}, {"polish", "1"}});
  // No label was sent, so the file is named after the scale.
  EXPECT_EQ(Json::parse(body(tuned))["path"], (stems_root() / "Auto-tune/vocal - autotune (minor).wav").string());
  // The key -1 arrives as 11, and the speed and smoothing that were not sent as their defaults, 40
  // and 0.
  EXPECT_EQ(last_arguments(), Json({"--out", (stems_root() / "Auto-tune/vocal - autotune (minor).wav").string(),
                                    "--key", "11", "--scale", "minor", "--speed", "40", "--smooth", "0", "--polish"}));

  // Decoded, the voices read "3up, 5down!"; the space and the exclamation mark are then dropped,
  // which leaves two voices and two files.
  const auto harmony = send("voice_harmony", "audio/wav", vocal, {{"voices", "3up%2C%205down!"}, {"key", "14"}});
  EXPECT_EQ(Json::parse(body(harmony))["files"].size(), 2u);
  // Position 5 is the value of --key, where 14 has wrapped to 2; position 9 is the value of
  // --voices.
  EXPECT_EQ(last_arguments()[5], "2");
  EXPECT_EQ(last_arguments()[9], "3up,5down");

  // The arguments are a JSON list, percent-encoded to travel in a header, and the mode "json" asks
  // for a report without a file.
  const auto report =
      send("voice_tool", "audio/wav", vocal, {{"tool", "notes"}, {"mode", "json"}, {"args", "%5B%22--analyze%22%5D"}});
  EXPECT_EQ(Json::parse(body(report))["path"], nullptr);
  EXPECT_EQ(last_arguments(), Json({"--analyze"}));
  EXPECT_EQ(body(send("voice_tool", "audio/wav", vocal, {{"tool", "other"}})), "unknown tool");
  // None of the calls above, refused ones included, may leave an input file behind.
  EXPECT_TRUE(fs::is_empty(temporary()));
}

}  // namespace
}  // namespace wavelorn::voice
