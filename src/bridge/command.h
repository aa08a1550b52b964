#pragma once
// What a command receives and answers, independent of how the request travelled.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace wavelorn::bridge {

using Json = wavelorn::Json;
using Bytes = std::vector<std::uint8_t>;

// The most bytes the page can hold at once: it keeps a file it reads, or data it sends, in one
// ArrayBuffer, which the web view's engine caps at 4 GiB.
inline constexpr std::uint64_t max_page_bytes = std::uint64_t{4} << 30;

// The most bytes of named arguments a command takes: they are paths, names and short texts.
inline constexpr std::uint64_t max_args_bytes = std::uint64_t{1} << 20;

struct RawBody {
  Bytes bytes;
  std::map<std::string, std::string> headers;  // names in lower case, values as sent
};

class Request {
 public:
  Request(std::string name, std::variant<Json, RawBody> body) : name_(std::move(name)), body_(std::move(body)) {}

  const std::string& name() const { return name_; }
  // Named arguments, or null when the body is raw bytes.
  const Json* args() const { return std::get_if<Json>(&body_); }
  const RawBody* raw() const { return std::get_if<RawBody>(&body_); }

  // A header of a raw body through the header reader; absent for named arguments.
  std::optional<std::string> header(std::string_view name) const;
  // A named text argument, or a message naming the missing one.
  Result<std::string> text_arg(std::string_view key) const;
  // A named text argument that may be left out (or null).
  std::optional<std::string> optional_text_arg(std::string_view key) const;

 private:
  std::string name_;
  std::variant<Json, RawBody> body_;
};

using Answer = std::variant<Json, Bytes>;
using Handler = std::function<Result<Answer>(const Request&)>;
// A command that answers when something happens rather than when it returns: it is started on
// the window thread and calls `answer` there, once, whenever it has the answer. Nothing waits
// for it meanwhile.
using Answerer = std::function<void(Result<Answer>)>;
using LaterHandler = std::function<void(const Request&, Answerer answer)>;

// A service's result (JSON, or bytes) as a command's answer.
template <class T>
Result<Answer> as_answer(Result<T> result) {
  if (!result) return std::move(result).take_error();
  return Answer(std::move(result).value());
}

// Window-thread commands run at once, one at a time, in the order the page sent them; they
// must stay short. Worker commands run on the worker pool and may answer in any order.
// Waiting commands are worker commands that wait minutes for an AI tool: they run on the pool
// for blocking work, so that they never hold up the worker pool's file commands. An alone
// command is a window-thread command whose work takes long: every command that arrives
// meanwhile waits until it has answered, as it would behind a window-thread command, while its
// work runs on the pool for blocking work and the window stays responsive.
enum class RunOn { window_thread, worker, waiting, alone };

}  // namespace wavelorn::bridge
