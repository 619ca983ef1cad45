/*
 * Copies the database files and the assets folder into a new backup folder and limits how many
 * update backups stay. backup_before_update drives the rest: it builds the folder name, copies the
 * database files, then the assets, and prunes only once both copies succeeded, so a failed copy
 * prunes nothing. Pruning runs in three steps: list the backups folder, filter the entries by kind
 * and name, choose what to remove. That choice compares names as text, so it depends on the
 * timestamp standing right after the common prefix.
 */
#include "updates/backup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/file_descriptor.hpp"

namespace tq::updates {
namespace {

namespace fs = std::filesystem;
using platform::FileDescriptor;

constexpr std::size_t kMaxNamePart = 40;
constexpr std::size_t kCopyChunk = 1 << 20;

std::string system_error_text(const fs::path& path, int error) {
  return path.string() + ": " + std::generic_category().message(error);
}

// One write may take fewer bytes than offered, so the loop goes on from where the last one
// stopped: if 60 of 100 bytes are taken, the next call offers the remaining 40. Callers build
// their message from errno, so nothing that could change it may run before the return.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Copies one file over `target` and answers the number of bytes copied. Neither end follows a
// symbolic link; the copy reaches the disk before the answer.
std::expected<std::uint64_t, std::string> copy_file_counted(const fs::path& source, const fs::path& target) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.valid()) return std::unexpected(system_error_text(source, errno));
  // O_TRUNC empties a file left from an earlier copy, so a shorter source leaves no old tail
  // behind. Mode 0600 applies only to a file created here.
  FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return std::unexpected(system_error_text(target, errno));

  std::vector<char> buffer(kCopyChunk);
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(system_error_text(source, errno));
    if (got == 0) break;
    if (!write_all(out.get(), buffer.data(), static_cast<std::size_t>(got)))
      return std::unexpected(system_error_text(target, errno));
    copied += static_cast<std::uint64_t>(got);
  }
  // Some file systems report a failed write only at fsync or close, so both results count before
  // the copy is called done.
  if (::fsync(out.get()) != 0 || out.close() != 0) return std::unexpected(system_error_text(target, errno));
  return copied;
}

// Decodes each sequence to its code point and checks the result. For E2 82 AC the lead gives 0x2,
// the next byte makes 0x82 and the last 0x20AC, which is accepted.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only begin overlong two-byte forms, so they fall through to the refusal and
    // need no test further down.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop below would read
    // past it.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone does not settle these: E0 80 80 decodes to 0, a three-byte form of a
    // one-byte character, and F4 90 80 80 decodes to 0x110000, just past the last code point.
    // Surrogates are refused too.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Copies the three database files that exist as regular files, each checked against the source's
// size afterwards. A companion the data folder no longer has is removed from `dest`, so a folder
// reused within the same second never pairs the database with an older "-wal".
std::expected<void, std::string> copy_database_files(const fs::path& data_folder, const fs::path& dest) {
  for (std::string_view name : kDatabaseFiles) {
    const fs::path source = data_folder / name;
    const fs::path target = dest / name;
    std::error_code ec;
    // The link itself is examined, not what it points to, so a database file that is a symbolic
    // link is treated like a missing one.
    const auto status = fs::symlink_status(source, ec);
    if (ec || !fs::is_regular_file(status)) {
      // Removing a target that does not exist is no error, so a fresh backup folder passes through
      // here unharmed.
      fs::remove(target, ec);
      if (ec) return std::unexpected(target.string() + ": " + ec.message());
      continue;
    }
    auto copied = copy_file_counted(source, target);
    if (!copied) return std::unexpected(copied.error());
    // The size is read after the copy, so a source that grew or shrank meanwhile fails the backup.
    const auto size_now = fs::file_size(source, ec);
    if (ec) return std::unexpected(source.string() + ": " + ec.message());
    if (size_now != *copied) return std::unexpected(std::string(name) + " was not copied completely");
  }
  return {};
}

// A missing assets folder, or one that is a symbolic link, is a success with nothing copied.
std::expected<void, std::string> copy_assets(const fs::path& data_folder, const fs::path& dest) {
  const fs::path assets = data_folder / kAssetsFolderName;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(assets, ec))) return {};
  return copy_dir_all(assets, dest / kAssetsFolderName);
}

std::expected<void, std::string> prune_backups(const fs::path& backups, std::string_view kept) {
  auto listing = read_backups_folder(backups);
  if (!listing) return std::unexpected(listing.error());
  // The names come oldest first, so when a removal fails and the loop stops, the backups left over
  // are the newer ones.
  for (const std::string& name : backups_to_prune(list_backup_dirs(*listing), kept)) {
    std::error_code ec;
    fs::remove_all(backups / name, ec);
    if (ec) return std::unexpected((backups / name).string() + ": " + ec.message());
  }
  return {};
}

// Closes a listed folder once.
struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// A folder whose reading keeps failing at the same place would otherwise be read for ever.
constexpr int kMaxReadFailuresInARow = 8;

}  // namespace

// The limit counts kept characters, not those read. "1.4.0+beta/2" becomes "1.4.0beta2"; without
// slashes the result cannot add a level to the folder path.
std::string backup_name_part(std::string_view version) {
  std::string part;
  for (char c : version) {
    if (part.size() == kMaxNamePart) break;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (kept) part.push_back(c);
  }
  return part;
}

// Every field has a fixed width and runs from year down to second, so text order is time order;
// backups_to_prune relies on this. 07:05:09 UTC on 1 March 2024 gives "20240301-070509".
std::string backup_timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return std::string(text, length);
}

// The timestamp goes in unfiltered, unlike the two versions, so the caller must pass text that
// fits in a folder name, as backup_timestamp makes it.
std::string backup_folder_name(std::string_view timestamp, std::string_view from, std::string_view to) {
  return std::string(kBackupPrefix) + std::string(timestamp) + "-" + backup_name_part(from) + "-to-" +
         backup_name_part(to);
}

// `target` must not lie inside `source`, or the walk could meet the folders it is creating.
std::expected<void, std::string> copy_dir_all(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return std::unexpected(target.string() + ": " + ec.message());
  fs::directory_iterator entries(source, ec);
  if (ec) return std::unexpected(source.string() + ": " + ec.message());
  for (const fs::directory_iterator end; entries != end; entries.increment(ec)) {
    if (ec) return std::unexpected(source.string() + ": " + ec.message());
    const fs::directory_entry& entry = *entries;
    const auto status = entry.symlink_status(ec);
    if (ec) return std::unexpected(entry.path().string() + ": " + ec.message());
    const fs::path destination = target / entry.path().filename();
    if (fs::is_directory(status)) {
      if (auto copied = copy_dir_all(entry.path(), destination); !copied) return copied;
    } else if (fs::is_regular_file(status)) {
      if (auto copied = copy_file_counted(entry.path(), destination); !copied)
        return std::unexpected(copied.error());
    }
  }
  // A failed increment turns the iterator into the end iterator, which leaves the loop just as a
  // finished listing does. This check tells the two apart.
  if (ec) return std::unexpected(source.string() + ": " + ec.message());
  return {};
}

std::expected<BackupsListing, std::string> read_backups_folder(const fs::path& backups) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(backups.c_str()));
  if (!dir) return std::unexpected(system_error_text(backups, errno));
  BackupsListing listing;
  int failures_in_a_row = 0;
  for (;;) {
    // readdir answers null both at the end and on an error, and leaves errno alone at the end.
    // Clearing it before each call is what separates the two cases.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno == 0) break;
      listing.emplace_back(std::unexpected(system_error_text(backups, errno)));
      // Giving up still answers the listing gathered so far, with the errors in it, and not a
      // failure.
      if (++failures_in_a_row == kMaxReadFailuresInARow) break;
      continue;
    }
    failures_in_a_row = 0;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type != DT_UNKNOWN) {
      listing.emplace_back(ListedEntry{std::string(name), entry->d_type == DT_DIR});
      continue;
    }
    // Some file systems do not tell the kind while listing: ask, without following a link.
    struct stat status {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
      listing.emplace_back(std::unexpected(system_error_text(backups / std::string(name), errno)));
    else
      listing.emplace_back(ListedEntry{std::string(name), S_ISDIR(status.st_mode)});
  }
  return listing;
}

std::vector<std::string> list_backup_dirs(const BackupsListing& listing) {
  std::vector<std::string> names;
  for (const auto& entry : listing) {
    // An entry that holds an error has no value to look at, so this test must come before its
    // fields are read.
    if (!entry || !entry->folder) continue;
    if (entry->name.starts_with(kBackupPrefix) && valid_utf8(entry->name)) names.push_back(entry->name);
  }
  return names;
}

// With backups of days 1 to 4 and day 4 as `kept`, days 1 to 3 remain after the erase, two places
// are left for them, and only day 1 is answered.
std::vector<std::string> backups_to_prune(std::vector<std::string> names, std::string_view kept) {
  std::erase(names, kept);
  std::sort(names.begin(), names.end());
  const std::size_t others_kept = kBackupsKept - 1;
  // Returning early also keeps the unsigned subtraction below from wrapping around when there are
  // fewer than two names.
  if (names.size() <= others_kept) return {};
  names.resize(names.size() - others_kept);
  return names;
}

std::expected<fs::path, std::string> backup_before_update(const fs::path& data_folder, std::string_view timestamp,
                                                          std::string_view from, std::string_view to) {
  const fs::path backups = data_folder / kBackupsFolderName;
  const fs::path dest = backups / backup_folder_name(timestamp, from, to);
  std::error_code ec;
  // A folder that already exists is no error, so a second call with the same timestamp and
  // versions writes into the same folder.
  fs::create_directories(dest, ec);
  if (ec) return std::unexpected(dest.string() + ": " + ec.message());

  auto copied = copy_database_files(data_folder, dest);
  if (copied) copied = copy_assets(data_folder, dest);
  if (!copied) {
    // The error answered is the one from the copy; a failure of this removal is not reported.
    fs::remove_all(dest, ec);  // no half backup is left to be mistaken for a whole one
    return std::unexpected(copied.error());
  }
  if (auto pruned = prune_backups(backups, dest.filename().string()); !pruned) return std::unexpected(pruned.error());
  return dest;
}

}  // namespace tq::updates
