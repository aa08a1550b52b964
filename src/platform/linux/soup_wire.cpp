/*
 * Translates between the bridge's types and libsoup's and GLib's: request headers become a
 * WireRequest, and reply bytes become a GBytes.
 */
#include "platform/linux/soup_wire.h"

#include <string>

namespace wavelorn::platform {

bridge::WireRequest wire_request(std::string_view command, SoupMessageHeaders* headers, bridge::Bytes body) {
  bridge::WireRequest wire;
  wire.command = std::string(command);
  wire.body = std::move(body);
  // Without headers the key and content type keep their defaults.
  if (!headers) return wire;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&iter, &name, &value)) wire.headers.emplace_back(name, value);
  if (const char* key = soup_message_headers_get_one(headers, std::string(bridge::key_header).c_str())) {
    wire.key = key;
  }
  // Parameters are cut off here: "text/plain; charset=utf-8" gives "text/plain".
  if (const char* type = soup_message_headers_get_content_type(headers, nullptr)) wire.content_type = type;
  return wire;
}

GBytes* take_bytes(bridge::Bytes bytes) {
  // The vector moves to the heap so that its buffer lives until the last GBytes reference is
  // dropped.
  auto* owned = new bridge::Bytes(std::move(bytes));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<bridge::Bytes*>(data); }, owned);
}

}  // namespace wavelorn::platform
