#pragma once
// The per-user registry, as far as the program reads it: one string value of a key under the
// current user. Only the Windows build reads it (for the installer's language); Linux has no
// registry and the user's locale stands in (locale_language.hpp). Tests drive the reading through
// the fake.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq::platform {

// A successful read of a string value: the buffer as the system filled it (UTF-16LE code units,
// zero-padded to the requested size) and the byte count it reported.
struct RegistryRead {
  std::vector<std::uint8_t> buffer;
  std::size_t byte_count = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Reads the string value `value_name` of `key_path` under the current user into a zeroed buffer
  // of `buffer_bytes` bytes. None when the key or value is missing, the value is not a string, or
  // it does not fit the buffer with its terminating NUL.
  [[nodiscard]] virtual std::optional<RegistryRead> read_string(std::string_view key_path,
                                                                std::string_view value_name,
                                                                std::size_t buffer_bytes) const = 0;
};

// Values given as raw bytes, read the way the system reads a string value: the stored bytes get a
// terminating NUL if they lack one, and a value that does not fit the buffer fails.
class FakeRegistry final : public Registry {
 public:
  struct Value {
    bool is_string = true;
    std::vector<std::uint8_t> bytes;  // UTF-16LE as stored, with or without a terminating NUL
  };

  void set(std::string key_path, std::string value_name, Value value) {
    values_[{std::move(key_path), std::move(value_name)}] = std::move(value);
  }

  [[nodiscard]] std::optional<RegistryRead> read_string(std::string_view key_path, std::string_view value_name,
                                                        std::size_t buffer_bytes) const override;

 private:
  std::map<std::pair<std::string, std::string>, Value, std::less<>> values_;
};

// UTF-16LE bytes of an ASCII/BMP text, for building fake values.
std::vector<std::uint8_t> utf16le(std::u16string_view text);

}  // namespace tq::platform
