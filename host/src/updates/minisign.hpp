#pragma once
// Release signatures in the minisign scheme, checked with libsodium. The public key setting is
// Base64 of the two-line key text ("untrusted comment: ...", then Base64 of "Ed" + 8-byte key id +
// 32-byte Ed25519 key). A signature is Base64 of the signature file: an untrusted comment, Base64 of
// "ED" + key id + the signature over the BLAKE2b-512 hash of the bytes, "trusted comment: <text>",
// and Base64 of the global signature over the signature and the trusted comment.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tq::updates {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The key of a public-key setting, or why it cannot be read.
[[nodiscard]] std::expected<MinisignKey, std::string> read_minisign_key(std::string_view base64_key_text);

// Checks `signature` (Base64 of the signature file) over `data` with `key`. With `version`, the
// trusted comment's tab-separated field "version:<v>" must be present and name exactly that version.
[[nodiscard]] std::expected<void, std::string> verify_minisign(const MinisignKey& key, std::string_view signature,
                                                               std::string_view data,
                                                               std::optional<std::string_view> version);

}  // namespace tq::updates
