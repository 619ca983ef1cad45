#pragma once
// The two schemes the page talks to. Web storage is keyed by origin: never change these once data exists.

#include <string_view>

namespace tq::framework {

inline constexpr std::string_view kAssetScheme = "tallyquill";
inline constexpr std::string_view kAssetOrigin = "tallyquill://localhost";
inline constexpr std::string_view kCommandScheme = "ipc";
inline constexpr std::string_view kCommandOrigin = "ipc://localhost";
inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace tq::framework
