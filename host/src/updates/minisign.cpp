/*
 * Reads a minisign public key and checks a minisign signature file against it, using libsodium.
 * Both inputs are Base64 twice over: an outer layer around the whole text and an inner one around
 * each binary line, so decode_base64 runs at both levels with lines_of in between. verify_minisign
 * goes from the shape of the file to the key id, then the signature over the hash, then the global
 * signature. It looks for a version in the trusted comment only after that comment's own signature
 * has matched.
 */
#include "updates/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace tq::updates {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kKeyIdBytes = 8;

std::optional<std::string> decode_base64(std::string_view text) {
  // Standard Base64, padded; nothing else admitted.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  // The buffer holds every whole group of four characters plus one spare group: 56 characters get
  // 45 bytes for at most 42 decoded ones.
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character outside the alphabet and can
  // still report success, so comparing it with the end of the text is what refuses a trailing line
  // break.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The lines of a key or signature file; a line break may be "\n" or "\r\n", the last may be missing.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The lines are views into `text`, so the caller keeps the decoded string alive while using
  // them. Empty text gives no lines, and a final line break adds no empty line: "a\r\nb\n" gives
  // "a" and "b".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto at = text.find('\n');
    std::string_view line = text.substr(0, at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The version named by the trusted comment, if any; an error when two fields disagree.
std::expected<std::optional<std::string_view>, std::string> signed_version(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string_view> found;
  while (true) {
    const auto tab = comment.find('\t');
    const std::string_view field = comment.substr(0, tab);
    if (field.starts_with(kField)) {
      const auto value = field.substr(kField.size());
      if (found && *found != value) return std::unexpected(std::string("the signature names two versions"));
      found = value;
    }
    // This test must come before the removal: npos + 1 wraps to 0, which would remove nothing and
    // loop forever.
    if (tab == std::string_view::npos) return found;
    comment.remove_prefix(tab + 1);
  }
}

}  // namespace

std::expected<MinisignKey, std::string> read_minisign_key(std::string_view base64_key_text) {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure and repeated calls are fine.
  if (sodium_init() < 0) return std::unexpected(std::string("the signature library could not start"));
  const auto text = decode_base64(base64_key_text);
  if (!text) return std::unexpected(std::string("the update key is not Base64"));
  const auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:"))
    return std::unexpected(std::string("the update key is not a minisign public key"));
  const auto line = decode_base64(lines[1]);
  // 2 + 8 + 32 = 42 bytes; the exact size is what keeps both copies below within the decoded line.
  if (!line || line->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || !line->starts_with("Ed"))
    return std::unexpected(std::string("the update key is not a minisign Ed25519 public key"));
  MinisignKey key;
  std::copy_n(line->begin() + 2, kKeyIdBytes, key.key_id.begin());
  std::copy_n(line->begin() + 2 + kKeyIdBytes, key.key.size(), key.key.begin());
  return key;
}

std::expected<void, std::string> verify_minisign(const MinisignKey& key, std::string_view signature,
                                                 std::string_view data, std::optional<std::string_view> version) {
  if (sodium_init() < 0) return std::unexpected(std::string("the signature library could not start"));
  const auto file = decode_base64(signature);
  if (!file) return std::unexpected(std::string("the signature is not Base64"));
  const auto lines = lines_of(*file);
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrustedPrefix))
    return std::unexpected(std::string("the signature is not a minisign signature"));
  const auto signature_line = decode_base64(lines[1]);
  const auto global = decode_base64(lines[3]);
  if (!signature_line || signature_line->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES)
    return std::unexpected(std::string("the signature could not be decoded"));
  // The tag differs from the key's "Ed" only in case. A signature tagged "Ed" covers the raw bytes
  // rather than their hash, and is refused.
  if (!signature_line->starts_with("ED"))
    return std::unexpected(std::string("the signature does not sign a BLAKE2b hash"));
  if (!std::equal(key.key_id.begin(), key.key_id.end(), bytes_of(*signature_line) + 2))
    return std::unexpected(std::string("the signature was made with another key"));

  const std::string_view raw_signature = std::string_view(*signature_line).substr(2 + kKeyIdBytes);
  // The full 64 bytes are needed: BLAKE2b mixes the output length into its result, so a shorter
  // hash is not a prefix of this one.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), bytes_of(data), data.size(), nullptr, 0);
  if (crypto_sign_verify_detached(bytes_of(raw_signature), hash.data(), hash.size(), key.key.data()) != 0)
    return std::unexpected(std::string("the signature does not match the download"));

  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  // The global signature covers the 64 raw signature bytes followed by the comment text, without
  // its "trusted comment: " prefix or line break.
  std::string signed_text(raw_signature);
  signed_text += comment;
  if (crypto_sign_verify_detached(bytes_of(*global), bytes_of(signed_text), signed_text.size(), key.key.data()) != 0)
    return std::unexpected(std::string("the trusted comment's signature does not match"));

  if (!version) return {};
  const auto named = signed_version(comment);
  if (!named) return std::unexpected(named.error());
  if (!*named) return std::unexpected(std::string("the signature names no version"));
  // The texts are compared exactly, so "v1.2.0" does not satisfy "1.2.0".
  if (**named != *version)
    return std::unexpected("the signature names version " + std::string(**named) + ", not " + std::string(*version));
  return {};
}

}  // namespace tq::updates
