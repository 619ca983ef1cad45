#pragma once
// The main window's icon: the product mark, 32 x 32 pixels, raw 8-bit RGBA (4,096 bytes), compiled in.

#include <array>
#include <cstdint>

namespace tq::config {

inline constexpr int kWindowIconSize = 32;
using WindowIconPixels = std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4>;

[[nodiscard]] const WindowIconPixels& window_icon();

}  // namespace tq::config
