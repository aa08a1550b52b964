#pragma once
// Application constants, fixed at build time.

#include <string_view>

namespace wavelorn::app {

inline constexpr std::string_view product_name = "Wavelorn";
inline constexpr std::string_view version = "1.0.0";
// Names the web view's data folder; changing it loses every user's settings store.
inline constexpr std::string_view identifier = "com.tolvanne.kalvoren";
inline constexpr std::string_view main_window_label = "main";

inline constexpr int restored_width = 1440;
inline constexpr int restored_height = 900;
inline constexpr int min_width = 1000;
inline constexpr int min_height = 640;

inline constexpr std::string_view project_extension = "kalvoren";

}  // namespace wavelorn::app
