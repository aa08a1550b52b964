#include "serve/loopback_server.h"

#include <libsoup/soup.h>

#include <cstring>
#include <string_view>

#include "platform/linux/soup_wire.h"

namespace wavelorn::serve {

namespace {

void respond(SoupServerMessage* message, bridge::WireReply reply) {
  soup_server_message_set_status(message, static_cast<guint>(reply.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
  soup_message_headers_set_content_type(headers, reply.content_type.c_str(), nullptr);
  GBytes* bytes = platform::take_bytes(std::move(reply.body));
  soup_message_body_append_bytes(soup_server_message_get_response_body(message), bytes);
  g_bytes_unref(bytes);
}

class SoupLoopbackServer final : public LoopbackServer {
 public:
  SoupLoopbackServer(const page_store::PageTable& pages, bridge::CommandTable& commands)
      : pages_(pages), commands_(commands), server_(soup_server_new(nullptr, nullptr)) {}
  ~SoupLoopbackServer() override { g_object_unref(server_); }

  Status listen(std::uint16_t port);
  std::uint16_t port() const override { return port_; }

 private:
  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
  bool allowed(SoupMessageHeaders* headers) const;
  void run_command(SoupServerMessage* message, std::string_view command);

  const page_store::PageTable& pages_;
  bridge::CommandTable& commands_;
  SoupServer* server_;
  std::uint16_t port_ = 0;
  std::string host_;    // "127.0.0.1:PORT"
  std::string origin_;  // "http://127.0.0.1:PORT"
};

Status SoupLoopbackServer::listen(std::uint16_t port) {
  GError* error = nullptr;
  if (!soup_server_listen_local(server_, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string reason = error ? error->message : "unknown reason";
    if (error) g_error_free(error);
    return fail("could not listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
  }
  GSList* uris = soup_server_get_uris(server_);
  if (uris) port_ = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  host_ = "127.0.0.1:" + std::to_string(port_);
  origin_ = "http://" + host_;
  soup_server_add_handler(server_, nullptr, &SoupLoopbackServer::on_request, this, nullptr);
  return ok_status();
}

// Only pages this server served may talk to it: the Host must be our loopback address (no DNS
// rebinding) and a request that names its origin or site must come from ours.
bool SoupLoopbackServer::allowed(SoupMessageHeaders* headers) const {
  const char* host = soup_message_headers_get_one(headers, "Host");
  if (!host || host_ != host) return false;
  const char* origin = soup_message_headers_get_one(headers, "Origin");
  if (origin && origin_ != origin) return false;
  const char* site = soup_message_headers_get_one(headers, "Sec-Fetch-Site");
  return !site || std::strcmp(site, "same-origin") == 0 || std::strcmp(site, "none") == 0;
}

void SoupLoopbackServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                    gpointer data) {
  auto* self = static_cast<SoupLoopbackServer*>(data);
  if (!self->allowed(soup_server_message_get_request_headers(message))) {
    respond(message, bridge::WireReply::text(403, "not allowed"));
    return;
  }
  const std::string_view method = soup_server_message_get_method(message);
  const std::string_view route = path;
  if (method == "POST" && route.substr(0, bridge::command_path_prefix.size()) == bridge::command_path_prefix) {
    self->run_command(message, route.substr(bridge::command_path_prefix.size()));
  } else if (method == "GET" || method == "HEAD") {
    auto file = self->pages_.find(route);
    respond(message, file ? bridge::WireReply{200, std::move(file->content_type), std::move(file->bytes)}
                          : bridge::WireReply::text(404, "not found"));
  } else {
    respond(message, bridge::WireReply::text(405, "not allowed"));
  }
}

void SoupLoopbackServer::run_command(SoupServerMessage* message, std::string_view command) {
  GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size));
  bridge::WireRequest wire = platform::wire_request(command, soup_server_message_get_request_headers(message),
                                                    bridge::Bytes(data, data + size));
  g_bytes_unref(body);

  soup_server_message_pause(message);
  std::shared_ptr<SoupServerMessage> held(static_cast<SoupServerMessage*>(g_object_ref(message)), g_object_unref);
  commands_.dispatch(std::move(wire), [held](bridge::WireReply reply) {
    respond(held.get(), std::move(reply));
    soup_server_message_unpause(held.get());
  });
}

}  // namespace

Result<std::unique_ptr<LoopbackServer>> start_loopback_server(const page_store::PageTable& pages,
                                                              bridge::CommandTable& commands, std::uint16_t port) {
  auto server = std::make_unique<SoupLoopbackServer>(pages, commands);
  if (auto listening = server->listen(port); !listening) return std::move(listening).take_error();
  return std::unique_ptr<LoopbackServer>(std::move(server));
}

}  // namespace wavelorn::serve
