#include "platform/main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "app/constants.h"
#include "platform/audio_output.h"
#include "platform/known_folders.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/scheme_transport.h"

namespace wavelorn::platform {

namespace {

GList* load_icons() {
  GList* icons = nullptr;
  const auto files = page_store::icon_files();
  for (const auto* file = files.begin; file != files.end; ++file) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    if (gdk_pixbuf_loader_write(loader.get(), file->data, file->size, nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
        icons = g_list_append(icons, g_object_ref(pixbuf));
      }
    }
  }
  return icons;
}

// The key reaches the page as data before any page script runs; the page's own code reads it.
std::string bridge_bootstrap(const bridge::AccessKey& key) {
  return "globalThis.wavelornBridge = Object.freeze({ key: \"" + key.text() + "\" });";
}

void tell_start_failure(GtkWindow* parent, const std::string& reason) {
  // Someone who double-clicked a project has no terminal to read the error line in.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                          "Could not start the WebKitGTK web view.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(box),
      "Wavelorn shows its editor in WebKitGTK, and %s. Install or repair WebKitGTK (the Debian package "
      "libwebkit2gtk-4.1-0), then start Wavelorn again.",
      reason.c_str());
  gtk_window_set_title(GTK_WINDOW(box), std::string(app::product_name).c_str());
  // The texts can be selected and copied, to look the failure up or to pass it on.
  GList* texts =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))));
  for (GList* text = texts; text; text = text->next) {
    if (GTK_IS_LABEL(text->data)) gtk_label_set_selectable(GTK_LABEL(text->data), TRUE);
  }
  g_list_free(texts);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

class GtkMainWindow final : public MainWindow {
 public:
  explicit GtkMainWindow(MainWindowSetup setup) : setup_(std::move(setup)), transport_(setup_.pages, setup_.commands) {}

  ~GtkMainWindow() override {
    if (window_) gtk_widget_destroy(window_);
  }

  Status open();
  void destroy() override {
    if (window_) gtk_widget_destroy(window_);
  }
  Dialogs& dialogs() override { return *dialogs_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_close_answer(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_start_failure(gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);

  void ask_page_to_close();
  void gone(int status);

  MainWindowSetup setup_;
  SchemeTransport transport_;
  std::unique_ptr<GtkDialogs> dialogs_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool page_loaded_ = false;
  bool close_asked_ = false;
  int exit_status_ = 0;
  std::string start_failure_;
};

Status GtkMainWindow::open() {
  // Before the web process starts: it takes its sound output from the environment.
  choose_audio_output();
  const std::string data_dir = (local_app_data_folder() / std::string(app::identifier)).string();
  const std::string cache_dir = (cache_folder() / std::string(app::identifier)).string();
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!context) return fail("WebKitGTK could not make a web context");
  transport_.register_on(context.get());

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The key goes to the editor's own pages only, even if some other page ever got into the view.
  const std::string editor_pages = std::string(page_origin) + "/*";
  const char* const key_receivers[] = {editor_pages.c_str(), nullptr};
  WebKitUserScript* bootstrap =
      webkit_user_script_new(bridge_bootstrap(setup_.key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, key_receivers, nullptr);
  webkit_user_content_manager_add_script(content.get(), bootstrap);
  webkit_user_script_unref(bootstrap);

  // Audio output may start without a click, as in the editor's own playback.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                            content.get(), "website-policies", policies.get(), nullptr));
  if (!view) return fail("WebKitGTK could not make a web view");
  view_ = WEBKIT_WEB_VIEW(view);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // WebKit's stand-in microphone, for the window tests of recording on a machine without one.
  webkit_settings_set_enable_mock_capture_devices(settings, setup_.mock_microphone);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, g_getenv("WAVELORN_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, setup_.page_console_to_stdout);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, std::string(app::main_window_label).c_str());
  gtk_window_set_title(GTK_WINDOW(window_), std::string(app::product_name).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), app::restored_width, app::restored_height);
  GdkGeometry hints{};
  hints.min_width = app::min_width;
  hints.min_height = app::min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (GList* icons = load_icons()) {
    gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
    g_list_free_full(icons, g_object_unref);
  }
  gtk_container_add(GTK_CONTAINER(window_), view);
  dialogs_ = std::make_unique<GtkDialogs>(GTK_WINDOW(window_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);

  gtk_window_maximize(GTK_WINDOW(window_));
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  const std::string start = std::string(page_origin) + "/" + std::string(page_store::start_page);
  webkit_web_view_load_uri(view_, start.c_str());
  return ok_status();
}

// Closing is negotiated with the page: hold the close at once, ask the page, and destroy the
// window when the page lets it go. A page without a close handler (or one that fails) lets go.
gboolean GtkMainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkMainWindow*>(self)->ask_page_to_close();
  return TRUE;
}

void GtkMainWindow::ask_page_to_close() {
  if (close_asked_) return;  // the page is still answering the previous request
  close_asked_ = true;
  webkit_web_view_call_async_javascript_function(view_, "return globalThis.wavelornCloseRequested();", -1, nullptr,
                                                 nullptr, nullptr, nullptr, &on_close_answer, this);
}

void GtkMainWindow::on_close_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  self->close_asked_ = false;
  GError* error = nullptr;
  JSCValue* held = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool page_holds = held && jsc_value_is_boolean(held) && jsc_value_to_boolean(held);
  if (held) g_object_unref(held);
  if (error) g_error_free(error);
  if (!page_holds) self->destroy();
}

void GtkMainWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->gone(self->exit_status_);
}

void GtkMainWindow::gone(int status) {
  if (setup_.on_gone) std::exchange(setup_.on_gone, nullptr)(status);
}

void GtkMainWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  const char* title = webkit_web_view_get_title(view);
  if (self->window_ && title && *title) gtk_window_set_title(GTK_WINDOW(self->window_), title);
}

void GtkMainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkMainWindow*>(data)->page_loaded_ = true;
}

// The window shows the editor and nothing else. A file or link dropped where the page does not
// take it, a link or a script would replace the editor (and unsaved work) with another page:
// such navigations are refused, outside addresses being opened by the page through open_link,
// and so are new windows.
gboolean GtkMainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && is_editor_address(uri)) return FALSE;
    g_printerr("Wavelorn: refused to leave the editor for another page\n");
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    g_printerr("Wavelorn: refused to open a new window\n");
  } else {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Voice-over recording needs the microphone and the list of inputs; the editor asks for nothing
// else. So the editor's own pages get audio capture (never the camera) and the device list, and
// every other request (camera, location, notifications, …) is refused without a question.
gboolean GtkMainWindow::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  bool allowed = false;
  if (uri && is_editor_address(uri)) {
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
      auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
      allowed = webkit_user_media_permission_is_for_audio_device(media) &&
                !webkit_user_media_permission_is_for_video_device(media) &&
                !webkit_user_media_permission_is_for_display_device(media);
    } else {
      allowed = WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request);
    }
  }
  if (allowed) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void GtkMainWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                              gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "stopped";
  if (!self->page_loaded_) {
    self->start_failure_ = std::string("the WebKitGTK web process ") + why + " before the editor loaded";
    g_printerr("error while starting Wavelorn: %s\n", self->start_failure_.c_str());
    // Out of WebKit's signal: the box runs a loop of its own, and the view goes with the window.
    g_idle_add(&GtkMainWindow::on_start_failure, self);
    return;
  }
  g_printerr("Wavelorn: the WebKitGTK web process %s; reloading the editor\n", why);
  self->close_asked_ = false;
  webkit_web_view_reload(view);
}

gboolean GtkMainWindow::on_start_failure(gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  tell_start_failure(GTK_WINDOW(self->window_), self->start_failure_);
  self->exit_status_ = 1;
  self->destroy();
  return G_SOURCE_REMOVE;
}

}  // namespace

void show_start_failure(const std::string& reason) { tell_start_failure(nullptr, reason); }

Status init_display() {
  // The desktop matches windows to their desktop entry by this name (the X window class, the
  // Wayland application id).
  g_set_prgname(std::string(app::identifier).c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
  return ok_status();
}

Result<std::unique_ptr<MainWindow>> open_main_window(MainWindowSetup setup) {
  auto window = std::make_unique<GtkMainWindow>(std::move(setup));
  if (auto opened = window->open(); !opened) return std::move(opened).take_error();
  return std::unique_ptr<MainWindow>(std::move(window));
}

std::unique_ptr<Dialogs> make_free_dialogs() { return std::make_unique<GtkDialogs>(nullptr); }

}  // namespace wavelorn::platform
