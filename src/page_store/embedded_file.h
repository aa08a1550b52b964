#pragma once
// A file built into the program by the embed_files tool.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wavelorn::page_store {

struct EmbeddedFile {
  std::string_view path;     // relative, forward slashes, e.g. "index.html"
  const std::uint8_t* data;  // stored bytes
  std::size_t size;          // stored size
  std::size_t raw_size;      // size once decompressed
  bool brotli;               // stored Brotli-compressed
};

struct EmbeddedFiles {
  const EmbeddedFile* begin;
  const EmbeddedFile* end;
};

// Tables generated at build time.
EmbeddedFiles page_files();
EmbeddedFiles icon_files();

}  // namespace wavelorn::page_store
