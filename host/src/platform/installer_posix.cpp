/*
 * Writes the installer's bytes to an executable file in a fresh folder under the configured
 * parent, then starts that file as a separate process. The order matters: the folder is made and
 * its rights set, the file is written, flushed and closed, and only then is it spawned. A failure
 * after the folder exists removes it again and comes back as text in the outcome. The start is not
 * followed further: the installer's own exit code is not collected here.
 */
#include "platform/installer_posix.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <expected>
#include <system_error>

extern char** environ;

namespace tq::platform {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int error) { return std::generic_category().message(error); }

InstallerOutcome failure(std::string text) { return {InstallerOutcome::Kind::failed, std::move(text)}; }

std::expected<void, std::string> write_executable(const fs::path& file, std::string_view bytes) {
  // O_EXCL and O_NOFOLLOW make the open fail if the name already exists, even as a symbolic link,
  // so the bytes go only into a file created here. O_CLOEXEC keeps the descriptor out of programs
  // started meanwhile.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return std::unexpected(file.string() + ": " + errno_text(errno));
  // The process's umask must not take the owner's execute right away.
  bool ok = ::fchmod(fd, 0700) == 0;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // One write may take only part of the bytes, so the loop goes on from where it stopped; an
  // interrupted call is repeated.
  while (ok && left > 0) {
    const ssize_t wrote = ::write(fd, data, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = false;
      break;
    }
    data += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  ok = ok && ::fsync(fd) == 0;
  // Saved before close, which can overwrite errno with its own error.
  const int error = errno;
  // Closed before it is started: a file still open for writing cannot be executed.
  if (::close(fd) != 0 && ok) return std::unexpected(file.string() + ": " + errno_text(errno));
  if (!ok) return std::unexpected(file.string() + ": " + errno_text(error));
  return {};
}

// posix_spawn's attribute and file-action objects, released whatever happens.
struct SpawnSetup {
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int spawn(const fs::path& file, const std::vector<std::string>& arguments) {
  SpawnSetup setup;
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // Blocked and ignored signals survive an exec, so the mask is emptied and the default actions
  // restored; otherwise the installer would inherit the program's choices. POSIX_SPAWN_SETSID also
  // gives it a session of its own, apart from the program's terminal.
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Only standard input, output and error reach the installer: not the database, not the window's
  // connections.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  std::vector<std::string> texts;
  texts.push_back(file.string());
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `texts`, so they are taken only once it is complete:
  // growing it later could move them.
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The error number is the return value, 0 for success; errno is not used.
  return ::posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
}

class PosixInstaller final : public Installer {
 public:
  explicit PosixInstaller(PosixInstallerOptions options) : options_(std::move(options)) {}

  InstallerOutcome start(std::string_view installer) override {
    std::error_code ec;
    fs::create_directories(options_.parent, ec);
    if (ec) return failure(options_.parent.string() + ": " + ec.message());
    std::string pattern = (options_.parent / "installer-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) return failure(pattern + ": " + errno_text(errno));
    const fs::path folder(pattern);
    // mkdtemp's 0700 passes through the umask; the installer must still be able to enter it.
    if (::chmod(folder.c_str(), 0700) != 0) {
      const int error = errno;
      fs::remove_all(folder, ec);
      return failure(folder.string() + ": " + errno_text(error));
    }
    const fs::path file = folder / options_.file_name;

    auto written = write_executable(file, installer);
    const int spawned = written ? spawn(file, options_.arguments) : 0;
    // On success the folder stays, because the running installer was started from it.
    if (written && spawned == 0) return {InstallerOutcome::Kind::started, {}};
    fs::remove_all(folder, ec);
    return failure(written ? errno_text(spawned) : written.error());
  }

 private:
  PosixInstallerOptions options_;
};

}  // namespace

std::unique_ptr<Installer> make_posix_installer(PosixInstallerOptions options) {
  return std::make_unique<PosixInstaller>(std::move(options));
}

}  // namespace tq::platform
