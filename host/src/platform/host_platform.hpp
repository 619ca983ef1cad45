#pragma once
// The name the page is told for the system the program runs on: it prints natively when the host
// says so, instead of guessing from the web view's user agent. "windows" in a Windows build.

#include <string_view>

namespace tq::platform {

inline constexpr std::string_view kHostPlatform = "linux";

}  // namespace tq::platform
