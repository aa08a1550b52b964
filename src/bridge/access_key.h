#pragma once

#include <string>
#include <string_view>

namespace wavelorn::bridge {

// The per-run key that every bridge request must carry: 16 bytes from the system's random
// source, in lower-case hex. It is never logged.
class AccessKey {
 public:
  static AccessKey generate();
  explicit AccessKey(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  // Compares in constant time, so the key cannot be guessed byte by byte from answer timings.
  bool matches(std::string_view presented) const;

 private:
  std::string text_;
};

}  // namespace wavelorn::bridge
