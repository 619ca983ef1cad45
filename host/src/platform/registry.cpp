/*
 * Answers registry string reads from an in-memory map, and encodes text into the little-endian
 * bytes that map stores.
 */
#include "platform/registry.hpp"

namespace tq::platform {

std::optional<RegistryRead> FakeRegistry::read_string(std::string_view key_path, std::string_view value_name,
                                                      std::size_t buffer_bytes) const {
  auto it = values_.find(std::pair{std::string(key_path), std::string(value_name)});
  if (it == values_.end() || !it->second.is_string) return std::nullopt;
  auto bytes = it->second.bytes;
  // An odd byte is padded first, so the last two bytes form one whole code unit when the
  // terminator is looked for. Stored 41 00 42 becomes 41 00 42 00, then gains 00 00: 6 bytes,
  // which fit a buffer of 6 but not one of 5.
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  const bool terminated = bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0;
  if (!terminated) bytes.insert(bytes.end(), {0, 0});
  if (bytes.size() > buffer_bytes) return std::nullopt;
  RegistryRead read{std::vector<std::uint8_t>(buffer_bytes, 0), bytes.size()};
  std::copy(bytes.begin(), bytes.end(), read.buffer.begin());
  return read;
}

std::vector<std::uint8_t> utf16le(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

}  // namespace tq::platform
