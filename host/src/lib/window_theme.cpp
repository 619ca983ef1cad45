#include "lib/window_theme.hpp"

#include <array>
#include <fstream>

namespace tq::lib {
namespace {

constexpr std::size_t kMostBytes = 32;

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

framework::WindowTheme parse_window_theme(std::string_view text) {
  const auto word = trimmed(text);
  if (word == "dark") return framework::WindowTheme::dark;
  if (word == "light") return framework::WindowTheme::light;
  return framework::WindowTheme::system;
}

framework::WindowTheme read_window_theme(const std::filesystem::path& data_folder) {
  std::ifstream file(data_folder / kWindowThemeFile, std::ios::binary);
  if (!file) return framework::WindowTheme::system;
  // One byte more than a word the page writes can hold: a longer file is not the page's.
  std::array<char, kMostBytes + 1> bytes{};
  file.read(bytes.data(), bytes.size());
  const auto count = static_cast<std::size_t>(file.gcount());
  if (count > kMostBytes) return framework::WindowTheme::system;
  return parse_window_theme(std::string_view(bytes.data(), count));
}

framework::WindowBackground window_background(framework::WindowTheme theme) {
  // Kept equal to the page's "--pw-bg" of each theme (web/src/styles.css).
  return framework::WindowBackground{.theme = theme, .light = {238, 241, 234}, .dark = {12, 16, 24}};
}

}  // namespace tq::lib
