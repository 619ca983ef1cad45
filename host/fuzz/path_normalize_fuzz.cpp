// Fuzz target for the file scope's path normaliser. A sandbox with links that point inside, outside,
// nowhere and in circles is built once; each input is a path below the sandbox's scope folder (or, when
// it starts with "/", an absolute path as is). Checked for every answer:
//   - it is absolute and has no ".", ".." or empty components;
//   - normalising it again gives the same path;
//   - no component of its existing part is a link (so what was judged is what is touched);
//   - when it lies in the scope folder, the real location of its existing part does too.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/file_scope_paths.hpp"

namespace {

namespace fs = std::filesystem;

struct Sandbox {
  fs::path root;
  fs::path scope;

  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "tq-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = fs::canonical(pattern);
    scope = root / "scope";
    fs::create_directories(scope / "a" / "b");
    fs::create_directories(root / "outside" / "deep");
    fs::create_symlink(root / "outside", scope / "out");
    fs::create_symlink("a", scope / "in");
    fs::create_symlink("../outside/deep", scope / "a" / "rel-out");
    fs::create_symlink(root / "outside" / "missing", scope / "dangling");
    fs::create_symlink("loop2", scope / "loop1");
    fs::create_symlink("loop1", scope / "loop2");
    fs::create_symlink("..", scope / "a" / "up");
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Sandbox& sandbox() {
  static Sandbox box;
  return box;
}

bool is_link(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists_entry(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& box = sandbox();
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.empty() || input.front() != '/') input = box.scope.string() + "/" + input;

  std::string error;
  auto result = tq::config::resolve_path(input, error);
  if (!result) return 0;

  const std::string text = result->string();
  if (text.empty() || text.front() != '/') std::abort();
  if (text != "/" && text.back() == '/') std::abort();
  if (text.find("//") != std::string::npos) std::abort();
  for (const auto& part : *result)
    if (part == "." || part == "..") std::abort();

  std::string again_error;
  auto again = tq::config::resolve_path(text, again_error);
  if (!again || *again != *result) std::abort();

  fs::path prefix = "/";
  fs::path existing = "/";
  for (const auto& part : result->relative_path()) {
    prefix /= part;
    if (!exists_entry(prefix)) break;
    if (is_link(prefix)) std::abort();
    existing = prefix;
  }
  if (tq::config::is_within(*result, box.scope)) {
    std::error_code ec;
    const auto real = fs::canonical(existing, ec);
    if (!ec && !tq::config::is_within(real, box.scope) && !tq::config::is_within(box.scope, real)) std::abort();
  }
  return 0;
}
