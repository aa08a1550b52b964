/*
 * Looks up what a request carries: headers in a raw body, named text in a JSON one, each absent
 * for the other kind.
 */
#include "bridge/command.h"

#include "bridge/header_reader.h"
#include "core/ascii.h"

namespace wavelorn::bridge {

std::optional<std::string> Request::header(std::string_view name) const {
  const RawBody* body = raw();
  if (!body) return std::nullopt;
  const auto found = body->headers.find(ascii::lower(name));
  if (found == body->headers.end()) return std::nullopt;
  return read_header(found->second);
}

Result<std::string> Request::text_arg(std::string_view key) const {
  if (auto value = optional_text_arg(key)) return std::move(*value);
  return fail("missing text argument \"" + std::string(key) + "\"");
}

std::optional<std::string> Request::optional_text_arg(std::string_view key) const {
  const Json* named = args();
  if (!named || !named->is_object()) return std::nullopt;
  const auto found = named->find(key);
  // A value of another type, such as 5 or null, counts as absent, so text_arg reports it as
  // missing.
  if (found == named->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace wavelorn::bridge
