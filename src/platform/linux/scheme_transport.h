#pragma once
// Carries the page's files and bridge requests over the private URI scheme of the web view.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "bridge/command_table.h"
#include "page_store/page_table.h"

namespace wavelorn::platform {

inline constexpr std::string_view page_scheme = "wavelorn";
// One fixed origin: the web view keeps the settings store per origin.
inline constexpr std::string_view page_origin = "wavelorn://app";

// Whether `uri` is one of the editor's own pages, on the origin above.
bool is_editor_address(std::string_view uri);

class SchemeTransport {
 public:
  SchemeTransport(const page_store::PageTable& pages, bridge::CommandTable& commands)
      : pages_(pages), commands_(commands) {}

  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve_page(WebKitURISchemeRequest* request, std::string_view path);
  void run_command(WebKitURISchemeRequest* request, std::string_view command);

  const page_store::PageTable& pages_;
  bridge::CommandTable& commands_;
};

}  // namespace wavelorn::platform
