/*
 * Answers the web view's requests on the private scheme. on_request is the entry point: a POST
 * under the command prefix goes to the command table, and a request that isn't a POST is looked up
 * in the page table. Refusals, errors and page files are answered through finish before the
 * handler returns, while an accepted command is answered through finish when the command table
 * calls back.
 */
#include "platform/linux/scheme_transport.h"

#include <cstring>
#include <memory>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/soup_wire.h"

namespace wavelorn::platform {

namespace {

bridge::Bytes read_body(WebKitURISchemeRequest* request) {
  bridge::Bytes body;
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  // WebKit hands the body over in memory, so reading it here does not wait on anything.
  std::uint8_t chunk[64 * 1024];
  // One read may return fewer bytes than the chunk holds, so only the `got` bytes are appended and
  // the loop goes on. A body of 150,000 bytes needs at least three reads: 65,536, 65,536 and
  // 18,928.
  for (;;) {
    const gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (got <= 0) break;
    body.insert(body.end(), chunk, chunk + got);
  }
  return body;
}

void finish(WebKitURISchemeRequest* request, bridge::WireReply reply) {
  GBytes* bytes = take_bytes(std::move(reply.body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  // The memory stream holds its own reference, so dropping this one leaves the reply's buffer
  // alive until the stream lets go of it.
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);
  // The header set replaces what set_content_type stored, so the type goes in it as well.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Type", reply.content_type.c_str());
  webkit_uri_scheme_response_set_content_type(response.get(), reply.content_type.c_str());
  // The response takes ownership of the header set, so it isn't released here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

bool is_editor_address(std::string_view uri) {
  // The slash after the origin: "wavelorn://app.example/" is another origin.
  return uri.size() > page_origin.size() && uri.substr(0, page_origin.size()) == page_origin &&
         uri[page_origin.size()] == '/';
}

void SchemeTransport::register_on(WebKitWebContext* context) {
  const std::string scheme(page_scheme);
  // The context keeps a bare pointer to this object and no destroy callback, so the transport must
  // outlive every request the context can deliver.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &SchemeTransport::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure context is what audio worklets and microphone capture require.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeTransport::on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<SchemeTransport*>(data);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const bool post = method && std::strcmp(method, "POST") == 0;
  if (post && path.substr(0, bridge::command_path_prefix.size()) == bridge::command_path_prefix) {
    self->run_command(request, path.substr(bridge::command_path_prefix.size()));
  } else if (!post) {
    self->serve_page(request, path);
  } else {
    finish(request, bridge::WireReply::text(405, "not allowed"));
  }
}

void SchemeTransport::serve_page(WebKitURISchemeRequest* request, std::string_view path) {
  auto file = pages_.find(path);
  if (!file) {
    finish(request, bridge::WireReply::text(404, "not found"));
    return;
  }
  finish(request, bridge::WireReply{200, std::move(file->content_type), std::move(file->bytes)});
}

void SchemeTransport::run_command(WebKitURISchemeRequest* request, std::string_view command) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  // A page of another origin can still make the web view send a request here: refuse it.
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // Only an Origin that is present and different is refused here; a request without one goes on to
  // the refusal check below.
  if (origin && std::string_view(origin) != page_origin) {
    finish(request, bridge::WireReply::text(403, "not allowed"));
    return;
  }
  // Refused on its headers, a request's body is never read.
  bridge::WireRequest wire = wire_request(command, headers, {});
  if (auto refused = commands_.refusal(command, wire.key, wire.content_type, std::nullopt)) {
    finish(request, std::move(*refused));
    return;
  }
  wire.body = read_body(request);
  // The answer may come after this handler has returned, so the callback holds a reference to the
  // request. A shared pointer keeps the lambda copyable, which std::function demands.
  std::shared_ptr<WebKitURISchemeRequest> held(keep(request).release(), GObjectUnref{});
  commands_.dispatch(std::move(wire), [held](bridge::WireReply reply) { finish(held.get(), std::move(reply)); });
}

}  // namespace wavelorn::platform
