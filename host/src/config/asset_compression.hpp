#pragma once
// Brotli (RFC 7932) for the embedded assets: maximum quality when the build packs them, and the
// per-request decompression when they are served.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tq::config {

enum class CompressionHint { generic, text, font };

// Quality 11 with the largest window. Throws std::runtime_error if the encoder fails.
[[nodiscard]] std::string brotli_compress(std::string_view bytes, CompressionHint hint = CompressionHint::generic);

// One whole Brotli stream; none when the stream is damaged, cut short or followed by other bytes.
// `size_hint` sizes the first buffer (the recorded uncompressed size); the buffer grows if it is short.
[[nodiscard]] std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed,
                                                           std::size_t size_hint);

}  // namespace tq::config
