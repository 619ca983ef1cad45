// The window's colour before the page paints: the theme the page left in the data folder.

#include <array>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "lib/window_theme.hpp"
#include "support/temp_folder.hpp"

namespace tq::lib {
namespace {

using framework::WindowTheme;

TEST(WindowTheme, ReadsTheOneWordThePageWrites) {
  const std::pair<std::string, WindowTheme> cases[] = {
      {"dark\n", WindowTheme::dark},   {"light", WindowTheme::light},  {"  dark \r\n", WindowTheme::dark},
      {"system\n", WindowTheme::system}, {"", WindowTheme::system},    {"Dark", WindowTheme::system},
      {"dark light", WindowTheme::system}, {"{\"theme\":\"dark\"}", WindowTheme::system},
  };
  for (const auto& [text, theme] : cases) EXPECT_EQ(parse_window_theme(text), theme) << text;
}

TEST(WindowTheme, AMissingOrOversizedFileIsTheSystemsChoice) {
  testing::TempFolder folder;
  EXPECT_EQ(read_window_theme(folder.path()), WindowTheme::system);
  std::ofstream(folder.path() / kWindowThemeFile) << "dark\n";
  EXPECT_EQ(read_window_theme(folder.path()), WindowTheme::dark);
  // Only the first bytes are read: a large file is not a word the page wrote.
  std::ofstream(folder.path() / kWindowThemeFile) << "dark" << std::string(4096, ' ') << "x";
  EXPECT_EQ(read_window_theme(folder.path()), WindowTheme::system);
}

TEST(WindowTheme, TheBackgroundIsThePagesOwn) {
  const auto background = window_background(WindowTheme::dark);
  EXPECT_EQ(background.theme, WindowTheme::dark);
  EXPECT_EQ((std::array{background.dark.red, background.dark.green, background.dark.blue}), (std::array<std::uint8_t, 3>{12, 16, 24}));
  EXPECT_EQ((std::array{background.light.red, background.light.green, background.light.blue}),
            (std::array<std::uint8_t, 3>{238, 241, 234}));
}

}  // namespace
}  // namespace tq::lib
