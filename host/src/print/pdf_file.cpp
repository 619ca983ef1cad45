#include "print/pdf_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/file_descriptor.hpp"

namespace tq::print {
namespace {

using platform::FileDescriptor;
using platform::system_text;

// A name no other file beside the target has: hidden, naming the target, with a random tail.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  std::array<unsigned char, 6> random{};
  std::size_t filled = 0;
  while (filled < random.size()) {
    const auto got = getrandom(random.data() + filled, random.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tail;
  for (unsigned char b : random) tail.push_back(kDigits[b % 36]);
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on the chain of operator+ it inlines.
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += tail;
  name += ".part";
  return target.parent_path() / name;
}

// The file the user's choice stands for: the target itself, or where it links to, so that saving over
// a link replaces the linked file as writing through the link used to.
std::expected<std::filesystem::path, int> resolved_target(const std::filesystem::path& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return path;
    return std::unexpected(errno);
  }
  if (!S_ISLNK(named.st_mode)) return path;
  std::error_code ec;
  auto target = std::filesystem::weakly_canonical(path, ec);
  if (ec) return std::unexpected(ec.value());
  return target;
}

}  // namespace

std::expected<void, std::string> write_pdf_file(const std::filesystem::path& path, std::string_view bytes) {
  auto target = resolved_target(path);
  if (!target) return std::unexpected(system_text(target.error()));

  // Saving over a file this user may not change must fail as writing into it would have; a rename
  // would replace it regardless.
  struct stat existing {};
  const bool replacing = ::stat(target->c_str(), &existing) == 0;
  if (replacing) {
    if (S_ISDIR(existing.st_mode)) return std::unexpected(system_text(EISDIR));
    // A device or a pipe is no PDF to replace.
    if (!S_ISREG(existing.st_mode)) return std::unexpected(system_text(EINVAL));
    if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return std::unexpected(system_text(errno));
  }

  std::optional<std::filesystem::path> temporary;
  int opened = -1;
  for (int attempt = 0; attempt < 16 && opened < 0; ++attempt) {
    temporary = temporary_beside(*target);
    opened = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (opened < 0 && errno != EEXIST) return std::unexpected(system_text(errno));
  }
  if (opened < 0) return std::unexpected(system_text(EEXIST));
  FileDescriptor file(opened);

  // From here on only the temporary file is ever removed.
  auto fail = [&](int error) -> std::expected<void, std::string> {
    ::unlink(temporary->c_str());
    return std::unexpected(system_text(error));
  };
  // The replaced file's permissions carry over (the new file got the umask's).
  if (replacing && ::fchmod(file.get(), existing.st_mode & 07777) != 0) return fail(errno);
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // A full disk may only show when the data is flushed, or at close.
  if (::fsync(file.get()) != 0) return fail(errno);
  if (file.close() != 0) return fail(errno);
  if (::rename(temporary->c_str(), target->c_str()) != 0) return fail(errno);

  // The rename itself lasts once the folder is flushed too; the file is already in place if not.
  if (const int folder = ::open(target->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace tq::print
