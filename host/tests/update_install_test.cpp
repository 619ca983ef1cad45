// Installing an update and what the next start makes of it: the backup of the data folder, the
// pending-install record, the install command over fake and real surroundings, the installer
// hand-over on Linux, the bundle-type marker, and the setup hook.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <thread>

#include "lib/dispatch.hpp"
#include "lib/setup.hpp"
#include "platform/installer_fake.hpp"
#include "platform/installer_posix.hpp"
#include "sql/sql_plugin.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_folder.hpp"
#include "updates/backup.hpp"
#include "updates/bundle_type.hpp"
#include "updates/install.hpp"
#include "updates/pending.hpp"

namespace tq::updates {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Makes the parent folders, so a test can name a nested path straight away, and replaces what a
// file held before. The stream closes on return, so the bytes can be read at once.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as empty text, so this cannot tell "absent" from "empty". Tests that care
// ask fs::exists; wait_for_record counts on it while its file is not there yet.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path under `folder`, relative, with a trailing "/" on folders and "@" on links.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  // With `ec`, a folder that does not exist gives the end iterator and so an empty set, not an
  // exception. The iterator lists links to folders but does not go into them.
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    auto relative = it->path().lexically_relative(folder).string();  // fs::relative would follow links
    // Links have to be asked about first: is_directory follows them, so a link to a folder would
    // be marked "/" and look like a real copy.
    if (it->is_symlink())
      relative += "@";
    else if (it->is_directory())
      relative += "/";
    out.insert(relative);
  }
  return out;
}

// The data folder of one user, with the files a backup copies.
struct DataFolder {
  testing::TempFolder temp;
  // Only the path is set here; the folder itself comes with the first file written, so a test can
  // also start with no data folder at all.
  fs::path data = temp.path() / "config" / "com.tallyquill.app";
  fs::path backups = data / "backups";

  // Answers the object itself, so several files can be added in one chain.
  DataFolder& with(std::string_view name, std::string_view bytes) {
    write_file(data / name, bytes);
    return *this;
  }
};

// ---------------------------------------------------------------------------------------------
// The backup.

TEST(BackupNames, KeepOnlyPlainCharactersAndSortByTime) {
  struct Case {
    std::string_view version;
    std::string_view part;
  };
  // Letters, digits, "." and "-" of plain ASCII stay and the rest is dropped. "../../etc" loses
  // its slashes and becomes "....etc", a single path component that cannot lead out of the backups
  // folder. The last row cuts 50 digits to 40.
  for (const auto& [version, part] : std::initializer_list<Case>{
           {"1.0.0 (beta/1)", "1.0.0beta1"},
           {"0.3.0+b1", "0.3.0b1"},
           {"0.2.2", "0.2.2"},
           {"../../etc", "....etc"},
           {"1.0.0-rc.1_Ω", "1.0.0-rc.1"},
           {"", ""},
           {std::string_view("12345678901234567890123456789012345678901234567890"),
            "1234567890123456789012345678901234567890"},
       })
    EXPECT_EQ(backup_name_part(version), part) << version;

  // A time point built by hand, so the test needs no clock. The stamp has fixed widths with
  // leading zeros, which is why sorting the names as text also sorts them by time.
  const auto when = std::chrono::sys_days{std::chrono::year{2026} / 1 / 2} + 3h + 4min + 5s;
  EXPECT_EQ(backup_timestamp(when), "20260102-030405");
  EXPECT_EQ(backup_folder_name("20260102-030405", "0.2.2", "0.3.0+b1"), "update-20260102-030405-0.2.2-to-0.3.0b1");
}

TEST(Backup, CopiesTheDatabaseFilesThatExistAndTheAssetsFolder) {
  struct Case {
    std::vector<std::string_view> files;
    bool assets;
    std::set<std::string> expected;
  };
  // Each row lists the database files present, whether there are assets, and the exact tree the
  // backup must have. In the last row there is nothing to copy, and that is still a success with
  // an empty backup folder.
  const std::vector<Case> cases = {
      {{"tallyquill.db", "tallyquill.db-wal", "tallyquill.db-shm"},
       true,
       {"tallyquill.db", "tallyquill.db-wal", "tallyquill.db-shm", "assets/", "assets/a.png", "assets/sub/",
        "assets/sub/b.jpg", "assets/empty/"}},
      {{"tallyquill.db"}, true, {"tallyquill.db", "assets/", "assets/a.png", "assets/sub/", "assets/sub/b.jpg",
                                 "assets/empty/"}},
      {{"tallyquill.db", "tallyquill.db-wal", "tallyquill.db-shm"},
       false,
       {"tallyquill.db", "tallyquill.db-wal", "tallyquill.db-shm"}},
      {{}, false, {}},
  };
  for (const auto& c : cases) {
    DataFolder folder;
    for (auto name : c.files) folder.with(name, std::string(name) + " bytes");
    if (c.assets) {
      folder.with("assets/a.png", std::string(3 << 20, 'p'));  // more than one copy chunk
      folder.with("assets/sub/b.jpg", "jpeg");
      // An empty folder holds no file that would cause it to be made on the way, so it is in the
      // expected tree to show that folders are copied in their own right.
      fs::create_directories(folder.data / "assets" / "empty");
    }
    // Named in no expected tree, so a backup that copied the whole data folder would fail in each
    // row.
    folder.with("unrelated.txt", "not copied");

    // Stamp and versions are passed in, so the destination is known beforehand and can be compared
    // exactly.
    auto dest = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
    ASSERT_TRUE(dest) << dest.error();
    EXPECT_EQ(*dest, folder.backups / "update-20260102-030405-0.2.2-to-0.3.0");
    EXPECT_EQ(tree(*dest), c.expected);
    for (auto name : c.files) EXPECT_EQ(read_file(*dest / name), std::string(name) + " bytes");
    if (c.assets) {
      EXPECT_EQ(read_file(*dest / "assets/a.png"), read_file(folder.data / "assets/a.png"));
    }
    EXPECT_EQ(read_file(folder.data / "unrelated.txt"), "not copied") << "the data folder is only read";
  }
}

TEST(Backup, FollowsNoSymbolicLink) {
  DataFolder folder;
  folder.with("tallyquill.db", "db");
  write_file(folder.temp.path() / "outside" / "secret.txt", "outside");
  write_file(folder.temp.path() / "outside" / "pic.png", "outside picture");
  // The link stands in for a database file, which the backup looks up by name; the two links below
  // are met while walking the assets.
  fs::create_symlink(folder.temp.path() / "outside" / "secret.txt", folder.data / "tallyquill.db-wal");
  folder.with("assets/a.png", "a");
  fs::create_symlink(folder.temp.path() / "outside", folder.data / "assets" / "linked-folder");
  fs::create_symlink(folder.temp.path() / "outside" / "pic.png", folder.data / "assets" / "linked.png");

  auto dest = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_TRUE(dest) << dest.error();
  // Links are left out without an error. They are not recreated either, as that would show up here
  // with an "@".
  EXPECT_EQ(tree(*dest), (std::set<std::string>{"tallyquill.db", "assets/", "assets/a.png"}));

  // An "assets" that is itself a link is not copied either.
  DataFolder linked;
  linked.with("tallyquill.db", "db");
  fs::create_symlink(folder.temp.path() / "outside", linked.data / "assets");
  auto linked_dest = backup_before_update(linked.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_TRUE(linked_dest) << linked_dest.error();
  EXPECT_EQ(tree(*linked_dest), (std::set<std::string>{"tallyquill.db"}));
}

TEST(Backup, KeepsTheThreeNewestUpdateFoldersAndNothingElseIsTouched) {
  DataFolder folder;
  folder.with("tallyquill.db", "db");
  // Made out of time order on purpose. With the new backup there are five update folders for three
  // places, so the ones stamped 20250101 and 20250201 have to go.
  for (auto name : {"update-20250101-000000-0.1.0-to-0.2.0", "update-20250301-000000-0.2.0-to-0.2.1",
                    "update-20250201-000000-0.1.9-to-0.2.0", "update-20250401-000000-0.2.1-to-0.2.2"})
    write_file(folder.backups / name / "tallyquill.db", "old");
  write_file(folder.backups / "manual-copy" / "tallyquill.db", "mine");
  // Has the right prefix but is a file, so it must be neither counted nor deleted.
  write_file(folder.backups / "update-notes.txt", "a file, not a folder");
  fs::create_directories(folder.backups / std::string("update-\xff\xfe"));  // not valid UTF-8: never counted
  // By name this would be the oldest and the first to be deleted. It is a link, so it takes none
  // of the three places, and its target "manual-copy" has to survive as well.
  fs::create_directory_symlink(folder.backups / "manual-copy", folder.backups / "update-00000000-link");

  auto dest = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_TRUE(dest) << dest.error();
  // The whole tree is compared, so anything deleted by mistake or left behind shows up, including
  // files inside the kept folders.
  EXPECT_EQ(tree(folder.backups),
            (std::set<std::string>{
                "update-20250301-000000-0.2.0-to-0.2.1/", "update-20250301-000000-0.2.0-to-0.2.1/tallyquill.db",
                "update-20250401-000000-0.2.1-to-0.2.2/", "update-20250401-000000-0.2.1-to-0.2.2/tallyquill.db",
                "update-20260102-030405-0.2.2-to-0.3.0/", "update-20260102-030405-0.2.2-to-0.3.0/tallyquill.db",
                "manual-copy/", "manual-copy/tallyquill.db", "update-notes.txt", "update-\xff\xfe/",
                "update-00000000-link@"}));
  auto listing = read_backups_folder(folder.backups);
  ASSERT_TRUE(listing) << listing.error();
  const auto listed = list_backup_dirs(*listing);
  // Compared as a set, because the order in which a folder is listed is up to the file system.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"update-20250301-000000-0.2.0-to-0.2.1", "update-20250401-000000-0.2.1-to-0.2.2",
                                   "update-20260102-030405-0.2.2-to-0.3.0"}));
}

TEST(Backup, TheNewBackupIsKeptWhenEarlierOnesAreStampedLater) {
  // The clock was set back: every earlier backup carries a later time than the one made now.
  DataFolder folder;
  folder.with("tallyquill.db", "db now");
  for (auto name : {"update-20300101-000000-0.1.0-to-0.2.0", "update-20300201-000000-0.2.0-to-0.2.1",
                    "update-20300301-000000-0.2.1-to-0.2.2", "update-20300401-000000-0.2.2-to-0.2.3"})
    write_file(folder.backups / name / "tallyquill.db", "future");

  // The stamp is from 2026 and the four others are from 2030, so sorting by name alone would
  // delete the backup just made, right before the update that may need it.
  auto dest = backup_before_update(folder.data, "20260102-030405", "0.2.3", "0.3.0");
  ASSERT_TRUE(dest) << dest.error();
  EXPECT_EQ(read_file(*dest / "tallyquill.db"), "db now");
  auto listing = read_backups_folder(folder.backups);
  ASSERT_TRUE(listing) << listing.error();
  const auto kept = list_backup_dirs(*listing);
  EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()),
            (std::set<std::string>{"update-20260102-030405-0.2.3-to-0.3.0", "update-20300301-000000-0.2.1-to-0.2.2",
                                   "update-20300401-000000-0.2.2-to-0.2.3"}));

  struct Case {
    std::vector<std::string> names;
    std::string_view kept;
    std::vector<std::string> pruned;
  };
  // The kept name holds one of the three places wherever it sorts. Second row: "update-1" is kept,
  // "update-4" and "update-3" are the two newest others, so "update-2" goes. In the last row the
  // kept name is not in the list but still counts, so the two others fit and nothing goes.
  for (const auto& c : std::initializer_list<Case>{
           {{"update-4", "update-1", "update-3", "update-2"}, "update-4", {"update-1"}},
           {{"update-4", "update-1", "update-3", "update-2"}, "update-1", {"update-2"}},
           {{"update-2", "update-1", "update-3"}, "update-1", {}},
           {{"update-2", "update-3"}, "update-1", {}},
       })
    EXPECT_EQ(backups_to_prune(c.names, c.kept), c.pruned) << c.kept;
}

TEST(Backup, AnEntryThatCannotBeReadIsSkippedAndTheListingGoesOn) {
  // Built by hand, since read errors in the middle of a listing are hard to bring about on a real
  // disk. The flag tells whether the entry is a folder.
  const BackupsListing listing = {
      ListedEntry{"update-20250101-000000-0.1.0-to-0.2.0", true},
      std::unexpected("backups: Input/output error"),
      ListedEntry{"update-20250301-000000-0.2.0-to-0.2.1", true},
      std::unexpected("backups/update-x: Permission denied"),
      ListedEntry{"update-notes.txt", false},
      ListedEntry{"manual-copy", true},
      ListedEntry{"update-20250401-000000-0.2.1-to-0.2.2", true},
  };
  // The two errors, the file and the folder with another prefix drop out; the rest keep the order
  // of the listing.
  EXPECT_EQ(list_backup_dirs(listing),
            (std::vector<std::string>{"update-20250101-000000-0.1.0-to-0.2.0", "update-20250301-000000-0.2.0-to-0.2.1",
                                      "update-20250401-000000-0.2.1-to-0.2.2"}));
}

TEST(Backup, ASameSecondRetryOverwritesAndAFailedCopyLeavesNoFolder) {
  DataFolder folder;
  folder.with("tallyquill.db", "first").with("tallyquill.db-wal", "first wal").with("assets/a.png", "a");
  auto first = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_TRUE(first) << first.error();

  // The retry meets its own folder: the copies replace the earlier ones, and a "-wal" the data
  // folder no longer has does not stay beside the newer database.
  fs::remove(folder.data / "tallyquill.db-wal");
  // The database changes and its "-wal" is gone. An old log beside a newer database file would not
  // belong to it, and SQLite could not be relied on to read the pair.
  folder.with("tallyquill.db", "second");
  // Same stamp and versions, hence the same folder name as the first backup.
  auto second = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(tree(*second), (std::set<std::string>{"tallyquill.db", "assets/", "assets/a.png"}));
  EXPECT_EQ(read_file(*second / "tallyquill.db"), "second");

  // A copy that fails (here an image whose place is taken by a folder) takes the whole folder with
  // it; the other backups stay.
  auto earlier = backup_before_update(folder.data, "20260102-030400", "0.2.2", "0.3.0");
  ASSERT_TRUE(earlier);
  fs::remove(*second / "assets" / "a.png");
  // A folder with something in it now stands where the image has to go, so the file can neither be
  // written over it nor take its place.
  fs::create_directories(*second / "assets" / "a.png" / "blocker");
  auto failed = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("a.png"), std::string::npos) << failed.error();
  // Half a backup must not be taken for a whole one later, so the failed run removes its folder,
  // together with what the earlier successful run had left in it.
  EXPECT_FALSE(fs::exists(*second));
  EXPECT_TRUE(fs::exists(*earlier / "tallyquill.db"));
}

TEST(Backup, AnUnlistableBackupsFolderIsAnError) {
  DataFolder folder;
  folder.with("tallyquill.db", "db");
  // With a file in place of the folder, backups can be neither listed nor made under it; the
  // message has to name the path so that the user can find it.
  write_file(folder.backups, "backups is a file");
  auto dest = backup_before_update(folder.data, "20260102-030405", "0.2.2", "0.3.0");
  ASSERT_FALSE(dest);
  EXPECT_NE(dest.error().find("backups"), std::string::npos) << dest.error();
}

// ---------------------------------------------------------------------------------------------
// The pending-install record.

TEST(Pending, WritesCompactlyInKeyOrderAndReadsOnlyAWholeRecord) {
  // The time is in seconds since 1970: 1767323045 is 2026-01-02 03:04:05 UTC, the moment the
  // install fixture's clock gives.
  EXPECT_EQ(pending_to_json({"0.2.2", "0.3.0", 1767323045}), R"({"from":"0.2.2","to":"0.3.0","at":1767323045})");

  const Pending record{"0.2.1", "0.2.2", 1};
  struct Case {
    std::string_view text;
    std::optional<Pending> expected;
  };
  // Key order, white space and unknown keys do not matter, not even a repeated key inside an
  // unknown value. A missing or repeated known key, a wrong type, or text after the object rejects
  // the record. The time has to be written as an unsigned 64-bit integer: 18446744073709551615 is
  // the largest that fits, one more is refused, and so is 1.0.
  for (const auto& [text, expected] : std::initializer_list<Case>{
           {R"({"from":"0.2.1","to":"0.2.2","at":1})", record},
           {" \n\t{ \"at\" : 1, \"to\": \"0.2.2\", \"from\": \"0.2.1\" }\r\n ", record},
           {R"({"from":"0.2.1","to":"0.2.2","at":1,"by":"someone","more":{"from":"x","from":"y"}})", record},
           {R"({"from":"0.2.1","to":"0.2.2","at":0})", Pending{"0.2.1", "0.2.2", 0}},
           {R"({"from":"0.2.1","to":"0.2.2","at":18446744073709551615})",
            Pending{"0.2.1", "0.2.2", 18446744073709551615ull}},
           {R"({"from":"0.2.1","to":"0.2.2"})", std::nullopt},
           {R"({"from":"0.2.1","at":1})", std::nullopt},
           {R"({"to":"0.2.2","at":1})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","to":"0.3.0","at":1})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1,"at":2})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":-1})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1.5})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1.0})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1e3})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":18446744073709551616})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":"1"})", std::nullopt},
           {R"({"from":0.21,"to":"0.2.2","at":1})", std::nullopt},
           {R"({"from":"0.2.1","to":null,"at":1})", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1} trailing)", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1}{})", std::nullopt},
           {R"([{"from":"0.2.1","to":"0.2.2","at":1}])", std::nullopt},
           {R"({"from":"0.2.1","to":"0.2.2","at":1)", std::nullopt},
           {"", std::nullopt},
           {"null", std::nullopt},
       })
    EXPECT_EQ(parse_pending(text), expected) << text;
}

TEST(Pending, IsDeletedOnceReadWhateverItHolds) {
  DataFolder folder;
  EXPECT_EQ(read_pending_install(folder.data), std::nullopt) << "no folder, no file";

  ASSERT_TRUE(write_pending_install(folder.data, {"0.2.1", "0.2.2", 7})) << "creates the data folder";
  // Writing over an existing record must work, since a start that never read the earlier one would
  // leave it behind.
  ASSERT_TRUE(write_pending_install(folder.data, {"0.2.2", "0.3.0", 9})) << "replaces the earlier record";
  EXPECT_EQ(read_file(folder.data / "update-pending.json"), R"({"from":"0.2.2","to":"0.3.0","at":9})");
  EXPECT_EQ(read_pending_install(folder.data), (Pending{"0.2.2", "0.3.0", 9}));
  EXPECT_FALSE(fs::exists(folder.data / "update-pending.json"));
  EXPECT_EQ(read_pending_install(folder.data), std::nullopt) << "reported by one start only";

  // Broken text is deleted as well; if it stayed, each later start would meet it again. The last
  // one is refused for its repeated "from".
  for (std::string_view broken : {"", "{", "garbage", R"({"from":"a","from":"b","to":"c","at":1})"}) {
    folder.with("update-pending.json", broken);
    EXPECT_EQ(read_pending_install(folder.data), std::nullopt) << broken;
    EXPECT_FALSE(fs::exists(folder.data / "update-pending.json")) << broken;
  }

  // Something that cannot be read as a file is no record, and is left alone.
  fs::create_directories(folder.data / "update-pending.json");
  // A folder under the record's name cannot be opened as a file, so there is no record to use up
  // and nothing is removed.
  EXPECT_EQ(read_pending_install(folder.data), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder.data / "update-pending.json"));
  // The folder also blocks writing, and the caller has to learn that no record was made.
  EXPECT_FALSE(write_pending_install(folder.data, {"0.2.2", "0.3.0", 9}));
}

// ---------------------------------------------------------------------------------------------
// The bundle-type marker.

TEST(BundleType, OnlyNsisInstallsInPlace) {
  using namespace std::string_view_literals;
  // The field is 16 bytes, the name padded with NULs. The "sv" suffix keeps those NULs in the
  // view; a plain string literal would be cut at the first one.
  EXPECT_EQ(install_mode_for_bundle("nsis\0\0\0\0\0\0\0\0\0\0\0\0"sv), InstallMode::automatic);
  EXPECT_EQ(install_mode_for_bundle("nsis\0garbage\0\0\0\0"sv), InstallMode::automatic) << "up to the first NUL";
  // The name has to match exactly: upper case, a trailing space, a leading NUL and 16 bytes
  // without any NUL all lead to manual. Manual is the fallback, so an unknown package never
  // installs over itself.
  for (std::string_view field :
       {"none\0\0\0\0\0\0\0\0\0\0\0\0"sv, "deb\0\0\0\0\0\0\0\0\0\0\0\0\0"sv, "msi\0\0\0\0\0\0\0\0\0\0\0\0\0"sv,
        "appimage\0\0\0\0\0\0\0\0"sv, "NSIS\0\0\0\0\0\0\0\0\0\0\0\0"sv, "nsis \0\0\0\0\0\0\0\0\0\0\0"sv,
        "nsisnsisnsisnsis"sv, "\xff\xfe\x01garbage\x7f\x80\x81\x82\x83\x84"sv, "\0nsis\0\0\0\0\0\0\0\0\0\0\0"sv, ""sv})
    EXPECT_EQ(install_mode_for_bundle(field), InstallMode::manual) << field;

  // This build is packaged for nothing yet.
  EXPECT_EQ(bundle_type_field(), "none\0\0\0\0\0\0\0\0\0\0\0\0"sv);
  // Follows from the field just compared: "none" is not "nsis".
  EXPECT_EQ(program_install_mode(), InstallMode::manual);
}

// ---------------------------------------------------------------------------------------------
// The setup hook and the report of the previous run's install.

class FixedFolders final : public platform::KnownFolders {
 public:
  // No value plays a system that cannot name its application data folder.
  explicit FixedFolders(std::optional<fs::path> roaming) : roaming_(std::move(roaming)) {}
  std::optional<fs::path> roaming_app_data() const override { return roaming_; }
  std::optional<fs::path> local_app_data() const override { return roaming_; }

 private:
  std::optional<fs::path> roaming_;
};

struct SetupRun {
  // Stays null when setup fails before it registers a host.
  std::shared_ptr<UpdatesHost> host;
  int loops = 0;
  std::string log;
  std::expected<void, std::string> result;
};

// Plays one start of the program against a given folder. Calling it again on the same folder is
// the next start, as the registry is new each time and only the files carry over.
SetupRun run_setup(std::optional<fs::path> roaming, std::string version, InstallMode mode) {
  SetupRun run;
  framework::StateRegistry state;
  framework::AppHandle app(state, nullptr);
  FixedFolders folders(std::move(roaming));
  // The loop is merely counted, so no feed is asked, and the log lines land in the result.
  lib::SetupServices services{
      .start_update_loop = [&run](std::shared_ptr<UpdatesHost>) { ++run.loops; },
      .running_version = std::move(version),
      .install_mode = mode,
      .write_error = [&run](std::string_view bytes) { run.log += bytes; },
  };
  run.result = lib::setup_app(app, folders, services);
  // The registry is local to this function; the shared pointer keeps the host alive for the test.
  run.host = state.get<UpdatesHost>();
  return run;
}

TEST(SetupHook, ReportsThePreviousInstallOnceAndStartsTheLoop) {
  DataFolder folder;
  // Setup is given the parent and has to add "com.tallyquill.app" itself, so the record is found
  // only if both agree on the data folder.
  const fs::path roaming = folder.temp.path() / "config";
  const fs::path pending = folder.data / "update-pending.json";

  // First start after installing: nothing to report.
  auto first = run_setup(roaming, "0.2.2", InstallMode::automatic);
  ASSERT_TRUE(first.result);
  ASSERT_TRUE(first.host);
  EXPECT_EQ(first.loops, 1);
  EXPECT_EQ(first.host->running_version(), "0.2.2");
  // Compared as text, so the key names and their order, and the nulls for values that are not set,
  // are fixed along with the values.
  EXPECT_EQ(update_status_to_json(first.host->snapshot()).dump(),
            R"({"phase":"idle","version":null,"progress":null,"notesEn":null,"notesAr":null,"required":false,)"
            R"("error":null,"install":"auto","updatedFrom":null})");
  EXPECT_EQ(first.log, "");

  // The update arrived.
  folder.with("update-pending.json", R"({"from":"0.2.1","to":"0.2.2","at":1})");
  // The running version equals the record's "to", so the update counts as arrived and "from" is
  // reported as updatedFrom.
  auto arrived = run_setup(roaming, "0.2.2", InstallMode::automatic);
  EXPECT_EQ(update_status_to_json(arrived.host->snapshot()).dump(),
            R"({"phase":"idle","version":null,"progress":null,"notesEn":null,"notesAr":null,"required":false,)"
            R"("error":null,"install":"auto","updatedFrom":"0.2.1"})");
  EXPECT_EQ(arrived.log, "");
  EXPECT_FALSE(fs::exists(pending));

  // It did not: the program is still the old version.
  folder.with("update-pending.json", R"({"from":"0.2.1","to":"0.2.2","at":1})");
  // Same record, but the program still runs 0.2.1. That is no match for "to", so the status
  // becomes an install error that carries the version that was wanted.
  auto missed = run_setup(roaming, "0.2.1", InstallMode::manual);
  EXPECT_EQ(update_status_to_json(missed.host->snapshot()).dump(),
            R"({"phase":"error","version":"0.2.2","progress":null,"notesEn":null,"notesAr":null,"required":false,)"
            R"("error":"install","install":"manual","updatedFrom":null})");
  EXPECT_EQ(missed.log, "[updates] the update to 0.2.2 did not install; still 0.2.1\n");
  EXPECT_FALSE(fs::exists(pending));

  // A record that does not parse is dropped without a word.
  folder.with("update-pending.json", R"({"from":"0.2.1","to":"0.2.2","at":1.5})");
  auto broken = run_setup(roaming, "0.2.1", InstallMode::manual);
  // Equal to a fresh status: no error and no updatedFrom. This run asks for manual mode because
  // that is also the default of the struct.
  EXPECT_EQ(broken.host->snapshot(), UpdateStatus{});
  EXPECT_EQ(broken.log, "");
  EXPECT_FALSE(fs::exists(pending));

  // No known folder: "unknown path", nothing registered, no loop.
  auto unknown = run_setup(std::nullopt, "0.2.2", InstallMode::automatic);
  ASSERT_FALSE(unknown.result);
  // The error has to come before anything is registered or started, which the next two lines
  // check.
  EXPECT_EQ(unknown.result.error(), "unknown path");
  EXPECT_EQ(unknown.host, nullptr);
  EXPECT_EQ(unknown.loops, 0);
}

// ---------------------------------------------------------------------------------------------
// update_install.

struct Recorder {
  // The install may report from several threads, as in the test with concurrent calls, so the
  // callbacks and phases() take this lock.
  std::mutex mutex;
  std::vector<nlohmann::ordered_json> events;
  std::string log;

  // Both callbacks hold `this`, so the recorder has to outlive the host that it is given to.
  UpdateSinks sinks() {
    return {[this](const std::string&, nlohmann::ordered_json payload) {
              std::lock_guard lock(mutex);
              events.push_back(std::move(payload));
            },
            [this](std::string_view bytes) {
              std::lock_guard lock(mutex);
              log += bytes;
            }};
  }
  // Puts each event into one word: the phase, then "/" and the failed step if there is one, as in
  // "error/backup". Comparing the list checks the order of events too.
  std::vector<std::string> phases() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e["phase"].get<std::string>() + (e["error"].is_null() ? "" : "/" + e["error"].get<std::string>()));
    return out;
  }
};

// Only the fake installer gets these bytes, so the script is never run.
const std::string kInstaller = "#!/bin/sh\necho installing\n";

// A host holding a verified 0.3.0, and an install whose surroundings are fakes on a temp folder.
UpdateStatus automatic_idle() {
  UpdateStatus status;
  status.install = InstallMode::automatic;
  return status;
}

struct InstallFixture {
  DataFolder folder;
  Recorder recorder;
  // Shared with the wrapper below: the install owns and destroys the installer it asked for, while
  // the test still reads what was handed over.
  std::shared_ptr<platform::FakeInstaller> installer = std::make_shared<platform::FakeInstaller>();
  // Declared after `recorder`, whose callbacks it uses, so it is destroyed before it.
  UpdatesHost host{"0.2.2", automatic_idle(), recorder.sinks()};
  InstallServices services;
  int closes = 0;

  InstallFixture() {
    folder.with("tallyquill.db", "db").with("assets/a.png", "a");
    // Writes the state directly, without an event, so the recorder's list begins with what the
    // install itself reports.
    host.locked([](UpdateState& state) {
      state.status.phase = UpdatePhase::ready;
      state.status.version = "0.3.0";
      state.status.progress = 1.0;
      state.held = HeldUpdate{Release{"0.3.0", "https://example.invalid/i", "sig", {}}, kInstaller};
    });
    services.data_folder = [this] { return std::optional(folder.data); };
    // Stands for databases that close at once: the callback runs before the function returns.
    // Tests that need a delay or a failure put in their own.
    services.close_databases = [this](std::move_only_function<void()> closed) {
      ++closes;
      closed();
    };
    services.make_installer = [this] {
      return std::unique_ptr<platform::Installer>(std::make_unique<ForwardingInstaller>(installer));
    };
    // Runs the backup on the calling thread, so no thread pool is needed and the order of steps is
    // fixed.
    services.run_blocking = [](framework::Task task) { task(); };
    // A fixed time, which gives both the folder name in backup() and the "at" of the pending
    // record.
    services.now = [] { return std::chrono::sys_days{std::chrono::year{2026} / 1 / 2} + 3h + 4min + 5s; };
  }

  // Lets the fixture keep the fake the install uses.
  struct ForwardingInstaller final : platform::Installer {
    explicit ForwardingInstaller(std::shared_ptr<platform::FakeInstaller> to) : to(std::move(to)) {}
    platform::InstallerOutcome start(std::string_view bytes) override { return to->start(bytes); }
    std::shared_ptr<platform::FakeInstaller> to;
  };

  fs::path backup() const { return folder.backups / "update-20260102-030405-0.2.2-to-0.3.0"; }
  // Checks the version as well, so that a different release in its place would not pass for the
  // one put there.
  bool still_held() {
    return host.locked([](UpdateState& state) { return state.held && state.held->release.version == "0.3.0"; });
  }
};

TEST(UpdateInstall, BacksUpNotesTheAttemptAndHandsTheInstallerOver) {
  InstallFixture f;
  // No value means the installer was started; a text would be the reason for refusing or failing.
  EXPECT_EQ(install_update(f.host, f.services), std::nullopt);
  EXPECT_EQ(f.closes, 1);
  EXPECT_EQ(tree(f.backup()), (std::set<std::string>{"tallyquill.db", "assets/", "assets/a.png"}));
  // The record stays after a successful hand-over. The next start reads it to tell whether the
  // update arrived, as the setup hook test shows.
  EXPECT_EQ(read_file(f.folder.data / "update-pending.json"), R"({"from":"0.2.2","to":"0.3.0","at":1767323045})");
  EXPECT_EQ(f.installer->handed(), std::vector<std::string>{kInstaller});
  EXPECT_EQ(f.recorder.log, "[updates] backup before 0.2.2 -> 0.3.0: " + f.backup().string() + "\n");
  // No further phase follows a success: the installer has taken over and the state stays at
  // "installing".
  EXPECT_EQ(f.recorder.phases(), std::vector<std::string>{"installing"});
  EXPECT_EQ(f.recorder.events.back()["version"], "0.3.0") << "version and progress stay";
  EXPECT_EQ(f.recorder.events.back()["progress"], 1.0);
}

TEST(UpdateInstall, IsRefusedSilentlyUnlessAnUpdateIsReadyAndHeld) {
  for (auto phase : {UpdatePhase::idle, UpdatePhase::checking, UpdatePhase::available, UpdatePhase::downloading,
                     UpdatePhase::installing, UpdatePhase::error}) {
    InstallFixture f;
    // Changes the phase alone; the release stays held, so the refusal can come from nothing but
    // the phase.
    f.host.locked([phase](UpdateState& state) { state.status.phase = phase; });
    const auto before = f.host.snapshot();
    EXPECT_EQ(install_update(f.host, f.services), "no update is ready to install");
    // A refused call must leave the status untouched, so that clicking at the wrong moment cannot
    // disturb a running check or download.
    EXPECT_EQ(f.host.snapshot(), before);
    EXPECT_TRUE(f.recorder.events.empty());
    EXPECT_EQ(f.recorder.log, "");
    EXPECT_EQ(f.closes, 0);
    EXPECT_FALSE(fs::exists(f.folder.backups));
  }
  InstallFixture f;
  // The other way round: the phase says ready but there are no bytes to install.
  f.host.locked([](UpdateState& state) { state.held.reset(); });
  EXPECT_EQ(install_update(f.host, f.services), "no update is ready to install");
  EXPECT_TRUE(f.recorder.events.empty());
}

TEST(UpdateInstall, FailuresNameTheirStepKeepTheReleaseAndLeaveNoRecord) {
  struct Case {
    std::string name;
    std::function<void(InstallFixture&)> arrange;
    std::string text;  // the start of the failure text
    std::string step;
  };
  // Each row breaks one surrounding of a working fixture. A problem up to and including the backup
  // is reported as "backup", one with starting the installer as "install".
  const std::vector<Case> cases = {
      {"unknown data folder", [](InstallFixture& f) { f.services.data_folder = [] { return std::nullopt; }; },
       "the data folder is unknown", "error/backup"},
      {"backup fails",
       [](InstallFixture& f) { write_file(f.folder.backups, "backups is a file"); },
       "the backup before the update failed: ", "error/backup"},
      {"backup task throws",
       [](InstallFixture& f) {
         // An exception from the task runner must not leave install_update; its text becomes the
         // end of the failure message.
         f.services.run_blocking = [](framework::Task) { throw std::runtime_error("pool is gone"); };
       },
       "the backup before the update failed: pool is gone", "error/backup"},
      {"databases cannot close",
       [](InstallFixture& f) { f.services.close_databases = [](std::move_only_function<void()>) {}; },
       "the backup before the update failed: the database could not be closed", "error/backup"},
      {"databases close too late",
       [](InstallFixture& f) {
         // The row above drops the callback without calling it, which is told apart from a slow
         // close. Here `late` keeps the callback alive, so only the 10 ms limit can end the wait.
         f.services.close_timeout = 10ms;
         auto late = std::make_shared<std::vector<std::move_only_function<void()>>>();
         f.services.close_databases = [late](std::move_only_function<void()> closed) {
           late->push_back(std::move(closed));
         };
       },
       "the backup before the update failed: the database did not close in time", "error/backup"},
      {"installer returns",
       [](InstallFixture& f) { f.installer->outcome = {platform::InstallerOutcome::Kind::returned, {}}; },
       "the installer did not start Tallyquill's update", "error/install"},
      {"installer fails",
       [](InstallFixture& f) { f.installer->outcome = {platform::InstallerOutcome::Kind::failed, "no room"}; },
       "the installer could not start: no room", "error/install"},
  };
  for (const auto& c : cases) {
    InstallFixture f;
    // Runs after the fixture is complete, so the row replaces just what it needs to.
    c.arrange(f);
    const auto failed = install_update(f.host, f.services);
    ASSERT_TRUE(failed) << c.name;
    EXPECT_TRUE(failed->starts_with(c.text)) << c.name << ": " << *failed;
    // Compares the end of the log: in the two installer rows the line about the finished backup
    // comes before the failure.
    EXPECT_TRUE(f.recorder.log.ends_with("[updates] " + *failed + "\n")) << c.name << ": " << f.recorder.log;
    EXPECT_EQ(f.recorder.phases(), (std::vector<std::string>{"installing", c.step})) << c.name;
    EXPECT_EQ(f.host.snapshot().version, "0.3.0") << c.name;
    // The verified bytes are kept after a failure, so they are there for a later attempt.
    EXPECT_TRUE(f.still_held()) << c.name;
    // The installer rows get past the point where the record is written, so it has to be taken
    // back. Otherwise the next start would report an install that never began.
    EXPECT_FALSE(fs::exists(f.folder.data / "update-pending.json")) << c.name;
    // The phase is now "error", and that alone refuses a second call even though the release is
    // still held.
    EXPECT_EQ(install_update(f.host, f.services), "no update is ready to install") << c.name << ": until a check";
  }
}

TEST(UpdateInstall, ExactlyOneOfConcurrentCallsProceeds) {
  // Deterministic: the second call comes while the first waits for the databases to close.
  {
    InstallFixture f;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    // Holds the first install in the middle: `entered` tells the test that it got here, and it
    // stays until `released`. A second call reaching this point would set the promise twice, which
    // throws.
    f.services.close_databases = [&](std::move_only_function<void()> closed) {
      entered.set_value();
      released.wait();
      closed();
    };
    auto first = std::async(std::launch::async, [&] { return install_update(f.host, f.services); });
    entered.get_future().wait();
    // The first call has set the phase to "installing" before it waits, so this one is turned away
    // at once and does not block on the databases.
    EXPECT_EQ(install_update(f.host, f.services), "no update is ready to install");
    // Has to come before first.get(), or both threads would wait for each other.
    release.set_value();
    EXPECT_EQ(first.get(), std::nullopt);
    EXPECT_EQ(f.installer->handed().size(), 1u);
  }
  // And a burst started together.
  InstallFixture f;
  constexpr int kCalls = 8;
  // Lets the eight threads go on only when all have arrived, so that their calls overlap as
  // closely as possible.
  std::barrier start(kCalls);
  std::vector<std::future<std::optional<std::string>>> calls;
  for (int i = 0; i < kCalls; ++i)
    calls.push_back(std::async(std::launch::async, [&] {
      start.arrive_and_wait();
      return install_update(f.host, f.services);
    }));
  int proceeded = 0;
  for (auto& call : calls) {
    const auto answer = call.get();
    if (!answer)
      ++proceeded;
    else
      EXPECT_EQ(*answer, "no update is ready to install");
  }
  // Looking at the phase and changing it has to be one step under the host's lock. If it were two,
  // several calls could see "ready" and each start an installer.
  EXPECT_EQ(proceeded, 1);
  EXPECT_EQ(f.installer->handed().size(), 1u);
  EXPECT_EQ(f.recorder.phases(), std::vector<std::string>{"installing"});
}

// The page's command reaches the install as a task: refused while only "available" (manual mode),
// with no line and no exit.
TEST(UpdateInstall, TheCommandIsRefusedThroughTheDispatcherWhenNothingIsReady) {
  framework::StateRegistry state;
  std::vector<int> exits;
  // Notes the exit codes without ending the test process; the list has to stay empty.
  framework::AppHandle app(state, [&exits](int code) {
    exits.push_back(code);
    return true;
  });
  Recorder recorder;
  // A default status is in manual mode, where a found release stops at "available" with nothing
  // downloaded.
  auto host = std::make_shared<UpdatesHost>("0.2.2", UpdateStatus{}, recorder.sinks());
  host->locked([](UpdateState& state) {
    state.status.phase = UpdatePhase::available;
    state.status.version = "0.3.0";
  });
  state.manage(host);

  framework::CommandCall call;
  call.name = "update_install";
  call.args = nlohmann::json::object();
  // Shared with the responder, so that a reply arriving after the wait has given up still has a
  // promise to go to.
  auto answered = std::make_shared<std::promise<framework::Reply>>();
  auto answer = answered->get_future();
  framework::Responder reply([answered](framework::Reply r) { answered->set_value(std::move(r)); });
  // True says that the command was taken on, not that it succeeded; the refusal arrives through
  // the responder.
  EXPECT_TRUE(lib::dispatch_command(app, call, reply, {}));
  ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
  const auto got = answer.get();
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.value, "no update is ready to install");
  EXPECT_EQ(host->snapshot().phase, UpdatePhase::available);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(recorder.log, "");
  EXPECT_TRUE(exits.empty());
}

// The database as the host leaves it open: the install closes it after its queued statements, so the
// copy holds the last row in the database file itself, and the page can load it again afterwards.
TEST(UpdateInstall, ClosesTheOpenDatabaseBeforeCopyingIt) {
  InstallFixture f;
  // The fixture's "tallyquill.db" is plain text, which SQLite would refuse to open as a database.
  fs::remove(f.folder.data / "tallyquill.db");
  // Shared by the plugin that opens the database and the install that closes it; with two separate
  // sets the install would find nothing to close.
  auto connections = std::make_shared<sql::SqlConnections>();
  auto plugin = sql::make_guarded_sql_plugin(f.folder.data, connections);
  const std::string db = "sqlite:tallyquill.db";
  // Sends one command and waits for its reply, so the statements run in the order written here.
  auto run = [&](std::string command, nlohmann::json args) {
    args["db"] = db;
    return testing::invoke(*plugin, testing::plugin_call("sql", std::move(command), std::move(args)));
  };
  ASSERT_TRUE(run("load", nlohmann::json::object()).ok);
  ASSERT_TRUE(run("execute", {{"query", "CREATE TABLE cheques (payee TEXT)"}, {"values", nlohmann::json::array()}}).ok);
  ASSERT_TRUE(run("execute", {{"query", "INSERT INTO cheques VALUES ('last row')"}, {"values", nlohmann::json::array()}}).ok);
  ASSERT_TRUE(fs::exists(f.folder.data / "tallyquill.db-wal")) << "the row sits in the write-ahead log";

  // Swaps the fixture's instant close for the real one. The install goes on to copy only when the
  // callback comes back.
  f.services.close_databases = [connections](std::move_only_function<void()> closed) {
    connections->close_all(std::move(closed));
  };
  ASSERT_EQ(install_update(f.host, f.services), std::nullopt);
  // No "-wal" or "-shm" in the copy: SQLite moves the log into the database file and removes both
  // when the last connection closes.
  EXPECT_EQ(tree(f.backup()), (std::set<std::string>{"tallyquill.db", "assets/", "assets/a.png"}))
      << "closing folded the log into the database";

  sqlite3* copy = nullptr;
  // Opened for reading only, so that the check cannot create a missing file or change the copy it
  // is looking at.
  ASSERT_EQ(sqlite3_open_v2((f.backup() / "tallyquill.db").c_str(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string found;
  // One call runs both statements and the callback adds the first column of each row with a ";". A
  // sound file gives "ok;", then comes the row, hence "ok;last row;".
  sqlite3_exec(
      copy, "PRAGMA integrity_check; SELECT payee FROM cheques",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += std::string(values[0]) + ";";
        // Anything but zero would make sqlite3_exec stop after the first row.
        return 0;
      },
      &found, nullptr);
  sqlite3_close(copy);
  EXPECT_EQ(found, "ok;last row;");

  // Closing has to last: a statement must not quietly open the database again while it may be in
  // the middle of being copied.
  EXPECT_FALSE(run("select", {{"query", "SELECT 1"}, {"values", nlohmann::json::array()}}).ok) << "closed";
  ASSERT_TRUE(run("load", nlohmann::json::object()).ok);
  EXPECT_EQ(run("select", {{"query", "SELECT payee FROM cheques"}, {"values", nlohmann::json::array()}}).value,
            nlohmann::json::parse(R"([{"payee":"last row"}])"));
}

// ---------------------------------------------------------------------------------------------
// The Linux installer hand-over.

// Waits (at most 20 s) until `file` holds a line "done".
std::string wait_for_record(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  for (;;) {
    // The file may not exist yet, which reads as empty text and keeps the loop going.
    auto text = read_file(file);
    // When time runs out, whatever is there is returned, so the caller's comparison fails and
    // shows it instead of hanging.
    if (text.find("done\n") != std::string::npos || std::chrono::steady_clock::now() > deadline) return text;
    std::this_thread::sleep_for(20ms);
  }
}

TEST(PosixInstaller, StartsThePrivateCopyWithThePassiveSwitch) {
  testing::TempFolder temp;
  const fs::path record = temp.path() / "record.txt";
  // A descriptor the program holds without close-on-exec must still not reach the installer.
  write_file(temp.path() / "held.txt", "held");
  // Opened without O_CLOEXEC on purpose, so it would pass to a child process unless the
  // installer's start closes it.
  const int held = ::open((temp.path() / "held.txt").c_str(), O_RDONLY);
  // Numbers 0 to 2 are the standard streams, which a child may well have; the check in the script
  // makes sense only for a number above them.
  ASSERT_GE(held, 3);
  // The script notes its arguments and the access rights of its folder and of itself, and whether
  // the descriptor came through. It writes to a ".tmp" file and then renames it, so the test never
  // reads half a record.
  const std::string script = "#!/bin/sh\n"
                             "{ echo \"args=$*\"; echo \"folder=$(stat -c %a \"$(dirname \"$0\")\")\";"
                             " echo \"file=$(stat -c %a \"$0\")\";"
                             " if [ -e /proc/$$/fd/" + std::to_string(held) + " ]; then echo inherited; fi;"
                             " echo done; } >'" + record.string() + ".tmp' && mv '" + record.string() + ".tmp' '" +
                             record.string() + "'\n";
  // Made before the umask changes, so that this folder keeps its normal rights and can be entered.
  fs::create_directories(temp.path() / "local");
  // 0177 takes away the owner's execute right and everything for others, so a file created with
  // 0700 would end up as 0600. The installer has to set the rights itself after creating the file
  // and its folder. The umask counts for the whole process, hence it is put back right after the
  // start.
  const mode_t old_mask = ::umask(0177);  // a umask must not take the execute right away
  auto installer = platform::make_posix_installer({.parent = temp.path() / "local", .arguments = {"--passive"}});
  const auto outcome = installer->start(script);
  ::umask(old_mask);
  ::close(held);
  ASSERT_EQ(outcome.kind, platform::InstallerOutcome::Kind::started) << outcome.error;
  const auto text = wait_for_record(record);
  // 700 for both means nobody but the owner can read, swap or run the copy. There is no
  // "inherited" line, so the open descriptor stayed behind.
  EXPECT_EQ(text, "args=--passive\nfolder=700\nfile=700\ndone\n");
  EXPECT_EQ(tree(temp.path() / "local").size(), 2u) << "one private folder with the one file";
}

TEST(PosixInstaller, BytesThatCannotRunFailTheInstallAndLeaveNothing) {
  InstallFixture f;
  // Neither a binary nor a script with a "#!" line, so the system refuses to execute it.
  f.host.locked([](UpdateState& state) { state.held->installer = "not a program\n"; });
  // The real Linux installer in place of the fake, with its private folder under the fixture's
  // temporary folder, where the test can look for leftovers.
  f.services.make_installer = [&f] {
    return platform::make_posix_installer({.parent = f.folder.temp.path() / "local", .arguments = {"--passive"}});
  };
  const auto failed = install_update(f.host, f.services);
  ASSERT_TRUE(failed);
  // The reason is the system's own text for the failed start, so it has to find its way back from
  // the point of execution to the caller.
  EXPECT_EQ(*failed, "the installer could not start: Exec format error");
  EXPECT_EQ(f.recorder.phases(), (std::vector<std::string>{"installing", "error/install"}));
  EXPECT_FALSE(fs::exists(f.folder.data / "update-pending.json"));
  EXPECT_TRUE(fs::exists(f.backup() / "tallyquill.db")) << "the backup stays";
  // tree() is also empty for a folder that does not exist, so this holds whether or not "local"
  // itself remains.
  EXPECT_TRUE(tree(f.folder.temp.path() / "local").empty()) << "the private folder is removed";
}

}  // namespace
}  // namespace tq::updates
