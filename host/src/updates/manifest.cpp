/*
 * Reads the "tallyquill" section of a release description and judges downloaded bytes against it.
 * Reading is lenient: a member that is absent or of the wrong type simply stays unset. Judging is
 * strict about the hash: a malformed one is dropped while reading, and refuse_download then
 * refuses the download with NoHash instead of skipping the comparison.
 */
#include "updates/manifest.hpp"

#include <sodium.h>

#include <array>

#include "print/unicode_text.hpp"

namespace tq::updates {
namespace {

// Lower-cased because refuse_download compares it as text with the lower-case output of
// sha256_hex. Anything but 64 hex digits gives none.
std::optional<std::string> read_sha256(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (text.size() != 64) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return text;
}

// Trimmed of Unicode white space; none when empty; at most kMaxNotesCodePoints characters.
std::optional<std::string> read_notes(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  // The JSON parser admits only valid UTF-8, so the text can be walked character by character.
  const std::string& text = value.get_ref<const std::string&>();
  std::string_view trimmed = print::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  // Counts bytes while the loop counts characters, so the cut falls between characters: after "é"
  // it stands at 2, not 1.
  std::size_t bytes = 0;
  for (std::size_t count = 0; count < kMaxNotesCodePoints && bytes < trimmed.size(); ++count) {
    const auto next = print::decode_utf8(trimmed.substr(bytes));
    if (!next) break;
    bytes += next->length;
  }
  return std::string(trimmed.substr(0, bytes));
}

}  // namespace

UpdateManifestSection read_manifest_section(const nlohmann::json& description) {
  UpdateManifestSection section;
  if (!description.is_object()) return section;
  const auto own = description.find("tallyquill");
  if (own == description.end() || !own->is_object()) return section;
  auto member = [&](const char* key) -> const nlohmann::json& {
    static const nlohmann::json missing;
    const auto it = own->find(key);
    return it == own->end() ? missing : *it;
  };
  section.sha256 = read_sha256(member("sha256"));
  section.notes_en = read_notes(member("notes_en"));
  section.notes_ar = read_notes(member("notes_ar"));
  // Only a JSON `true` counts; the string "true" or the number 1 leaves it false.
  section.required = member("required").is_boolean() && member("required").get<bool>();
  // Only a non-negative integer: the parser keeps 1000.0 and 1e3 (floating point) apart from 1000.
  if (const auto& size = member("size");
      size.is_number_integer() && (size.is_number_unsigned() || size.get<std::int64_t>() >= 0))
    section.size = size.get<std::uint64_t>();
  return section;
}

std::string_view refusal_name(DownloadRefusal refusal) {
  switch (refusal) {
    case DownloadRefusal::NoHash:
      return "NoHash";
    case DownloadRefusal::WrongSize:
      return "WrongSize";
    case DownloadRefusal::WrongHash:
      return "WrongHash";
  }
  // Reached only by a value outside the enumeration.
  return "NoHash";
}

// The size goes first because it costs nothing, while the hash reads the whole installer. A
// section without a size skips that test only.
std::optional<DownloadRefusal> refuse_download(const UpdateManifestSection& section, std::string_view bytes) {
  if (!section.sha256) return DownloadRefusal::NoHash;
  if (section.size && *section.size != bytes.size()) return DownloadRefusal::WrongSize;
  if (sha256_hex(bytes) != *section.sha256) return DownloadRefusal::WrongHash;
  return std::nullopt;
}

std::string sha256_hex(std::string_view bytes) {
  // Once per process; picks the fastest implementation (hashing works without it as well).
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // One more than the 64 digits of a 32-byte digest, for the terminating zero sodium_bin2hex
  // writes; the returned string leaves it out.
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), digest.size() * 2);
}

}  // namespace tq::updates
