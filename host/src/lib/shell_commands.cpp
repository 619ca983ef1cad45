/*
 * Carries the page's log lines to standard error and works out a language from the registry. For
 * the language, a value's raw bytes become UTF-16 units, then code points, then trimmed text,
 * which is narrowed to ASCII and parsed as a decimal language id. Blank text or a malformed number
 * ends in no language, not in an error.
 */
#include "lib/shell_commands.hpp"

#include <cstdio>
#include <vector>

#include "framework/args.hpp"

namespace tq::lib {
namespace {

constexpr std::size_t kLanguageBufferBytes = 128;
constexpr char32_t kReplacement = 0xFFFD;

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// UTF-16 code units to code points; an unpaired surrogate becomes U+FFFD.
std::u32string decode_utf16(const std::vector<char16_t>& units) {
  std::u32string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.push_back(kReplacement);
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

std::u32string trim(std::u32string text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_unicode_space(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && is_unicode_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The value as the installer stored it: the reported units, trailing NULs dropped, trimmed.
std::u32string language_text(const platform::RegistryRead& read) {
  // At most 64 units, the whole 128-byte buffer, are taken however long the value says it is. An
  // odd last byte is dropped: 11 bytes give 5 units.
  const std::size_t count = read.byte_count > 127 ? 64 : read.byte_count / 2;
  std::vector<char16_t> units;
  for (std::size_t i = 0; i < count && 2 * i + 1 < read.buffer.size(); ++i)
    units.push_back(static_cast<char16_t>(read.buffer[2 * i] | (read.buffer[2 * i + 1] << 8)));
  auto text = decode_utf16(units);
  while (!text.empty() && text.back() == 0) text.pop_back();
  return trim(std::move(text));
}

}  // namespace

void write_to_stderr(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

std::expected<void, std::string> frontend_log(const framework::CommandCall& call, const ErrorWriter& write) {
  auto level = framework::string_arg(call, "level");
  if (!level) return std::unexpected(level.error());
  auto message = framework::string_arg(call, "message");
  if (!message) return std::unexpected(message.error());
  write("[frontend:" + *level + "] " + *message + "\n");
  return {};
}

std::optional<std::uint32_t> parse_langid(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the next multiplication cannot overflow 64 bits: 4294967295
    // passes, 4294967296 does not.
    if (value > 0xFFFF'FFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::string> installer_language(const platform::Registry& registry) {
  std::u32string value;
  for (const auto key : kInstallerKeys) {
    auto read = registry.read_string(key, kInstallerLanguageValue, kLanguageBufferBytes);
    if (!read) continue;
    value = language_text(*read);
    // The first text that is not blank settles the search, even if it later fails to parse; the
    // second key is not tried then.
    if (!value.empty()) break;
  }
  value = trim(std::move(value));
  if (value.empty()) return std::nullopt;
  // Only ASCII digits and "+" can make a number; anything else fails the parse below.
  std::string narrow;
  // A plain cast would cut U+0131 down to 0x31, the digit "1"; "?" makes the parse refuse it.
  for (char32_t c : value) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  const auto langid = parse_langid(narrow);
  if (!langid) return std::nullopt;
  // The low ten bits are the primary language, whatever the region: 1025 (0x401) and 2049 (0x801)
  // both give 1, Arabic, while 1033 (0x409) gives 9.
  return (*langid & 0x3FF) == 1 ? "ar" : "en";
}

}  // namespace tq::lib
