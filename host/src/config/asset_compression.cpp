/*
 * Packs bytes into a Brotli stream in one call and unpacks a stream piece by piece into a growing
 * buffer. The two directions report failure differently: compression throws, decompression returns
 * no value. Neither keeps anything between calls, so they may run on several threads at once.
 */
#include "config/asset_compression.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tq::config {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

// Only tunes the encoder to the kind of content; a stream decodes the same way whichever mode made
// it.
BrotliEncoderMode mode_for(CompressionHint hint) {
  switch (hint) {
    case CompressionHint::text:
      return BROTLI_MODE_TEXT;
    case CompressionHint::font:
      return BROTLI_MODE_FONT;
    case CompressionHint::generic:
      break;
  }
  return BROTLI_MODE_GENERIC;
}

}  // namespace

std::string brotli_compress(std::string_view bytes, CompressionHint hint) {
  std::string out;
  out.resize(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);  // the bound is 0 only for huge inputs
  std::size_t written = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, mode_for(hint), bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &written,
                            reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE)
    throw std::runtime_error("Brotli compression failed");
  // The encoder has replaced the buffer's size in `written` with the stream's real length, so the
  // unused tail is cut off here.
  out.resize(written);
  return out;
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t size_hint) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string out;
  // The extra byte keeps the buffer from being empty when both sizes are 0. With a hint of 1000
  // and 300 compressed bytes the first buffer has 1001 bytes; if that is short, the next ones have
  // 2002 and 4004.
  std::size_t capacity = std::max(size_hint, compressed.size()) + 1;
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  auto result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // Each pass continues behind the bytes already written and returns the new total as the
    // string's length. The decoder and the input position carry over between passes, so nothing is
    // decoded twice.
    out.resize_and_overwrite(capacity, [&](char* buffer, std::size_t length) {
      const std::size_t written = out.size();
      std::size_t available_out = length - written;
      auto* next_out = reinterpret_cast<std::uint8_t*>(buffer) + written;
      result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
      return length - available_out;
    });
    capacity *= 2;
  }
  // The loop also ends when the decoder wants more input, meaning the stream was cut short, or
  // reports an error. Input left over after success means other bytes follow the stream.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

}  // namespace tq::config
