#pragma once
// The window's colour before the page paints. The page leaves its theme preference in the data
// folder ("window-theme": "light", "dark" or "system"); the window and its web view start in the
// page's background colour for it, so a dark start never flashes the light page or white.

#include <filesystem>
#include <string_view>

#include "framework/app.hpp"

namespace tq::lib {

inline constexpr std::string_view kWindowThemeFile = "window-theme";

// The theme the text names; anything else (a missing or foreign file) is "system".
[[nodiscard]] framework::WindowTheme parse_window_theme(std::string_view text);

// Reads `<data_folder>/window-theme`; at most a few bytes are read, and any failure is "system".
[[nodiscard]] framework::WindowTheme read_window_theme(const std::filesystem::path& data_folder);

// The window background for a theme: the page's own background colours (its light and dark
// "--pw-bg"), the choice between them left to the system for "system".
[[nodiscard]] framework::WindowBackground window_background(framework::WindowTheme theme);

}  // namespace tq::lib
