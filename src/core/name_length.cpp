#include "core/name_length.h"

namespace wavelorn {

std::string fit_name(std::string_view head, std::string_view tail) {
  if (head.size() + tail.size() > max_name_bytes) {
    std::size_t end = tail.size() < max_name_bytes ? max_name_bytes - tail.size() : 0;
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(head[end]) & 0xc0) == 0x80) --end;
    head = head.substr(0, end);
    while (!head.empty() && (head.back() == ' ' || head.back() == '.')) head.remove_suffix(1);
  }
  std::string name(head);
  name += tail;
  return name;
}

}  // namespace wavelorn
