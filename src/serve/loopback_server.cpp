#include "serve/loopback_server.h"

#include <libsoup/soup.h>

#include <cstring>
#include <new>
#include <optional>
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

// After a refusal the connection is half closed and what the peer still sends is dropped for a
// short while before the close: closing with its body unread would reset the connection, and a
// peer still sending would lose the answer to the reset. Nothing of that body is kept, and an
// endless one is not waited out.
class Linger {
 public:
  static void start(GIOStream* connection, GSocket* socket) { new Linger(connection, socket); }

 private:
  static constexpr guint linger_ms = 2000;

  Linger(GIOStream* connection, GSocket* socket) : connection_(connection), cancel_(g_cancellable_new()) {
    if (socket) g_socket_shutdown(socket, FALSE, TRUE, nullptr);
    timer_ = g_timeout_add(linger_ms, &Linger::on_timeout, this);
    read_more();
  }
  ~Linger() {
    g_io_stream_close(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_object_unref(cancel_);
  }

  void read_more() {
    g_input_stream_read_async(g_io_stream_get_input_stream(connection_), dropped_, sizeof dropped_, G_PRIORITY_DEFAULT,
                              cancel_, &Linger::on_read, this);
  }
  static void on_read(GObject* in, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Linger*>(data);
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(in), result, nullptr);
    if (got > 0 && !g_cancellable_is_cancelled(self->cancel_)) return self->read_more();
    if (self->timer_) g_source_remove(self->timer_);
    delete self;
  }
  static gboolean on_timeout(gpointer data) {
    auto* self = static_cast<Linger*>(data);
    self->timer_ = 0;
    g_cancellable_cancel(self->cancel_);  // the pending read ends with an error and deletes `self`
    return G_SOURCE_REMOVE;
  }

  GIOStream* connection_;
  GCancellable* cancel_;
  guint timer_ = 0;
  char dropped_[16384];
};

// Refuses a request on its headers: the answer is written straight to the connection, which is
// then closed, so that the body is never read into the request. A short answer fits a
// connection's send buffer at once; a peer that has not read earlier answers and filled it gets
// only the close.
void refuse(SoupServerMessage* message, const bridge::WireReply& reply) {
  std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + soup_status_get_phrase(reply.status) +
                       "\r\nContent-Type: " + reply.content_type +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                       "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  answer.append(reply.body.begin(), reply.body.end());
  GSocket* socket = soup_server_message_get_socket(message);
  if (socket) g_object_ref(socket);
  GIOStream* connection = soup_server_message_steal_connection(message);  // `message` may be gone now
  if (!connection) {
    if (socket) g_object_unref(socket);
    return;
  }
  GOutputStream* out = g_io_stream_get_output_stream(connection);
  if (G_IS_POLLABLE_OUTPUT_STREAM(out) && g_pollable_output_stream_can_poll(G_POLLABLE_OUTPUT_STREAM(out))) {
    g_pollable_output_stream_write_nonblocking(G_POLLABLE_OUTPUT_STREAM(out), answer.data(), answer.size(), nullptr,
                                               nullptr);
  }
  Linger::start(connection, socket);
  if (socket) g_object_unref(socket);
}

// The body of an admitted command, gathered straight into the buffer the command receives: one
// copy of it, reserved at its stated size, however large.
struct IncomingBody {
  bridge::Bytes bytes;

  static constexpr const char* data_key = "wavelorn-body";
  static void on_chunk(SoupServerMessage*, GBytes* chunk, gpointer self) {
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    static_cast<IncomingBody*>(self)->bytes.insert(static_cast<IncomingBody*>(self)->bytes.end(), data, data + size);
  }
};

class SoupLoopbackServer final : public LoopbackServer {
 public:
  SoupLoopbackServer(const page_store::PageTable& pages, bridge::CommandTable& commands)
      : pages_(pages), commands_(commands), server_(soup_server_new(nullptr, nullptr)) {}
  ~SoupLoopbackServer() override { g_object_unref(server_); }

  Status listen(std::uint16_t port);
  std::uint16_t port() const override { return port_; }

 private:
  static void on_headers(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
  bool allowed(SoupMessageHeaders* headers) const;
  std::optional<bridge::WireReply> admit_command(SoupServerMessage* message, std::string_view command);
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
  soup_server_add_early_handler(server_, nullptr, &SoupLoopbackServer::on_headers, this, nullptr);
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

bool is_command_route(std::string_view method, std::string_view route) {
  return method == "POST" && route.substr(0, bridge::command_path_prefix.size()) == bridge::command_path_prefix;
}

// A stated length of zero is no body; any transfer coding is one, whatever it turns out to hold.
bool carries_body(SoupMessageHeaders* headers) {
  const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
  return encoding != SOUP_ENCODING_NONE &&
         (encoding != SOUP_ENCODING_CONTENT_LENGTH || soup_message_headers_get_content_length(headers) != 0);
}

// Every request is judged on its headers, before its body is read: where it comes from, and for
// a command its key, its name and its stated size. Other requests carry no body.
void SoupLoopbackServer::on_headers(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                    gpointer data) {
  auto* self = static_cast<SoupLoopbackServer*>(data);
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  if (!self->allowed(headers)) return refuse(message, bridge::WireReply::text(403, "not allowed"));
  const std::string_view route = path;
  if (is_command_route(soup_server_message_get_method(message), route)) {
    if (auto refused = self->admit_command(message, route.substr(bridge::command_path_prefix.size()))) {
      refuse(message, *refused);
    }
  } else if (carries_body(headers)) {
    refuse(message, bridge::WireReply::text(413, "this request takes no body"));
  }
}

std::optional<bridge::WireReply> SoupLoopbackServer::admit_command(SoupServerMessage* message,
                                                                   std::string_view command) {
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  const bridge::WireRequest stated = platform::wire_request(command, headers, {});
  const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
  const std::uint64_t length = encoding == SOUP_ENCODING_CONTENT_LENGTH
                                   ? static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers))
                                   : 0;
  if (auto refused = commands_.refusal(command, stated.key, stated.content_type, length)) return refused;
  // The size must be known before the body comes: the page's requests always state it.
  if (encoding != SOUP_ENCODING_CONTENT_LENGTH && encoding != SOUP_ENCODING_NONE) {
    return bridge::WireReply::text(411, "a command's request must state its length");
  }
  auto body = std::make_unique<IncomingBody>();
  try {
    body->bytes.reserve(length);
  } catch (const std::bad_alloc&) {
    return bridge::WireReply::text(507, "not enough memory for a request of " + std::to_string(length) + " bytes");
  }
  SoupMessageBody* request_body = soup_server_message_get_request_body(message);
  soup_message_body_set_accumulate(request_body, FALSE);
  g_signal_connect(message, "got-chunk", G_CALLBACK(&IncomingBody::on_chunk), body.get());
  g_object_set_data_full(G_OBJECT(message), IncomingBody::data_key, body.release(),
                         [](gpointer held) { delete static_cast<IncomingBody*>(held); });
  return std::nullopt;
}

void SoupLoopbackServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                    gpointer data) {
  auto* self = static_cast<SoupLoopbackServer*>(data);
  const std::string_view method = soup_server_message_get_method(message);
  const std::string_view route = path;
  if (is_command_route(method, route)) {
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
  auto* body = static_cast<IncomingBody*>(g_object_get_data(G_OBJECT(message), IncomingBody::data_key));
  bridge::WireRequest wire = platform::wire_request(command, soup_server_message_get_request_headers(message),
                                                    body ? std::move(body->bytes) : bridge::Bytes());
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
