#pragma once
// The library's view of a music folder: every audio file below it.

#include <string>
#include <vector>

#include "bridge/command.h"
#include "core/result.h"
#include "files/file_info.h"

namespace wavelorn::files {

struct ListedFile {
  std::string path;  // the listed folder's path, then each level joined with "/"
  std::string rel;   // the path inside the listed folder, levels joined with "/"
  std::string name;
  FileFacts facts;
};

// Lists the audio files below `folder`, depth first, in the order the system lists each folder
// (a subfolder's files appear where the subfolder was met). Names beginning with "." are
// skipped, files and folders alike; links to folders are not followed. Entries and folders that
// cannot be read are left out. Fails with "Folder not found: {folder}" when `folder` is not a
// folder that can be looked up.
Result<std::vector<ListedFile>> scan_folder(const std::string& folder);

// The listing as the page receives it: a list of { path, rel, name, size, modified }.
bridge::Json listing_json(const std::vector<ListedFile>& files);

}  // namespace wavelorn::files
