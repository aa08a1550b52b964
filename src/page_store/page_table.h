#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/command.h"
#include "page_store/embedded_file.h"

namespace wavelorn::page_store {

struct PageFile {
  std::string content_type;
  bridge::Bytes bytes;
};

// The editor page's files as stored in the program, answered decompressed by request path.
class PageTable {
 public:
  explicit PageTable(EmbeddedFiles files) : files_(files) {}

  // "/" is the start page; anything not in the table is absent.
  std::optional<PageFile> find(std::string_view request_path) const;

 private:
  EmbeddedFiles files_;
};

inline constexpr std::string_view start_page = "index.html";

std::string content_type_for(std::string_view path);
bridge::Bytes unpack(const EmbeddedFile& file);

}  // namespace wavelorn::page_store
