#pragma once
// Writing the exported PDF where the user chose. The bytes go to a new file beside the target, which
// is flushed to the disk and then renamed over the target: a failure at any step (a full disk, a file
// size limit, an error only close() reports) leaves the user's earlier file as it was, and no
// cut-off PDF under the chosen name. Blocking; run it on the blocking pool.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tq::print {

// The error is the system's text for what failed ("Permission denied (os error 13)").
[[nodiscard]] std::expected<void, std::string> write_pdf_file(const std::filesystem::path& path,
                                                              std::string_view bytes);

}  // namespace tq::print
