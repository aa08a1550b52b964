#pragma once
// Browser mode: the page and the command table over HTTP on 127.0.0.1 only.

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/access_key.h"
#include "bridge/command_table.h"
#include "core/result.h"
#include "page_store/page_table.h"

namespace wavelorn::serve {

class LoopbackServer {
 public:
  virtual ~LoopbackServer() = default;
  virtual std::uint16_t port() const = 0;
  // The one-time address to open: the key travels in the fragment, never in a request line.
  std::string start_url(const bridge::AccessKey& key) const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/#key=" + key.text();
  }
};

// Listens on the given port (0: any free port) of the loopback address. Runs on the event loop
// of the calling thread.
Result<std::unique_ptr<LoopbackServer>> start_loopback_server(const page_store::PageTable& pages,
                                                              bridge::CommandTable& commands, std::uint16_t port);

}  // namespace wavelorn::serve
