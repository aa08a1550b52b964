#pragma once
// Where a song's stems go inside the stems root: "{cleaned name} ({folder label})", and when
// that folder already holds something, the same name followed by " 2", " 3" and so on. A long
// song name is shortened so that the whole folder name fits the system.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wavelorn::stems {

// "My Song (4 stems)".
std::string stem_folder_name(std::string_view song_name, std::string_view folder_label);

// The first of the folder name, then "{folder name} 2", "{folder name} 3"… in `root` that does not
// exist or is an empty folder.
std::filesystem::path free_stem_folder(const std::filesystem::path& root, std::string_view song_name,
                                       std::string_view folder_label);

// folder/{stem}.{ext}
std::filesystem::path stem_file(const std::filesystem::path& folder, std::string_view stem, std::string_view ext);

// Every stem has its file in the folder.
bool has_stem_files(const std::filesystem::path& folder, const std::vector<std::string>& stems, std::string_view ext);

}  // namespace wavelorn::stems
