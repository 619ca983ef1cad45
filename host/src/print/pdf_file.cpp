#include "print/pdf_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tq::print {
namespace {

std::string system_text(int error) {
  return std::generic_category().message(error) + " (os error " + std::to_string(error) + ")";
}

}  // namespace

std::expected<void, std::string> write_pdf_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(system_text(errno));
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(system_text(error));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // A full disk may only show when the data is flushed at close.
  if (::close(fd) != 0) return std::unexpected(system_text(errno));
  return {};
}

}  // namespace tq::print
