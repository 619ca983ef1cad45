#pragma once
// The program's own part of a release description (the object under "tallyquill") and the checks a
// finished download must pass before it is held.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tq::updates {

inline constexpr std::size_t kMaxNotesCodePoints = 4000;

struct UpdateManifestSection {
  std::optional<std::string> sha256;  // 64 lower-case hexadecimal digits
  std::optional<std::string> notes_en;
  std::optional<std::string> notes_ar;
  bool required = false;
  std::optional<std::uint64_t> size;  // the installer's size in bytes
};

// Every member optional; a member of another JSON type counts as missing.
[[nodiscard]] UpdateManifestSection read_manifest_section(const nlohmann::json& description);

enum class DownloadRefusal { NoHash, WrongSize, WrongHash };
[[nodiscard]] std::string_view refusal_name(DownloadRefusal refusal);

// Why the finished download is not accepted, or none: no valid sha256, a byte count other than the
// section's size, or a SHA-256 other than the section's.
[[nodiscard]] std::optional<DownloadRefusal> refuse_download(const UpdateManifestSection& section,
                                                             std::string_view bytes);

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string sha256_hex(std::string_view bytes);

}  // namespace tq::updates
