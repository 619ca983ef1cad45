#pragma once
// The copy of the user's data made before an update is installed: the database files and the image
// folder go into "backups/update-<UTC time>-<from>-to-<to>" in the data folder, and only the three
// newest such folders are kept. The data folder itself is only read.

#include <array>
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tq::updates {

inline constexpr std::size_t kBackupsKept = 3;
inline constexpr std::string_view kBackupsFolderName = "backups";
inline constexpr std::string_view kBackupPrefix = "update-";
// Copied in this order, each only when it is a regular file of the data folder.
inline constexpr std::array<std::string_view, 3> kDatabaseFiles = {"tallyquill.db", "tallyquill.db-wal",
                                                                   "tallyquill.db-shm"};
inline constexpr std::string_view kAssetsFolderName = "assets";

// The ASCII letters, digits, "-" and "." of `version`, in order, at most 40 of them.
[[nodiscard]] std::string backup_name_part(std::string_view version);

// The UTC time formatted "%Y%m%d-%H%M%S".
[[nodiscard]] std::string backup_timestamp(std::chrono::system_clock::time_point when);

// "update-<ts>-<from>-to-<to>", both versions through backup_name_part.
[[nodiscard]] std::string backup_folder_name(std::string_view timestamp, std::string_view from, std::string_view to);

// Copies `source` into `target` (created with its parents), folders recursively, files overwriting
// what is there. Symbolic links are skipped, and so are entries that are neither a folder nor a
// regular file (a pipe or a socket would stall the copy). Stops at the first error.
[[nodiscard]] std::expected<void, std::string> copy_dir_all(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);

// One entry of a listed "backups" folder: its name and whether it is a folder (a symbolic link is not).
struct ListedEntry {
  std::string name;
  bool folder = false;
};
// The entries of "backups" in listing order; an entry that could not be read is its error.
using BackupsListing = std::vector<std::expected<ListedEntry, std::string>>;

// Lists `backups` entry by entry. An entry that cannot be read stays in the listing as its error
// and the listing goes on past it; only a folder that cannot be opened is an error.
[[nodiscard]] std::expected<BackupsListing, std::string> read_backups_folder(const std::filesystem::path& backups);

// The names of the update backup folders in `listing`: folders (not links) whose names are valid
// UTF-8 and begin with "update-". Entries that could not be read are skipped; other folders and
// files are never counted.
[[nodiscard]] std::vector<std::string> list_backup_dirs(const BackupsListing& listing);

// The update backup folders to remove, oldest first, so that `kept` (the backup just made) and the
// newest of the others stay, three in all. `kept` is never among them, whatever its name sorts
// against: a clock set back makes the new folder's time older than folders made before.
[[nodiscard]] std::vector<std::string> backups_to_prune(std::vector<std::string> names, std::string_view kept);

// Copies the data into a new backup folder and prunes the other update backups to the newest two.
// Answers the new folder. A failed copy leaves no backup folder behind; a failed prune leaves the
// new folder and the ones not yet removed.
[[nodiscard]] std::expected<std::filesystem::path, std::string> backup_before_update(
    const std::filesystem::path& data_folder, std::string_view timestamp, std::string_view from, std::string_view to);

}  // namespace tq::updates
