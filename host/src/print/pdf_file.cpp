#include "print/pdf_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tq::print {
namespace {

std::string system_text(int error) {
  return std::generic_category().message(error) + " (os error " + std::to_string(error) + ")";
}

// A failed write must not leave a cut-off PDF under the chosen name: lenient readers still show its
// first pages, so it would pass for the export. The name goes when it still names the file written
// (not a link to it); otherwise that file is emptied.
std::unexpected<std::string> discard_partial(int fd, const std::filesystem::path& path, int error) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino)
    ::unlink(path.c_str());
  else
    (void)::ftruncate(fd, 0);
  ::close(fd);
  return std::unexpected(system_text(error));
}

}  // namespace

std::expected<void, std::string> write_pdf_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(system_text(errno));
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return discard_partial(fd, path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // A full disk may only show when the data is flushed at close.
  if (::close(fd) != 0) return std::unexpected(system_text(errno));
  return {};
}

}  // namespace tq::print
