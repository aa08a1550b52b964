/*
 * Checks the path of a bridge request through the command table: key, command name and size are
 * judged first, then the body is parsed, the command runs where its RunOn value says, and the
 * reply comes back on the window thread. The test's own thread plays the window thread, so replies
 * from other threads arrive only while the test pumps. Tests about ordering block a command on a
 * promise and release it once they have seen what ran meanwhile.
 */
#include "bridge/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "host/test_runtime.h"

namespace wavelorn::bridge {
namespace {

const std::string key_text = "00112233445566778899aabbccddeeff";

class CommandTableTest : public ::testing::Test {
 protected:
  CommandTableTest() : runtime_(window_.poster()), table_(AccessKey(key_text), runtime_) {
    // Named arguments come back unchanged. For a raw body the answer tells what the command could
    // see of it: the byte count, the path header and whether the key was still among the headers.
    table_.add("echo", RunOn::window_thread, [this](const Request& request) -> Result<Answer> {
      ++runs_;
      if (const Json* args = request.args()) return *args;
      const RawBody* raw = request.raw();
      Json seen{{"size", raw->bytes.size()}, {"path", request.header("path").value_or("(absent)")}};
      seen["sees_key"] = raw->headers.count(std::string(key_header)) > 0;
      return seen;
    });
  }

  // Works for commands of either kind: an inline reply is there before pumping starts, a later one
  // is delivered by the pumping. On a timeout the test fails and an empty reply is returned, so
  // callers need no check of their own.
  WireReply send(WireRequest request) {
    std::optional<WireReply> reply;
    table_.dispatch(std::move(request), [&](WireReply r) { reply = std::move(r); });
    EXPECT_TRUE(window_.pump_until([&] { return reply.has_value(); }));
    return reply.value_or(WireReply{});
  }

  static WireRequest json_request(std::string command, std::string body, std::optional<std::string> key = key_text) {
    return WireRequest{std::move(command), std::move(key), "application/json", Bytes(body.begin(), body.end()), {}};
  }

  static std::string text(const WireReply& reply) { return std::string(reply.body.begin(), reply.body.end()); }

  // The order of these members matters: the runtime is built with the window's poster and the
  // table with the runtime, and destruction goes the other way round.
  testing::PumpedWindowThread window_;
  runtime::Runtime runtime_;
  CommandTable table_;
  // Counts runs of echo alone; commands added by single tests do not touch it.
  std::atomic<int> runs_ = 0;
};

TEST_F(CommandTableTest, RefusesRequestsWithoutTheRightKeyBeforeAnyCommandRuns) {
  // No key, one of the wrong length, and one of the right length with wrong digits must all be
  // refused alike.
  for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("nope"),
                                                std::optional<std::string>(std::string(32, '0'))}) {
    const auto reply = send(json_request("echo", "{}", key));
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(text(reply), "not allowed");
  }
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandTableTest, RefusesUnknownCommands) {
  const auto reply = send(json_request("rm_rf", "{}"));
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(text(reply), "unknown command");
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandTableTest, JudgesARequestOnItsHeadersAndStatedSizeBeforeItsBody) {
  // The last argument bounds the raw body of this command at 1000 bytes, which the cases below
  // probe at 1000 and 1001.
  table_.add(
      "take", RunOn::window_thread, [](const Request&) -> Result<Answer> { return Json(nullptr); }, 1000);
  const std::optional<std::string> key = key_text;
  struct Case {
    const char* what;
    const char* command;
    std::optional<std::string> key;
    const char* content_type;
    std::optional<std::uint64_t> length;
    int refused_with;  // 0: taken in
  };
  // The order of the checks shows in the first case: 1 TiB without a key gives 403, not 413. An
  // unknown size passes here because it can only be judged once the body has arrived. A charset
  // parameter must not keep a body from counting as JSON.
  const Case cases[] = {
      {"no key, however large", "take", std::nullopt, "application/octet-stream", std::uint64_t{1} << 40, 403},
      {"a wrong key", "take", std::string(32, '0'), "application/octet-stream", 10, 403},
      {"an unknown command", "format_disk", key, "application/octet-stream", 10, 403},
      {"raw bytes up to the command's bound", "take", key, "application/octet-stream", 1000, 0},
      {"raw bytes beyond it", "take", key, "application/octet-stream", 1001, 413},
      {"a size the transport does not know", "take", key, "application/octet-stream", std::nullopt, 0},
      {"named arguments within their bound", "echo", key, "application/json", max_args_bytes, 0},
      {"named arguments beyond it", "echo", key, "application/json; charset=utf-8", max_args_bytes + 1, 413},
  };
  for (const auto& c : cases) {
    const auto refused = table_.refusal(c.command, c.key, c.content_type, c.length);
    EXPECT_EQ(refused ? refused->status : 0, c.refused_with) << c.what;
  }
  const auto refused = table_.refusal("take", key, "application/octet-stream", 1001);
  ASSERT_TRUE(refused);
  EXPECT_EQ(text(*refused), "the request is larger than 1000 bytes, the most take takes");

  // A transport that learns the size only with the body gets the same answer from dispatch.
  const auto reply = send(WireRequest{"take", key_text, "application/octet-stream", Bytes(1001, 1), {}});
  // The body has 1001 bytes, one more than the bound, so dispatch has to refuse it by its real
  // size.
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandTableTest, PassesNamedArgumentsAndAnswersJson) {
  const auto reply = send(json_request("echo", R"({"path":"/tmp/a b","n":3})"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "application/json");
  // Both sides are parsed so that spacing and the order of the keys do not matter.
  EXPECT_EQ(Json::parse(text(reply)), Json::parse(R"({"path":"/tmp/a b","n":3})"));
}

TEST_F(CommandTableTest, RejectsMalformedJsonWithoutRunningTheCommand) {
  const auto reply = send(json_request("echo", "{\"path\":"));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(text(reply), "the arguments are not valid JSON");
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandTableTest, PassesARawBodyWithItsHeadersButNotTheKey) {
  // The header is sent as "Path" and percent-encoded, while echo asks for "path" and expects
  // "/tmp/a b.wav": names are matched without regard to case and values are decoded. The key is
  // sent among the headers too, to show that it is taken out before the command sees them.
  WireRequest request{"echo",
                      key_text,
                      "application/octet-stream",
                      Bytes(1000, 7),
                      {{"Path", "%2Ftmp%2Fa%20b.wav"}, {"X-Wavelorn-Key", key_text}}};
  const auto reply = send(std::move(request));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Json::parse(text(reply)), Json::parse(R"({"size":1000,"path":"/tmp/a b.wav","sees_key":false})"));
}

TEST_F(CommandTableTest, AnswersRawBytesAsTheyAre) {
  // Bytes 0 and 255 would not survive being treated as text or JSON.
  table_.add("bytes", RunOn::window_thread, [](const Request&) -> Result<Answer> { return Bytes{0, 255, 10}; });
  const auto reply = send(json_request("bytes", "{}"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "application/octet-stream");
  EXPECT_EQ(reply.body, (Bytes{0, 255, 10}));
}

TEST_F(CommandTableTest, SendsAFailureAsItsOneLineOfText) {
  table_.add("fails", RunOn::window_thread,
             [](const Request&) -> Result<Answer> { return fail("Could not read /x: No such file or directory"); });
  // Thrown on a worker thread, where an uncaught exception would end the program; it must turn
  // into the same kind of reply as a returned failure.
  table_.add("throws", RunOn::worker, [](const Request&) -> Result<Answer> { throw std::runtime_error("bad day"); });
  const auto failed = send(json_request("fails", "{}"));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(text(failed), "Could not read /x: No such file or directory");
  const auto thrown = send(json_request("throws", "{}"));
  EXPECT_EQ(thrown.status, 500);
  EXPECT_EQ(text(thrown), "bad day");
}

TEST_F(CommandTableTest, ReplacesInvalidUtf8InJsonAnswersInsteadOfFailing) {
  table_.add("odd_name", RunOn::window_thread,
             [](const Request&) -> Result<Answer> { return Json(std::string("song\xFF.wav")); });
  const auto reply = send(json_request("odd_name", "{}"));
  EXPECT_EQ(reply.status, 200);
  // The byte FF never occurs in valid UTF-8. It is replaced by U+FFFD, whose three bytes are EF BF
  // BD, and the rest of the name stays.
  EXPECT_EQ(Json::parse(text(reply)), "song\xEF\xBF\xBD.wav");
}

TEST_F(CommandTableTest, RunsWindowThreadCommandsAtOnceAndWorkerCommandsElsewhere) {
  const auto caller = std::this_thread::get_id();
  std::thread::id window_ran, worker_ran;
  table_.add("here", RunOn::window_thread, [&](const Request&) -> Result<Answer> {
    window_ran = std::this_thread::get_id();
    return Json(nullptr);
  });
  table_.add("there", RunOn::worker, [&](const Request&) -> Result<Answer> {
    worker_ran = std::this_thread::get_id();
    return Json(nullptr);
  });

  bool answered_inline = false;
  // Nothing is pumped before the check below, so the reply must have come from within dispatch
  // itself.
  table_.dispatch(json_request("here", "{}"), [&](WireReply) { answered_inline = true; });
  EXPECT_TRUE(answered_inline);
  EXPECT_EQ(window_ran, caller);

  std::thread::id replied_on;
  bool replied = false;
  table_.dispatch(json_request("there", "{}"), [&](WireReply) {
    replied_on = std::this_thread::get_id();
    replied = true;
  });
  // The worker's reply is only posted to the window thread; pumping delivers it, and by then
  // worker_ran has been written.
  ASSERT_TRUE(window_.pump_until([&] { return replied; }));
  EXPECT_NE(worker_ran, caller);
  EXPECT_EQ(replied_on, caller);  // answers always go back on the window thread
}

TEST_F(CommandTableTest, WorkerCommandsRunSideBySideAndAnswerInAnyOrder) {
  std::promise<void> release;
  auto released = release.get_future().share();
  table_.add("slow", RunOn::worker, [released](const Request&) -> Result<Answer> {
    released.wait();
    return Json("slow");
  });
  table_.add("quick", RunOn::worker, [](const Request&) -> Result<Answer> { return Json("quick"); });

  std::vector<std::string> order;
  table_.dispatch(json_request("slow", "{}"), [&](WireReply r) { order.push_back(text(r)); });
  table_.dispatch(json_request("quick", "{}"), [&](WireReply r) { order.push_back(text(r)); });
  // The slow command was sent first and is still blocked, so this one answer can only come from
  // the quick one.
  ASSERT_TRUE(window_.pump_until([&] { return order.size() == 1; }));
  release.set_value();
  ASSERT_TRUE(window_.pump_until([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"\"quick\"", "\"slow\""}));
}

TEST_F(CommandTableTest, WaitingCommandsDoNotHoldUpTheWorkerPool) {
  std::promise<void> release;
  // The future is shared because each run of long_tool waits on the same release.
  auto released = release.get_future().share();
  table_.add("long_tool", RunOn::waiting, [released](const Request&) -> Result<Answer> {
    released.wait();
    return Json("tool");
  });
  table_.add("read", RunOn::worker, [](const Request&) -> Result<Answer> { return Json("read"); });

  std::vector<std::string> order;
  // More waiting commands than the worker pool has threads, on any machine.
  const std::size_t waiting = runtime::worker_threads() + 1;
  // With 4 pool threads, for example, 5 commands wait here. If they took pool threads, the read
  // below would never get one and the pumping would time out.
  for (std::size_t i = 0; i < waiting; ++i) {
    table_.dispatch(json_request("long_tool", "{}"), [&](WireReply r) { order.push_back(text(r)); });
  }
  table_.dispatch(json_request("read", "{}"), [&](WireReply r) { order.push_back(text(r)); });
  ASSERT_TRUE(window_.pump_until([&] { return order.size() == 1; }));
  EXPECT_EQ(order.front(), "\"read\"");
  release.set_value();
  ASSERT_TRUE(window_.pump_until([&] { return order.size() == waiting + 1; }));
}

TEST_F(CommandTableTest, AnAloneCommandHoldsEveryLaterCommandUntilItHasAnswered) {
  std::promise<void> release;
  auto released = release.get_future().share();
  const auto window = std::this_thread::get_id();
  // Atomic because the test reads it while the command is still blocked on the other thread.
  std::atomic<std::thread::id> alone_ran;
  table_.add("remove_all", RunOn::alone, [&, released](const Request&) -> Result<Answer> {
    alone_ran = std::this_thread::get_id();
    released.wait();
    return Json("removed");
  });
  table_.add("quick", RunOn::worker, [](const Request&) -> Result<Answer> { return Json("quick"); });

  std::vector<std::string> order;
  const auto note = [&](WireReply r) { order.push_back(text(r)); };
  table_.dispatch(json_request("remove_all", "{}"), note);
  table_.dispatch(json_request("echo", R"({"n":1})"), note);
  table_.dispatch(json_request("quick", "{}"), note);
  table_.dispatch(json_request("remove_all", "{}"), note);
  table_.dispatch(json_request("echo", R"({"n":2})"), note);
  // The window thread goes on meanwhile, but nothing else runs.
  EXPECT_FALSE(window_.pump_until([&] { return !order.empty(); }, std::chrono::seconds(1)));
  // echo normally runs inside dispatch, so a count of 0 shows that it was held back rather than
  // just slow to answer.
  EXPECT_EQ(runs_, 0);
  EXPECT_NE(alone_ran.load(), window);

  // One release serves both removals: the future stays ready, so the second one does not block.
  release.set_value();
  ASSERT_TRUE(window_.pump_until([&] { return order.size() == 5; }));
  // The held commands run in arrival order (the quick worker answers whenever it is done), and
  // what arrived after the second removal waited for that one in turn.
  std::vector<std::string> in_turn;
  // The quick answer may land anywhere after the first removal, so it is left out before the order
  // is compared.
  std::copy_if(order.begin(), order.end(), std::back_inserter(in_turn),
               [](const std::string& a) { return a != "\"quick\""; });
  EXPECT_EQ(in_turn, (std::vector<std::string>{"\"removed\"", "{\"n\":1}", "\"removed\"", "{\"n\":2}"}));
  // Five answers less the four compared leaves one, so the quick command answered exactly once.
  EXPECT_EQ(order.size() - in_turn.size(), 1u);
}

}  // namespace
}  // namespace wavelorn::bridge
