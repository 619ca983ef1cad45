#pragma once
// Which installer kind this copy of the program was packaged for, and so how updates are installed.
// The executable carries a fixed-length marker, "tallyquill-bundle-type:" followed by a 16-byte
// value field (the kind's name, padded with NUL bytes). Builds carry "none"; the packaging helper
// scripts/mark-bundle-type rewrites the field in place for "deb", "rpm", "appimage", "msi" or "nsis".
// Only an NSIS installer can install an update in place.

#include <cstddef>
#include <string_view>

#include "updates/update_status.hpp"

namespace tq::updates {

inline constexpr std::size_t kBundleTypeFieldBytes = 16;

// The value field as this executable carries it, read at run time (never folded at compile time).
[[nodiscard]] std::string_view bundle_type_field();

// "auto" when the field names "nsis" (up to its first NUL), "manual" for anything else.
[[nodiscard]] InstallMode install_mode_for_bundle(std::string_view field);

// The install mode of this executable.
[[nodiscard]] InstallMode program_install_mode();

}  // namespace tq::updates
