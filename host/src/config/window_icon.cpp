#include "config/window_icon.hpp"

namespace tq::config {
namespace {

// The mark: a rounded ink-blue tile with a white "T" standing on a cheque's signature line.
// Drawn at compile time so the icon needs no file and no decoder.
constexpr bool inside_rounded_tile(int x, int y) {
  constexpr int kRadius = 7;
  const int cx = x < kRadius ? kRadius : (x > 31 - kRadius ? 31 - kRadius : x);
  const int cy = y < kRadius ? kRadius : (y > 31 - kRadius ? 31 - kRadius : y);
  const int dx = x - cx;
  const int dy = y - cy;
  return dx * dx + dy * dy <= kRadius * kRadius;
}

constexpr bool on_glyph(int x, int y) {
  const bool bar = y >= 7 && y <= 10 && x >= 8 && x <= 23;
  const bool stem = x >= 14 && x <= 17 && y >= 7 && y <= 21;
  const bool line = y >= 24 && y <= 25 && x >= 7 && x <= 24;
  return bar || stem || line;
}

constexpr WindowIconPixels draw() {
  WindowIconPixels pixels{};
  for (int y = 0; y < kWindowIconSize; ++y) {
    for (int x = 0; x < kWindowIconSize; ++x) {
      const auto at = static_cast<std::size_t>((y * kWindowIconSize + x) * 4);
      if (!inside_rounded_tile(x, y)) continue;  // transparent corners
      const bool glyph = on_glyph(x, y);
      pixels[at + 0] = glyph ? 0xFF : 0x1E;
      pixels[at + 1] = glyph ? 0xFF : 0x3A;
      pixels[at + 2] = glyph ? 0xFF : 0x5F;
      pixels[at + 3] = 0xFF;
    }
  }
  return pixels;
}

constexpr WindowIconPixels kPixels = draw();

}  // namespace

const WindowIconPixels& window_icon() { return kPixels; }

}  // namespace tq::config
