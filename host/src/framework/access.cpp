/*
 * Admits a call only when window label and origin both match exactly, answering a
 * default-constructed Grant.
 */
#include "framework/access.hpp"

#include "framework/origins.hpp"

namespace tq::framework {

std::expected<Grant, std::string> default_access_check(const CommandCall& call) {
  if (call.window_label != kMainWindowLabel || call.origin != kAssetOrigin)
    return std::unexpected(command_not_allowed(call.name));
  return Grant{};
}

}  // namespace tq::framework
