#include "updates/bundle_type.hpp"

#include <array>

namespace tq::updates {
namespace {

constexpr std::size_t kPrefixBytes = sizeof("tallyquill-bundle-type:") - 1;

// volatile, so the packaged value is read from the file and not the one the compiler saw; `used`,
// so the linker keeps it for the packaging helper to find. The literal appears nowhere else.
[[gnu::used]] volatile const char kBundleMarker[] = "tallyquill-bundle-type:none\0\0\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof(kBundleMarker) == kPrefixBytes + kBundleTypeFieldBytes + 1);

}  // namespace

std::string_view bundle_type_field() {
  static const std::array<char, kBundleTypeFieldBytes> field = [] {
    std::array<char, kBundleTypeFieldBytes> copy{};
    for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = kBundleMarker[kPrefixBytes + i];
    return copy;
  }();
  return {field.data(), field.size()};
}

InstallMode install_mode_for_bundle(std::string_view field) {
  const std::string_view name = field.substr(0, field.find('\0'));
  return name == "nsis" ? InstallMode::automatic : InstallMode::manual;
}

InstallMode program_install_mode() { return install_mode_for_bundle(bundle_type_field()); }

}  // namespace tq::updates
