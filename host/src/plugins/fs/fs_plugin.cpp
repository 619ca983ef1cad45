/*
 * Carries out the page's file commands in two stages. handle first checks the arguments and builds
 * the full path without touching the target, then hands copies of all it needs to one job on the
 * blocking pool. That job asks the scope before anything else and works from then on with the path
 * the scope returned. The helpers report through Result, a JSON value or an error text, which the
 * end of the job turns into the reply; read_file answers with raw bytes instead.
 */
#include "plugins/fs/fs_plugin.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <expected>
#include <string>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "framework/command_channel.hpp"
#include "framework/main_thread.hpp"
#include "framework/percent_decode.hpp"

namespace tq::plugins {
namespace {

using nlohmann::json;
using Result = std::expected<json, std::string>;

// What a command works on, once the scope has admitted it.
struct Target {
  std::filesystem::path path;  // normalised and admitted by the scope
  json options;                // the options object ({} when none was given)
};

// The error number is a parameter, not read from errno here, so callers can save it before a
// clean-up call changes it.
std::string os_error(std::string_view what, const std::filesystem::path& path, int error) {
  return "failed to " + std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// A value of another type counts as absent: {"create": "false"} holds a text, so with a fallback
// of true the flag is still true.
bool option_flag(const json& options, const char* key, bool fallback = false) {
  auto it = options.find(key);
  return it != options.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Describes what the path leads to, with times in milliseconds. readonly looks at the owner's
// write bit alone, so mode 0444 gives true whoever is asking. Fields with no value here are sent
// as null.
Result stat_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(os_error("get information about", path, errno));
  auto ms = [](const timespec& t) -> std::int64_t {
    // 12 s and 345678901 ns give 12000 + 345 = 12345 ms; the rest of the nanoseconds is cut off.
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
  };
  return json{{"isFile", S_ISREG(st.st_mode)},
              {"isDirectory", S_ISDIR(st.st_mode)},
              {"isSymlink", false},  // links were resolved before the scope check
              {"size", static_cast<std::uint64_t>(st.st_size)},
              {"mtime", ms(st.st_mtim)},
              {"atime", ms(st.st_atim)},
              {"birthtime", nullptr},
              {"readonly", (st.st_mode & S_IWUSR) == 0},
              {"fileAttributes", nullptr},
              {"dev", st.st_dev},
              {"ino", st.st_ino},
              {"mode", st.st_mode},
              {"nlink", st.st_nlink},
              {"uid", st.st_uid},
              {"gid", st.st_gid},
              {"rdev", st.st_rdev},
              {"blksize", st.st_blksize},
              {"blocks", st.st_blocks}};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  // The admitted path has its links resolved already, so O_NOFOLLOW refuses a link that has since
  // taken the place of the file itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(os_error("open file at", path, errno));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came; nothing is lost by trying again.
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return std::unexpected(os_error("read file at", path, error));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// write may take fewer bytes than offered: if 4 of 10 go through, the next round offers the other
// 6 from offset 4. On failure errno is left for the caller to read.
bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes straight into the target, unlike the replacing path in write_file, so a failure midway
// can leave some of the new bytes at its end. createNew outranks create, and create is on unless
// switched off.
Result append_to_file(const std::filesystem::path& path, const json& options, const std::string& bytes) {
  int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_APPEND;
  if (option_flag(options, "createNew"))
    flags |= O_CREAT | O_EXCL;
  else if (option_flag(options, "create", true))
    flags |= O_CREAT;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return std::unexpected(os_error("open file at", path, errno));
  if (!write_all(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(os_error("write file at", path, error));
  }
  // Some file systems report a failed write only on close, so its result counts as part of the
  // write.
  if (::close(fd) != 0) return std::unexpected(os_error("write file at", path, errno));
  return nullptr;
}

// A new file beside `path` that no other call picks, with the mode a plain create would give.
std::expected<std::pair<std::filesystem::path, int>, int> open_sibling(const std::filesystem::path& path) {
  // Only a name that is already taken is worth another try; other errors return at once as an
  // errno value. For "a.pdf" the name looks like ".a.pdf.1234-567.part".
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on the chain of operator+ it inlines.
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(g_random_int());
    name += ".part";
    // Staying in the target's folder keeps both names on one file system, which rename requires.
    std::filesystem::path sibling = path.parent_path() / name;
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return std::pair{std::move(sibling), fd};
    if (errno != EEXIST) return std::unexpected(errno);
  }
  return std::unexpected(EEXIST);
}

// The bytes are written to a file beside the target and put in its place only once all of them are
// on the disk: a write that fails (a full disk) leaves neither an empty or partial file where there
// was none nor a cut-off copy of the file that was there.
Result write_file(const std::filesystem::path& path, const json& options, const std::string& bytes) {
  if (option_flag(options, "append")) return append_to_file(path, options, bytes);
  const bool create_new = option_flag(options, "createNew");
  // createNew implies create, even when the options say create: false.
  const bool create = create_new || option_flag(options, "create", true);
  struct stat existing {};
  // lstat looks at the entry itself, so a link is noticed and refused below; rename would
  // otherwise replace the link and leave its target as it was.
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  // ENOENT just means the file is new. After any other failure it is unknown what is there, so
  // nothing is written.
  if (!exists && errno != ENOENT) return std::unexpected(os_error("open file at", path, errno));
  if (exists && create_new) return std::unexpected(os_error("open file at", path, EEXIST));
  if (exists && S_ISLNK(existing.st_mode)) return std::unexpected(os_error("open file at", path, ELOOP));
  if (exists && S_ISDIR(existing.st_mode)) return std::unexpected(os_error("open file at", path, EISDIR));
  if (!exists && !create) return std::unexpected(os_error("open file at", path, ENOENT));

  auto sibling = open_sibling(path);
  if (!sibling) return std::unexpected(os_error("open file at", path, sibling.error()));
  const auto& [part, fd] = *sibling;
  // Removes the partial file and passes the error through. The argument is evaluated before unlink
  // runs, so fail(errno) reports the original failure.
  auto fail = [&part](int error) {
    ::unlink(part.c_str());
    return error;
  };
  // Each step runs only while no error is set, so the first one is the one reported; close runs in
  // any case to give the descriptor back.
  int error = 0;
  // The new file takes over the permissions of the one it replaces. The mask drops the file type
  // bits: 0100600 becomes 0600.
  if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
  if (error == 0 && !write_all(fd, bytes)) error = errno;
  // The data must reach the disk before the rename, or a crash could leave the target's name on a
  // file whose contents never arrived.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return std::unexpected(os_error("write file at", path, fail(error)));
  // A file may have appeared since lstat. For createNew, RENAME_NOREPLACE makes that an error and
  // keeps the other file; a plain rename swaps the new file in as one step, so readers see either
  // the old or the new one.
  const int placed = create_new ? ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE)
                                : ::rename(part.c_str(), path.c_str());
  if (placed != 0) return std::unexpected(os_error("write file at", path, fail(errno)));
  return nullptr;
}

// The recursive form creates missing parents and accepts a folder that already exists; the plain
// form fails in both cases. ec stays clear on the plain route.
Result make_dir(const std::filesystem::path& path, const json& options) {
  std::error_code ec;
  if (option_flag(options, "recursive")) {
    std::filesystem::create_directories(path, ec);
  } else if (::mkdir(path.c_str(), 0777) != 0) {
    return std::unexpected(os_error("create directory", path, errno));
  }
  if (ec) return std::unexpected(os_error("create directory", path, ec.value()));
  return nullptr;
}

}  // namespace

FsPlugin::FsPlugin(std::optional<AppFolders> folders, std::shared_ptr<config::FileAccessScope> scope)
    : folders_(std::move(folders)), scope_(std::move(scope)) {}

void FsPlugin::handle(const framework::CommandCall& call, std::string_view command, const framework::Grant&,
                      framework::Responder reply) {
  const bool write = command == "write_file";
  if (!write && command != "exists" && command != "mkdir" && command != "read_file" && command != "remove" &&
      command != "stat")
    return reply.reject(framework::command_not_found(call.name));
  // The view may not outlive this call, while the job runs later, so the job gets its own copy of
  // the name.
  const std::string cmd(command);

  // The page's path and options: from the JSON arguments, or from the headers of a raw body.
  std::string raw_path;
  json options = json::object();
  if (write) {
    // The bytes come as the raw body; a JSON call has none and would silently empty the file.
    if (!call.args.is_null())
      return reply.reject(framework::invalid_args("data", cmd, "the bytes must be sent as the request body"));
    auto header = call.header("path");
    // A missing header and one that does not decode end in the same reply.
    auto decoded = header ? framework::percent_decode(*header) : std::nullopt;
    if (!decoded) return reply.reject(framework::invalid_args("path", cmd, framework::missing_key(cmd, "path")));
    raw_path = std::move(*decoded);
    if (auto o = call.header("options")) {
      // Depth is checked on the raw text, before the parser builds anything from it.
      if (framework::json_nests_too_deep(*o))
        return reply.reject(framework::invalid_args("options", cmd, "nested too deeply"));
      // With exceptions off, bad JSON comes back as a discarded value. A literal null is accepted
      // and becomes an empty object further down.
      options = json::parse(*o, nullptr, false);
      if (options.is_discarded() || !(options.is_object() || options.is_null()))
        return reply.reject(framework::invalid_args("options", cmd, "expected an object"));
    }
  } else {
    auto p = call.args.is_object() ? call.args.find("path") : call.args.end();
    if (!call.args.is_object() || p == call.args.end() || !p->is_string())
      return reply.reject(framework::invalid_args("path", cmd, framework::missing_key(cmd, "path")));
    raw_path = p->get<std::string>();
    if (auto o = call.args.find("options"); o != call.args.end() && !o->is_null()) {
      if (!o->is_object()) return reply.reject(framework::invalid_args("options", cmd, "expected an object"));
      options = *o;
    }
  }
  if (options.is_null()) options = json::object();

  // Join a relative path to its base directory; an absolute path stands alone.
  std::filesystem::path full = raw_path;
  if (auto base = options.find("baseDir"); base != options.end() && !base->is_null()) {
    // No folder results when baseDir is not a text, when the plugin was built without folders, or
    // when base_directory does not know the name; all three get the same reply.
    auto folder = base->is_string() && folders_ ? base_directory(*folders_, base->get<std::string>()) : std::nullopt;
    if (!folder) return reply.reject(framework::invalid_args("options", cmd, "unknown base directory " + base->dump()));
    // An absolute raw_path replaces the base under this operator: "/tmp/a" stays "/tmp/a" whatever
    // the folder. The scope check in the job still decides on the result.
    full = *folder / raw_path;
  } else if (full.is_relative()) {
    return reply.reject(framework::invalid_args("path", cmd, "a relative path needs a base directory"));
  }

  // The scope check resolves links along the path, which touches the file system (and can hang on
  // a network share): it runs on the blocking pool with the command itself.
  std::string body = write ? call.body : std::string();
  framework::spawn_blocking_command(std::move(reply), [scope = scope_, command = cmd, full = std::move(full),
                                                       options = std::move(options),
                                                       body = std::move(body)](framework::Responder& answer) mutable {
    auto admitted = scope->check(full.string());
    if (!admitted) return answer.reject(admitted.error());
    // The check judged the folder itself, but a recursive remove also takes everything below it,
    // so this second question must come before anything is deleted.
    if (command == "remove" && option_flag(options, "recursive") && scope->covers_denied(*admitted))
      return answer.reject(config::forbidden_path(full.string()));
    // From here on the path is the one the scope returned; full has served its purpose in the
    // check and the error text.
    const Target target{std::move(*admitted), std::move(options)};
    const auto& path = target.path;
    Result result;
    if (command == "exists") {
      struct stat st {};
      // Any failure of stat, a missing permission included, is answered as false and not as an
      // error.
      result = ::stat(path.c_str(), &st) == 0;
    } else if (command == "stat") {
      result = stat_of(path);
    } else if (command == "read_file") {
      auto bytes = read_file(path);
      if (bytes)
        answer.resolve_bytes(std::move(*bytes));
      else
        answer.reject(bytes.error());
      // The reply has already been given, so the shared ending below must not run.
      return;
    } else if (command == "write_file") {
      result = write_file(path, target.options, body);
    } else if (command == "mkdir") {
      result = make_dir(path, target.options);
    } else {  // remove
      std::error_code ec;
      if (option_flag(target.options, "recursive")) {
        // remove_all reports a missing path as zero removed and no error; this turns it into an
        // error, as the plain remove does.
        if (std::filesystem::remove_all(path, ec) == 0 && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
      } else if (::remove(path.c_str()) != 0) {
        ec = std::error_code(errno, std::generic_category());
      }
      // Both branches leave an errno number in ec, which is what os_error expects.
      result = ec ? Result(std::unexpected(os_error("remove", path, ec.value()))) : Result(nullptr);
    }
    if (result)
      answer.resolve(std::move(*result));
    else
      answer.reject(result.error());
  });
}

}  // namespace tq::plugins
