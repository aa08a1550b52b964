/*
 * Keeps finished separations in one JSON object on disk, keyed by the caller's key. Nothing is
 * cached: a lookup and a store both read the whole file again. They hold the same mutex, so within
 * one object the read, change and write of a store cannot mix with another call.
 */
#include "stems/stems_index.h"

#include <fstream>
#include <iterator>

#include "app/folders.h"
#include "core/json.h"
#include "files/whole_file_writer.h"
#include "python_tools/output_names.h"

namespace wavelorn::stems {

namespace fs = std::filesystem;
using json = wavelorn::Json;

namespace {

// A missing or unreadable file, or one that is not a JSON object, counts as empty.
json read_index(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // written by an editor that marks UTF-8
  // With exceptions off, text that does not parse gives a discarded value, which is not an object,
  // so an empty or damaged file ends as {}.
  json index = json::parse(text, nullptr, false);
  return index.is_object() ? index : json::object();
}

}  // namespace

fs::path StemsIndex::file() { return app::addon_folder() / "stems-index.json"; }

std::optional<IndexEntry> StemsIndex::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const json index = read_index(file());
  const auto found = index.find(key);
  if (found == index.end() || !found->is_object()) return std::nullopt;
  const json& value = *found;
  const auto folder = value.find("folder");
  const auto stems = value.find("stems");
  if (folder == value.end() || !folder->is_string() || stems == value.end() || !stems->is_array() || stems->empty()) {
    return std::nullopt;
  }
  IndexEntry entry{folder->get<std::string>(), {}, ""};
  for (const auto& stem : *stems) {
    // One bad stem drops the whole entry, so a caller never gets a shortened list as if it were
    // complete.
    if (!stem.is_string() || !python_tools::is_plain_name(stem.get_ref<const std::string&>())) return std::nullopt;
    entry.stems.push_back(stem.get<std::string>());
  }
  // Unlike folder and stems, a missing extension does not spoil the entry: it stays "".
  if (const auto ext = value.find("ext"); ext != value.end() && ext->is_string()) entry.ext = ext->get<std::string>();
  return entry;
}

void StemsIndex::put(const std::string& key, const IndexEntry& entry) {
  std::lock_guard lock(mutex_);
  const fs::path path = file();
  json index = read_index(path);
  index[key] = json{{"folder", entry.folder}, {"stems", entry.stems}, {"ext", entry.ext}};
  // The replace handler matters: by default dump throws on text that is not valid UTF-8, which a
  // folder path may hold.
  const std::string text = index.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const auto fill = [&](int fd) { return files::write_all(fd, text.data(), text.size()); };
  (void)files::write_whole_file(path, std::nullopt, fill);
}

}  // namespace wavelorn::stems
