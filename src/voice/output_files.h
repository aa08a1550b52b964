#pragma once
// Where the voice tools' results go: beside the song's stems when the page names that folder,
// else a folder of the tool's own in the stems root; under a name nothing has yet.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace wavelorn::voice {

// The tools' own folders in the stems root.
inline constexpr std::string_view voice_folder = "Voice";
inline constexpr std::string_view autotune_folder = "Auto-tune";
inline constexpr std::string_view harmony_folder = "Harmonies";
inline constexpr std::string_view cleanup_folder = "Clean-up";

// `requested` when it names an existing folder whose real path lies inside the stems root's
// real path; otherwise the stems root's `default_name` folder. Made when missing; fails with
// the system's reason.
Result<std::filesystem::path> output_folder(const std::optional<std::string>& requested, std::string_view default_name);

// The first of "{head}{tail}{ext}", "{head}{tail} 2{ext}", "{head}{tail} 3{ext}"… in `folder` at
// which nothing exists, not even a link; a long head (the vocal's or model's own name) is
// shortened so that the whole name fits the system.
std::filesystem::path free_name(const std::filesystem::path& folder, std::string_view head, std::string_view tail,
                                std::string_view ext);

// "+12", "+0", "-24": a pitch as result names show it.
std::string signed_pitch(int pitch);

}  // namespace wavelorn::voice
