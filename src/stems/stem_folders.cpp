/*
 * Builds the folder and file paths for stems and checks what is on disk. Nothing here creates a
 * folder, so a path from free_stem_folder is not reserved: two callers choosing at the same time
 * could get the same one.
 */
#include "stems/stem_folders.h"

#include "core/name_length.h"
#include "python_tools/output_names.h"

namespace wavelorn::stems {

namespace fs = std::filesystem;

namespace {

std::string label_part(std::string_view folder_label) { return " (" + std::string(folder_label) + ")"; }

}  // namespace

std::string stem_folder_name(std::string_view song_name, std::string_view folder_label) {
  return fit_name(python_tools::clean_name(song_name), label_part(folder_label));
}

fs::path free_stem_folder(const fs::path& root, std::string_view song_name, std::string_view folder_label) {
  const std::string name = python_tools::clean_name(song_name);
  fs::path candidate = root / fit_name(name, label_part(folder_label));
  for (int n = 2;; ++n) {
    std::error_code ec;
    // Links are not followed: a link, even a dangling one, counts as taken and the next number is
    // tried.
    const auto status = fs::symlink_status(candidate, ec);
    if (!fs::exists(status)) return candidate;
    if (fs::is_directory(status) && fs::is_empty(candidate, ec) && !ec) return candidate;
    // The number belongs to the suffix given to fit_name, so a long song name also makes room for
    // it.
    candidate = root / fit_name(name, label_part(folder_label) + " " + std::to_string(n));
  }
}

fs::path stem_file(const fs::path& folder, std::string_view stem, std::string_view ext) {
  return folder / (std::string(stem) + "." + std::string(ext));
}

bool has_stem_files(const fs::path& folder, const std::vector<std::string>& stems, std::string_view ext) {
  // One missing file rejects the folder; an empty list passes.
  for (const auto& stem : stems) {
    std::error_code ec;
    if (!fs::is_regular_file(stem_file(folder, stem, ext), ec)) return false;
  }
  return true;
}

}  // namespace wavelorn::stems
