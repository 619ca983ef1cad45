#pragma once
// Path normalisation for the file scope, kept free of std::expected so the fuzz build (clang with
// libstdc++) can compile it alone.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tq::config {

// An absolute path with "." and ".." resolved and every symbolic link along the part that exists
// replaced by its target; components past the first missing one are kept as written. None (with the
// reason in `error`) for a relative path, an embedded NUL, a link that leads nowhere (a dangling or
// looping link would let a write land outside the path that was judged) and lookup errors other than
// "missing".
[[nodiscard]] std::optional<std::filesystem::path> resolve_path(std::string_view path, std::string& error);

// True when `path` equals `folder` or lies below it (whole components: "/a/bc" is not below "/a/b").
[[nodiscard]] bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tq::config
