#pragma once
// Writing the exported PDF where the user chose: created, or truncated if it exists, then every
// byte, then closed. A write that fails leaves no cut-off PDF behind. Blocking; run it on the
// blocking pool.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tq::print {

// The error is the system's text for what failed ("Permission denied").
[[nodiscard]] std::expected<void, std::string> write_pdf_file(const std::filesystem::path& path,
                                                              std::string_view bytes);

}  // namespace tq::print
