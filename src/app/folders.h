#pragma once
// The folders the program keeps for itself under the user's folders. The names are shared with
// saved projects and earlier installations, so they never change.

#include <filesystem>

#include "platform/known_folders.h"

namespace wavelorn::app {

// Stem folders, and the subfolders "Recordings" and "Bounces".
inline std::filesystem::path stems_root() { return platform::music_folder() / "Kalvoren Stems"; }
// Voice models.
inline std::filesystem::path voices_folder() { return platform::music_folder() / "Kalvoren Voices"; }
// The AI add-ons: their Python environments, models and the stems cache index.
inline std::filesystem::path addon_folder() { return platform::local_app_data_folder() / "Kalvoren"; }

}  // namespace wavelorn::app
