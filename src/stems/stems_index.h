#pragma once
// "stems-index.json" in the add-on folder: every finished separation by its key, so that the same
// audio in the same mode and format is never separated twice.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::stems {

struct IndexEntry {
  std::string folder;
  std::vector<std::string> stems;
  std::string ext;
};

class StemsIndex {
 public:
  // The usable entry for `key`: a folder and at least one stem, every stem a plain name.
  std::optional<IndexEntry> find(const std::string& key) const;
  // Adds or replaces the entry and writes the file whole; a failure to write is ignored (the
  // stems themselves are safe, and a later lookup finds them in their default folder).
  void put(const std::string& key, const IndexEntry& entry);

  static std::filesystem::path file();

 private:
  mutable std::mutex mutex_;
};

}  // namespace wavelorn::stems
