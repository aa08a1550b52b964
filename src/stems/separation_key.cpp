/*
 * Hashes audio bytes with OpenSSL and joins digest, mode and format into one key string.
 */
#include "stems/separation_key.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace wavelorn::stems {

std::string sha1_hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 is not available");
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  // High half first: byte 0x4b becomes "4b", so SHA-1's 20 bytes give 40 characters.
  for (unsigned int i = 0; i < size; ++i) {
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 0xf];
  }
  return text;
}

std::string separation_key(std::string_view digest, std::string_view mode, std::string_view format) {
  // The digest goes in unchanged, so one computed elsewhere matches only if it is in lower case,
  // as sha1_hex writes it.
  std::string key = std::string(digest) + "-" + std::string(mode);
  if (format == "mp3") key += "-mp3";
  return key;
}

}  // namespace wavelorn::stems
