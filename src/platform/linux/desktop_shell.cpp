#include "platform/desktop_shell.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/launch.h"

namespace wavelorn::platform {

namespace fs = std::filesystem;

namespace {

// xdg-open hands a folder to whatever opens folders on this desktop.
Status open_folder(const fs::path& folder) { return launch_detached({"xdg-open", folder.string()}); }

// Only a bus that is already there: GIO would otherwise start a bus daemon of its own.
bool session_bus_reachable() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && ::access((fs::path(runtime) / "bus").c_str(), F_OK) == 0;
}

struct RevealRequest {
  std::string uri;
  fs::path folder;
};

void fall_back_to_folder(std::unique_ptr<RevealRequest> request, GError* error) {
  g_error_free(error);
  // The page has had its answer already; all that is left is to say why nothing opened.
  if (auto opened = open_folder(request->folder); !opened) std::cerr << "wavelorn: " << opened.error() << "\n";
}

void on_items_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply) {
    g_variant_unref(reply);
    return;
  }
  fall_back_to_folder(std::move(request), error);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) return fall_back_to_folder(std::move(request), error);

  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", request->uri.c_str());
  // A file manager that implements the interface is started by the bus when it is not running.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_items_shown, request.release());
  g_object_unref(bus);
}

}  // namespace

Status show_in_file_manager(const fs::path& item) {
  const fs::path folder = item.has_parent_path() ? item.parent_path() : fs::path(".");
  if (!session_bus_reachable()) return open_folder(folder);

  GFile* file = g_file_new_for_path(item.c_str());
  char* uri = g_file_get_uri(file);
  auto request = std::make_unique<RevealRequest>(RevealRequest{uri, folder});
  g_free(uri);
  g_object_unref(file);
  // Answered on this thread's main loop (the window thread's), after the command has answered.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, request.release());
  return ok_status();
}

Status open_web_address(const std::string& address) { return launch_detached({"xdg-open", address}); }

}  // namespace wavelorn::platform
