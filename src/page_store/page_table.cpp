/*
 * Looks up a request path in a table of embedded files and returns a content type with a fresh
 * copy of the bytes. The lookup normalises the path, scans the table in order, then derives the
 * type from the file's extension and unpacks its data. An unknown path gives an empty result,
 * while damaged data throws.
 */
#include "page_store/page_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "core/ascii.h"

namespace wavelorn::page_store {

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types{{
      {"html", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},
      {"wasm", "application/wasm"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"ico", "image/x-icon"},
      {"txt", "text/plain; charset=utf-8"},
  }};
  const auto dot = path.rfind('.');
  // "app.min.JS" gives "js"; a name without a dot matches no entry and falls to the binary
  // default.
  const std::string ext = ascii::lower(dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1));
  for (const auto& [known, type] : types) {
    if (ext == known) return std::string(type);
  }
  return "application/octet-stream";
}

bridge::Bytes unpack(const EmbeddedFile& file) {
  if (!file.brotli) return bridge::Bytes(file.data, file.data + file.size);
  bridge::Bytes out(file.raw_size);
  std::size_t out_size = out.size();
  // out_size goes in as the buffer's capacity and comes back as the bytes written. Longer data
  // fails to decode; shorter data, say 900 of 1000 bytes, fails the size check.
  if (BrotliDecoderDecompress(file.size, file.data, &out_size, out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != file.raw_size) {
    throw std::runtime_error("the stored page file " + std::string(file.path) + " is damaged");
  }
  return out;
}

std::optional<PageFile> PageTable::find(std::string_view request_path) const {
  std::string_view path = request_path;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Both "/" and an empty path end up here.
  if (path.empty()) path = start_page;
  const auto found =
      std::find_if(files_.begin, files_.end, [&](const EmbeddedFile& file) { return file.path == path; });
  if (found == files_.end) return std::nullopt;
  return PageFile{content_type_for(found->path), unpack(*found)};
}

}  // namespace wavelorn::page_store
