#pragma once
// The bridge's wire form in libsoup's terms, shared by the web view's scheme and the loopback
// server: both hand over a request's headers as a SoupMessageHeaders and take a reply's bytes
// as GBytes.

#include <libsoup/soup.h>

#include <string_view>

#include "bridge/command_table.h"

namespace wavelorn::platform {

// A bridge request for `command`: every header, the key among them, and the content type.
bridge::WireRequest wire_request(std::string_view command, SoupMessageHeaders* headers, bridge::Bytes body);

// The reply's bytes, handed to GLib without a copy; large files travel this way.
GBytes* take_bytes(bridge::Bytes bytes);

}  // namespace wavelorn::platform
