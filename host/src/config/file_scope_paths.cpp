/*
 * Resolves an absolute path one component at a time, keeping the part built so far free of links,
 * and compares paths by whole components. With "/a/link" pointing to the folder "/b/c",
 * "/a/link/../x" becomes "/b/x", not "/a/x".
 */
#include "config/file_scope_paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace tq::config {
namespace {

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

std::nullopt_t fail(std::string& error, std::string why) {
  error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> resolve_path(std::string_view path, std::string& error) {
  if (path.empty() || path.front() != '/') return fail(error, "not an absolute path");
  if (path.find('\0') != std::string_view::npos) return fail(error, "the path holds a NUL character");

  std::filesystem::path resolved = "/";
  std::size_t pos = 0;
  while (pos < path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    // At the root this changes nothing, since the parent of "/" is "/".
    if (part == "..") {
      // `resolved` holds no links, so its lexical parent is its real parent.
      resolved = resolved.parent_path();
      continue;
    }
    std::filesystem::path candidate = resolved / std::string(part);
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        // realpath follows the whole chain of links, which keeps `resolved` link-free for a later
        // "..". It allocates the result, so free must release it.
        std::unique_ptr<char, FreeDeleter> real(::realpath(candidate.c_str(), nullptr));
        if (!real) return fail(error, "the link " + candidate.string() + " cannot be followed");
        candidate = real.get();
      }
    } else if (errno != ENOENT && errno != ENOTDIR) {
      return fail(error, candidate.string() + ": " + std::strerror(errno));
    }
    resolved = std::move(candidate);
  }
  return resolved;
}

bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  auto p = path.begin();
  for (const auto& part : folder) {
    // "/a/b/" iterates as "/", "a", "b" and an empty part, which would otherwise fail to match
    // "/a/b/c".
    if (part.empty()) break;  // a trailing separator ends the folder
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

}  // namespace tq::config
