#pragma once
// The content type of an asset-scheme response: recognised from the body's leading bytes first,
// then from the requested path's extension.

#include <optional>
#include <string_view>

namespace tq::config {

// The type a body's leading bytes identify, if any.
[[nodiscard]] std::optional<std::string_view> sniff_content_type(std::string_view body) noexcept;

// The type for a path's extension; "application/octet-stream" when unknown or absent.
[[nodiscard]] std::string_view content_type_for_extension(std::string_view path) noexcept;

// The full rule: sniffing (skipped for ".svg" paths) and, when it finds nothing or "text/plain",
// the extension table on the requested path.
[[nodiscard]] std::string_view content_type_for(std::string_view requested_path, std::string_view body) noexcept;

}  // namespace tq::config
