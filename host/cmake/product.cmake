# The update-signature public key: a build setting, Base64 of the two-line minisign public-key file.
# The default is the repository's test key; release builds pass -DTQ_UPDATER_PUBKEY=<their key>.
execute_process(COMMAND base64 -w0 ${CMAKE_CURRENT_SOURCE_DIR}/test-keys/updater.pub
  OUTPUT_VARIABLE TQ_TEST_UPDATER_PUBKEY OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(TQ_UPDATER_PUBKEY "${TQ_TEST_UPDATER_PUBKEY}" CACHE STRING "Base64 minisign public key that update signatures are verified against")
if(NOT TQ_UPDATER_PUBKEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "TQ_UPDATER_PUBKEY must be standard Base64")
endif()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/config/updater_pubkey.hpp CONTENT
"#pragma once
// Generated from the build setting TQ_UPDATER_PUBKEY.
namespace tq::config {
inline constexpr char kUpdaterPubkey[] = \"@TQ_UPDATER_PUBKEY@\";
}
" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test-keys/updater.pub)

# The update feed's base addresses: a build setting, a ';'-separated list of https addresses, none
# by default (a build without one never finds an update).
set(TQ_UPDATE_FEED_BASES "" CACHE STRING "https base addresses of the update feed, separated by ';'")
set(TQ_FEED_BASE_ENTRIES "")
set(TQ_FEED_BASE_COUNT 0)
foreach(base IN LISTS TQ_UPDATE_FEED_BASES)
  if(NOT base MATCHES "^https://[]!#-[^-~]+$")
    message(FATAL_ERROR "TQ_UPDATE_FEED_BASES: \"${base}\" is not an https address")
  endif()
  string(APPEND TQ_FEED_BASE_ENTRIES "    \"${base}\",\n")
  math(EXPR TQ_FEED_BASE_COUNT "${TQ_FEED_BASE_COUNT} + 1")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/config/update_feed_bases.hpp CONTENT
"#pragma once
// Generated from the build setting TQ_UPDATE_FEED_BASES.
#include <array>
#include <string_view>
namespace tq::config {
inline constexpr std::array<std::string_view, @TQ_FEED_BASE_COUNT@> kUpdateFeedBases{{
@TQ_FEED_BASE_ENTRIES@}};
}
" @ONLY)
