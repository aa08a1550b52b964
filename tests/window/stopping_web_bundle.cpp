// Stands in for WebKitGTK's own bundle, which every web process loads as it starts, as a broken
// installation would: the web process ends as soon as it loads it, before any page can load.
#include <unistd.h>

namespace {

[[gnu::constructor]] void stop_the_web_process() { _exit(1); }

}  // namespace
