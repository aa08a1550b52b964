/*
 * Makes the access key from random bytes and compares presented keys with it.
 */
#include "bridge/access_key.h"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace wavelorn::bridge {

AccessKey AccessKey::generate() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // One call may give fewer bytes than asked, so the loop continues from what is filled.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) throw std::runtime_error("the system's random source failed");
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (const auto b : bytes) {
    text += hex[b >> 4];
    text += hex[b & 0xF];
  }
  return AccessKey(std::move(text));
}

bool AccessKey::matches(std::string_view presented) const {
  if (presented.size() != text_.size()) return false;  // the length is public: always 32
  unsigned char diff = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // Differences are gathered without an early exit, so the time taken doesn't show where the
    // first wrong character is.
    diff |= static_cast<unsigned char>(text_[i] ^ presented[i]);
  }
  return diff == 0;
}

}  // namespace wavelorn::bridge
