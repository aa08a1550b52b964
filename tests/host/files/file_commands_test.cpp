// The commands as the page calls them: arguments and headers in, JSON or bytes out.

#include "files/file_commands.h"

#include "host/files/temp_home.h"
#include "host/test_runtime.h"
#include "platform/scripted_dialogs.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;
using bridge::Bytes;
using bridge::Json;
using bridge::WireReply;
using bridge::WireRequest;

// Given to the command table and sent with the requests built below, so both sides hold the same
// key.
const std::string key_text = "00112233445566778899aabbccddeeff";

// Remembers what each picker was asked and answers as told.
class FakeDialogs final : public platform::Dialogs {
 public:
  Status notice(const std::string&) override { return ok_status(); }
  Result<bool> question(const std::string&) override { return true; }
  platform::PickedPath pick_folder(const std::string& title) override {
    asked = {{"title", title}};
    return answer;
  }
  platform::PickedPath pick_open_file(const platform::FileFilter& filter) override {
    asked = {{"name", filter.name}, {"extensions", filter.extensions}};
    return answer;
  }
  platform::PickedPath pick_save_path(const std::string& suggested, const platform::FileFilter& filter) override {
    asked = {{"suggested", suggested}, {"name", filter.name}, {"extensions", filter.extensions}};
    return answer;
  }

  // Holds only the latest picker's arguments, as each call replaces them. Notices and questions
  // are not recorded here.
  Json asked;
  // Empty means that the user cancelled, which the page receives as null.
  std::optional<std::string> answer;
};

// Runs commands through a real command table and runtime, with only the dialogs faked. Tests build
// a request with call or call_raw, and send turns the callback reply into a return value.
class FileCommands : public testing::TempHome {
 protected:
  FileCommands() : runtime_(window_.poster()), table_(bridge::AccessKey(key_text), runtime_) {
    // The commands get a function that fetches the dialogs, so a test can change dialogs_.answer
    // between calls without registering them again.
    add_file_commands(table_, {[this]() -> platform::Dialogs& { return dialogs_; }});
  }

  // The reply arrives through a callback, so the window loop is pumped until it is there. If it
  // never comes, the expectation fails and an empty reply is returned, letting the test go on to
  // its own checks.
  WireReply send(WireRequest request) {
    std::optional<WireReply> reply;
    table_.dispatch(std::move(request), [&](WireReply r) { reply = std::move(r); });
    EXPECT_TRUE(window_.pump_until([&] { return reply.has_value(); }));
    return reply.value_or(WireReply{});
  }
  WireReply call(const std::string& command, const Json& args) {
    const std::string body = args.dump();
    return send({command, key_text, "application/json", Bytes(body.begin(), body.end()), {}});
  }
  // For commands that take file bytes as the body. With no JSON to hold arguments, these travel in
  // the headers.
  WireReply call_raw(const std::string& command, const std::string& body,
                     std::vector<std::pair<std::string, std::string>> headers) {
    return send({command, key_text, "application/octet-stream", Bytes(body.begin(), body.end()), std::move(headers)});
  }

  // Error replies are plain text, so tests read them with this; json() is for replies that hold
  // JSON.
  static std::string text(const WireReply& reply) { return {reply.body.begin(), reply.body.end()}; }
  static Json json(const WireReply& reply) { return Json::parse(text(reply)); }

  ::wavelorn::testing::PumpedWindowThread window_;
  // Order matters: the runtime is built from window_'s poster and the table from the runtime, so
  // each must be declared after what it uses. Destruction then runs the other way round.
  runtime::Runtime runtime_;
  bridge::CommandTable table_;
  FakeDialogs dialogs_;
};

TEST_F(FileCommands, SaveFileTakesThePercentEncodedPathHeaderAndRawBytes) {
  const fs::path target = home() / "Mixes/Tom & Jerry: 100%.wav";
  std::string encoded;
  // The bytes are read as unsigned because isalnum needs a non-negative value and a negative one
  // would print as more than two hex digits. Everything but letters and digits is encoded, so "/"
  // becomes %2F and "%" becomes %25. The buffer fits three characters and the terminator.
  for (const unsigned char c : target.string()) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  // The explicit length 6 keeps the zero byte and the 0xFF after it; without it the string would
  // end at "RIFF". The Mixes folder does not exist yet, so saving has to create it.
  const auto saved = call_raw("save_file", std::string("RIFF\0\xFF", 6), {{"Path", encoded}});
  EXPECT_EQ(saved.status, 200) << text(saved);
  EXPECT_EQ(json(saved), nullptr);
  EXPECT_EQ(read(target), std::string("RIFF\0\xFF", 6));
}

TEST_F(FileCommands, SaveFileRefusesARequestWithoutBytesOrWithoutAName) {
  // Absent, empty, or unreadable (a raw non-ASCII byte) are all no name at all.
  for (const auto& headers : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {}, {{"path", ""}}, {{"path", "/tmp/caf\xC3\xA9.wav"}}}) {
    const auto unnamed = call_raw("save_file", "data", headers);
    EXPECT_EQ(unnamed.status, 500);
    EXPECT_EQ(text(unnamed), "no file name given");
  }
  // This request has no path header either, yet the answer is about the data: the kind of body is
  // checked before the name.
  const auto not_bytes = call("save_file", {{"path", (home() / "x.wav").string()}});
  EXPECT_EQ(not_bytes.status, 500);
  EXPECT_EQ(text(not_bytes), "expected file data");
  EXPECT_FALSE(fs::exists(home() / "x.wav"));
}

TEST_F(FileCommands, AnswersFileListingsAndFileInformationAsJson) {
  const auto song = write("Songs/Live/c.flac", "123");
  set_modified(song, 1'500'000'000'000);
  const auto listing = call("scan_folder", {{"path", (home() / "Songs").string()}});
  ASSERT_EQ(listing.status, 200) << text(listing);
  // Both sides are parsed, so key order and spacing do not matter. "rel" is relative to the
  // scanned folder, while "path" is the full path.
  EXPECT_EQ(json(listing), Json::parse(R"([{"path":")" + song.string() +
                                       R"(","rel":"Live/c.flac","name":"c.flac","size":3,"modified":1500000000000}])"));
  EXPECT_EQ(json(call("file_info", {{"path", song.string()}})), Json::parse(R"({"size":3,"modified":1500000000000})"));
  // A folder gives null with no error, so the page can tell "not a file" from a failed call.
  EXPECT_EQ(json(call("file_info", {{"path", (home() / "Songs").string()}})), nullptr);
  const auto bytes = call("read_file", {{"path", song.string()}});
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(text(bytes), "123");
}

TEST_F(FileCommands, PickersPassTheirArgumentsAndAnswerThePathOrNull) {
  dialogs_.answer = "/home/me/Music";
  EXPECT_EQ(json(call("pick_folder", Json::object())), "/home/me/Music");
  // No title was sent, so the command filled in its own.
  EXPECT_EQ(dialogs_.asked, Json({{"title", "Choose a music folder"}}));
  call("pick_folder", {{"title", "Add a folder"}});
  EXPECT_EQ(dialogs_.asked, Json({{"title", "Add a folder"}}));

  // From here the user cancels, and the command must answer null, not an error.
  dialogs_.answer.reset();
  EXPECT_EQ(json(call("pick_open_file", {{"filterName", "Project"}, {"extensions", {"kalvoren"}}})), nullptr);
  EXPECT_EQ(dialogs_.asked, Json({{"name", "Project"}, {"extensions", {"kalvoren"}}}));

  dialogs_.answer = "/tmp/out.mp3";
  EXPECT_EQ(json(call("pick_save_path", {{"suggested", "Mix.mp3"}, {"filterName", "MP3"}, {"extensions", {"mp3"}}})),
            "/tmp/out.mp3");
  EXPECT_EQ(dialogs_.asked, Json({{"suggested", "Mix.mp3"}, {"name", "MP3"}, {"extensions", {"mp3"}}}));

  // A single text in place of a list is refused, and the message names the argument.
  const auto bad = call("pick_open_file", {{"filterName", "Project"}, {"extensions", "kalvoren"}});
  EXPECT_EQ(bad.status, 500);
  EXPECT_EQ(text(bad), "missing list of texts \"extensions\"");
}

TEST_F(FileCommands, MediaPathAndStemByPathUseTheStemsRootInTheMusicFolder) {
  const auto reserved = call("media_path", {{"kind", "Recordings"}, {"name", "Take 1"}});
  ASSERT_EQ(reserved.status, 200) << text(reserved);
  EXPECT_EQ(json(reserved), (stems_root() / "Recordings/Take 1.wav").string());
  // Fills the reserved path, as the page would after recording, so that there are bytes to serve.
  write(json(reserved).get<std::string>(), "RIFF take");
  // A path from another system, with backslashes and a foreign home, still has to find the take
  // below this machine's stems root.
  const auto served = call("stem_by_path", {{"path", "C:\\Users\\x\\Music\\Kalvoren Stems\\Recordings\\Take 1.wav"}});
  EXPECT_EQ(text(served), "RIFF take");
}

TEST(NoDisplayDialogs, PickersFailWithAClearMessage) {
  platform::NoDisplayDialogs dialogs;
  for (const auto& picked : {dialogs.pick_folder("x"), dialogs.pick_open_file({"P", {"kalvoren"}}),
                             dialogs.pick_save_path("a", {"P", {"kalvoren"}})}) {
    // The outer result is the failure. A cancelled picker would instead be a success holding no
    // path, so callers can tell the two apart.
    ASSERT_FALSE(picked);
    EXPECT_EQ(picked.error(), "Wavelorn has no display to show this dialog on");
  }
}

using ScriptedDialogs = testing::TempHome;

// The script is a list of expected dialogs, used up from the front. A request that does not match
// the next entry fails without consuming it.
TEST_F(ScriptedDialogs, AnswersInOrderRecordsWhatWasShownAndRefusesTheUnexpected) {
  const auto script = write("dialogs.json", R"([
    {"dialog": "pick_open_file", "answer": "/tmp/set.kalvoren"},
    {"dialog": "pick_folder", "answer": null},
    {"dialog": "question", "answer": false}
  ])");
  auto loaded = platform::ScriptedDialogs::load(script);
  ASSERT_TRUE(loaded) << loaded.error();
  auto& dialogs = **loaded;

  EXPECT_EQ(dialogs.pick_open_file({"Project", {"kalvoren"}}).value(), "/tmp/set.kalvoren");
  // The next entry is pick_folder, so this is refused. The entry stays, and the pick_folder call
  // below still gets its null.
  auto wrong = dialogs.pick_save_path("Mix.wav", {"WAV", {"wav"}});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "The dialog script expected pick_folder, not pick_save_path");
  // value() must succeed here: a null answer is a cancelled picker, not an error.
  EXPECT_EQ(dialogs.pick_folder("Choose a music folder").value(), std::nullopt);
  EXPECT_EQ(dialogs.question("Remove?").value(), false);
  auto spent = dialogs.notice("Done");
  ASSERT_FALSE(spent);
  EXPECT_EQ(spent.error(), "The dialog script has no answer left for notice");

  std::vector<Json> shown;
  std::istringstream lines(read(script.string() + ".shown"));
  for (std::string line; std::getline(lines, line);) shown.push_back(Json::parse(line));
  // Refused requests are recorded too: the open, the refused save, the folder, the question and
  // the notice with no answer left make five lines.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], Json::parse(R"({"dialog":"pick_open_file","filterName":"Project","extensions":["kalvoren"]})"));
  EXPECT_EQ(shown[1]["suggested"], "Mix.wav");

  // A lone entry outside a list is no script, so loading fails up front.
  write("broken.json", R"({"dialog": "pick_folder"})");
  EXPECT_FALSE(platform::ScriptedDialogs::load(home() / "broken.json"));
}

}  // namespace
}  // namespace wavelorn::files
