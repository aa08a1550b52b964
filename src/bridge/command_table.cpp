/*
 * Takes a request through its checks, body decoding and the thread its command asks for, and sends
 * the reply from the window thread. dispatch runs a handler at once or gives it to a pool through
 * run_elsewhere, which posts the encoded answer back. While an alone command runs, holding_ makes
 * dispatch queue newcomers in held_ unchecked; release_held later passes them through dispatch in
 * arrival order. Neither member has a lock, so dispatch belongs on the window thread.
 */
#include "bridge/command_table.h"

#include <algorithm>
#include <exception>

#include "core/ascii.h"

namespace wavelorn::bridge {

namespace {

constexpr int status_refused = 403;
constexpr int status_bad_body = 400;
constexpr int status_too_large = 413;
constexpr int status_failed = 500;

bool is_json(std::string_view content_type) {
  const auto semicolon = content_type.find(';');
  // With no semicolon, find gives npos and substr keeps the whole text; "application/json ;
  // charset=utf-8" leaves a trailing space for the loop to trim.
  std::string_view media = content_type.substr(0, semicolon);
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  return ascii::iequals(media, "application/json");
}

WireReply encode(Result<Answer> result) {
  if (!result.ok()) return WireReply::text(status_failed, result.error());
  WireReply reply;
  if (auto* json = std::get_if<Json>(&result.value())) {
    // Paths on this system need not be UTF-8: replace rather than fail the whole answer.
    const std::string text = json->dump(-1, ' ', false, Json::error_handler_t::replace);
    reply.content_type = "application/json";
    reply.body.assign(text.begin(), text.end());
  } else {
    reply.content_type = "application/octet-stream";
    reply.body = std::get<Bytes>(std::move(result.value()));
  }
  return reply;
}

// Turns a handler's exception into a failed answer. For an alone command the queue depends on this
// too: an exception leaving the pool task would skip the release and leave holding_ set.
Result<Answer> run_guarded(const Handler& handler, const Request& request) {
  try {
    return handler(request);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace

WireReply WireReply::text(int status, std::string_view message) {
  return WireReply{status, "text/plain; charset=utf-8", Bytes(message.begin(), message.end())};
}

void CommandTable::add(std::string name, RunOn run_on, Handler handler, std::uint64_t max_body) {
  commands_.insert_or_assign(std::move(name), Entry{run_on, std::move(handler), max_body, nullptr});
}

void CommandTable::add_later(std::string name, LaterHandler handler) {
  commands_.insert_or_assign(std::move(name), Entry{RunOn::window_thread, nullptr, max_args_bytes, std::move(handler)});
}

std::optional<WireReply> CommandTable::refusal(std::string_view command, const std::optional<std::string>& key,
                                               std::string_view content_type,
                                               std::optional<std::uint64_t> length) const {
  // The key comes first, so a caller without it gets the same answer for known and unknown
  // commands.
  if (!key || !key_.matches(*key)) return WireReply::text(status_refused, "not allowed");
  const auto found = commands_.find(std::string(command));
  if (found == commands_.end()) return WireReply::text(status_refused, "unknown command");
  // A JSON body is held to 1048576 bytes even when the command takes larger raw bodies; a length
  // equal to the limit still passes.
  const std::uint64_t limit =
      is_json(content_type) ? std::min(found->second.max_body, max_args_bytes) : found->second.max_body;
  if (length && *length > limit) {
    return WireReply::text(status_too_large, "the request is larger than " + std::to_string(limit) +
                                                 " bytes, the most " + std::string(command) + " takes");
  }
  return std::nullopt;
}

void CommandTable::finish(const std::string& command, const Reply& reply, WireReply answer) const {
  if (log_) log_("command " + command + " " + std::to_string(answer.status));
  reply(std::move(answer));
}

void CommandTable::dispatch(WireRequest wire, Reply reply) {
  if (holding_) {
    held_.emplace_back(std::move(wire), std::move(reply));
    return;
  }
  if (auto refused = refusal(wire.command, wire.key, wire.content_type, wire.body.size())) {
    finish(wire.command, reply, std::move(*refused));
    return;
  }
  const auto found = commands_.find(wire.command);

  std::variant<Json, RawBody> body;
  if (is_json(wire.content_type)) {
    // With exceptions off, bad text gives a discarded value instead of throwing; an empty body
    // ends here too.
    Json args = Json::parse(wire.body.begin(), wire.body.end(), nullptr, false);
    if (args.is_discarded()) {
      finish(wire.command, reply, WireReply::text(status_bad_body, "the arguments are not valid JSON"));
      return;
    }
    body = std::move(args);
  } else {
    RawBody raw{std::move(wire.body), {}};
    for (auto& [name, value] : wire.headers) {
      std::string lower = ascii::lower(name);
      // The access key is kept from handlers. Of two names that differ only in case, emplace keeps
      // the first met.
      if (lower != key_header) raw.headers.emplace(std::move(lower), std::move(value));
    }
    body = std::move(raw);
  }

  const Entry& entry = found->second;
  Request request(wire.command, std::move(body));
  // Entries from add_later have an empty handler, so they must leave before the switch.
  if (entry.later) {
    auto answer = [this, command = wire.command, reply = std::move(reply)](Result<Answer> result) {
      finish(command, reply, encode(std::move(result)));
    };
    entry.later(request, std::move(answer));
    return;
  }
  switch (entry.run_on) {
    case RunOn::window_thread:
      finish(wire.command, reply, encode(run_guarded(entry.handler, request)));
      return;
    case RunOn::worker:
      run_elsewhere(runtime_.workers(), entry.handler, std::move(request), std::move(reply), false);
      return;
    case RunOn::waiting:
      run_elsewhere(runtime_.blocking(), entry.handler, std::move(request), std::move(reply), false);
      return;
    case RunOn::alone:
      // Set before the task is posted, so whatever arrives next is queued; commands already on the
      // pools keep running.
      holding_ = true;
      run_elsewhere(runtime_.blocking(), entry.handler, std::move(request), std::move(reply), true);
      return;
  }
}

void CommandTable::run_elsewhere(runtime::TaskPool& pool, Handler handler, Request request, Reply reply, bool alone) {
  pool.post(
      [this, handler = std::move(handler), request = std::move(request), reply = std::move(reply), alone]() mutable {
        auto answer = encode(run_guarded(handler, request));
        runtime_.on_window_thread(
            [this, command = request.name(), reply = std::move(reply), answer = std::move(answer), alone]() mutable {
              finish(command, reply, std::move(answer));
              if (alone) release_held();
            });
      });
}

void CommandTable::release_held() {
  // Must be cleared first, or dispatch would put each command back in held_. If A, B and C are
  // held and A runs alone, A sets holding_ again, and B and C stay until its release.
  holding_ = false;
  // A held command may itself run alone: the rest then wait for it in turn.
  while (!holding_ && !held_.empty()) {
    auto [wire, reply] = std::move(held_.front());
    held_.pop_front();
    dispatch(std::move(wire), std::move(reply));
  }
}

}  // namespace wavelorn::bridge
