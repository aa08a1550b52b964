#pragma once
// Where a new recording or bounce goes: a free WAV file name under the stems root.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace wavelorn::files {

// The name as a file name: letters, digits and marks of any script are kept, and so are
// space - _ ( ) . , & and '; every other character becomes "_". Spaces at either end are removed.
std::string clean_media_name(std::string_view name);

// A path for a new WAV file in the stems root's "Recordings" folder (kind "Recordings") or
// "Bounces" folder (any other kind), made with its missing folders. The file is
// "{cleaned name}.wav", else "{cleaned name} ({n}).wav" for the first free n from 2; a name that
// cleans to nothing becomes "Recording" or "Bounce". The answered name is reserved at once as an
// empty file, so that two calls never answer the same path. Fails with the system's reason.
Result<std::string> media_path(const std::filesystem::path& stems_root, std::string_view kind, std::string_view name);

// Gives back a name that media_path reserved when its file could not be written: the file goes
// when it is still empty and lies directly in the "Recordings" or "Bounces" folder, so that a
// failed save leaves nothing that looks like a broken song. Any other path is left alone.
void release_media_path(const std::filesystem::path& stems_root, const std::filesystem::path& path);

}  // namespace wavelorn::files
