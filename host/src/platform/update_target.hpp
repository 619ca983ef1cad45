#pragma once
// The update feed's name for this platform: which installer a release description offers us.

#include <string_view>

namespace tq::platform {

inline constexpr std::string_view kUpdateTarget = "linux-x86_64";

}  // namespace tq::platform
