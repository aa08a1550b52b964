#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/access_key.h"
#include "bridge/command.h"
#include "runtime/runtime.h"

namespace wavelorn::bridge {

// A request as every transport delivers it: POST /cmd/{command}, the key in X-Wavelorn-Key,
// a JSON body for named arguments or any other body as raw bytes with its headers.
struct WireRequest {
  std::string command;
  std::optional<std::string> key;
  std::string content_type;
  Bytes body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// 200 with JSON or bytes; 403 when refused before reaching a command; 4xx/5xx with the
// command's message as UTF-8 text.
struct WireReply {
  int status = 200;
  std::string content_type;
  Bytes body;

  static WireReply text(int status, std::string_view message);
};

inline constexpr std::string_view key_header = "x-wavelorn-key";
inline constexpr std::string_view command_path_prefix = "/cmd/";

class CommandTable {
 public:
  using Reply = std::function<void(WireReply)>;
  using Log = std::function<void(const std::string& line)>;

  CommandTable(AccessKey key, runtime::Runtime& runtime) : key_(std::move(key)), runtime_(runtime) {}

  // `max_body`: the largest body the command takes; a command that takes raw bytes says how many.
  void add(std::string name, RunOn run_on, Handler handler, std::uint64_t max_body = max_args_bytes);

  // A command answered later (see LaterHandler); it takes named arguments only.
  void add_later(std::string name, LaterHandler handler);

  // Decides on a request's headers alone, before a transport reads its body, whether it may be
  // taken in: the refusal, or nothing when the body may follow. `length` is the body's stated
  // size, when the transport knows it; named arguments never take more than max_args_bytes.
  std::optional<WireReply> refusal(std::string_view command, const std::optional<std::string>& key,
                                   std::string_view content_type, std::optional<std::uint64_t> length) const;
  // Optional trace of command names and answer statuses (never keys, arguments or bodies).
  void set_log(Log log) { log_ = std::move(log); }

  // Called on the window thread by a transport; `reply` is always called on the window thread.
  void dispatch(WireRequest request, Reply reply);

 private:
  struct Entry {
    RunOn run_on;
    Handler handler;
    std::uint64_t max_body;
    LaterHandler later;  // set for a command answered later, which runs on the window thread
  };

  void finish(const std::string& command, const Reply& reply, WireReply answer) const;
  // Runs `handler` off the window thread and posts its answer back; `alone` holds every other
  // command until then.
  void run_elsewhere(runtime::TaskPool& pool, Handler handler, Request request, Reply reply, bool alone);
  // After an alone command: the commands that arrived meanwhile, in arrival order.
  void release_held();

  AccessKey key_;
  runtime::Runtime& runtime_;
  std::unordered_map<std::string, Entry> commands_;
  Log log_;
  bool holding_ = false;  // an alone command runs
  std::deque<std::pair<WireRequest, Reply>> held_;
};

}  // namespace wavelorn::bridge
