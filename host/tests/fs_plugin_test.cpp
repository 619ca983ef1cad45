/*
 * Runs the file, dialog and path plugins through their commands against a temporary folder tree,
 * and checks which paths they serve, which they refuse and with what text. The file and dialog
 * plugins share one access scope, so a path handed back by a scripted dialog opens up for later
 * file commands, until a new scope is built. Arguments travel as JSON, except for file writes,
 * which carry raw bytes in the body and their path and options in headers. The scripted answer
 * must be set before the dialog command that uses it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <glib.h>
#include <sched.h>
#include <sys/mount.h>

#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/fs/fs_plugin.hpp"
#include "plugins/path/path_plugin.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tq::testing::invoke;
using tq::testing::plugin_call;

// Answers dialogs from a script instead of a human, and remembers what was asked.
class ScriptedDialogs final : public tq::plugins::FileDialogs {
 public:
  // An empty list plays a user who cancels. The value stays after use, so a test sets it again
  // before a dialog that should answer differently.
  std::vector<std::string> next_answer;
  tq::plugins::OpenDialogOptions last_open;
  tq::plugins::SaveDialogOptions last_save;

  void open(tq::plugins::OpenDialogOptions options, tq::plugins::DialogAnswer answer) override {
    // Stored before the answer runs, because the answer is called inside this call and takes
    // whatever follows from it along.
    last_open = std::move(options);
    answer(next_answer);
  }
  void save(tq::plugins::SaveDialogOptions options, tq::plugins::DialogAnswer answer) override {
    last_save = std::move(options);
    answer(next_answer);
  }
};

class FsPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected texts and picked paths are built from this root. Resolving it first keeps links in
    // the temporary path itself from making them differ from what a link-resolving check sees.
    root = fs::canonical(temp.path());
    // Two separate trees, so that mixing up the data and the local data folder shows as a failure.
    folders = {root / "config" / "com.tallyquill.app", root / "cache" / "com.tallyquill.app"};
    fs::create_directories(folders.app_data);
    fs::create_directories(folders.app_local_data / "EBWebView");
    fs::create_directories(root / "documents");
    // Eight bytes, the size the picked-file test expects from stat. The unnamed stream closes at
    // the end of the statement, so the content is on disk before a command reads it.
    std::ofstream(root / "documents" / "payees.xlsx") << "PK-sheet";
    std::ofstream(folders.app_local_data / "EBWebView" / "Cookies") << "c";
    // A link that lies inside the data folder but leads out of it: comparing path text alone would
    // let `docs-link/payees.xlsx` through.
    fs::create_symlink(root / "documents", folders.app_data / "docs-link");
    restart();
  }

  // A new run: a fresh scope with the compiled rules only.
  void restart() {
    // Must come before the two plugins: both are handed this one object, and built earlier they
    // would keep the previous run's scope with its picks.
    scope = std::make_shared<tq::config::FileAccessScope>(tq::plugins::scope_folders(folders));
    fs_plugin = std::make_unique<tq::plugins::FsPlugin>(folders, scope);
    dialog = std::make_unique<tq::plugins::DialogPlugin>(dialogs, scope);
  }

  tq::framework::Reply fs_call(const std::string& command, json args) {
    return invoke(*fs_plugin, plugin_call("fs", command, std::move(args)));
  }
  tq::framework::Reply write(const std::string& path, std::string bytes, json options) {
    auto call = plugin_call("fs", "write_file", nullptr);
    call.body = std::move(bytes);
    // Escapes every reserved and non-ASCII byte, the slash included: `assets/abc.png` travels as
    // `assets%2Fabc.png`.
    gchar* escaped = g_uri_escape_string(path.c_str(), nullptr, FALSE);
    call.headers = {{"path", escaped}, {"options", options.dump()}};
    g_free(escaped);
    return invoke(*fs_plugin, call);
  }

  // Declared first and so destroyed last: the folder tree outlives the plugins that work in it.
  tq::testing::TempFolder temp;
  fs::path root;
  tq::plugins::AppFolders folders;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<tq::config::FileAccessScope> scope;
  std::unique_ptr<tq::plugins::FsPlugin> fs_plugin;
  std::unique_ptr<tq::plugins::DialogPlugin> dialog;
};

const json kAppData = {{"baseDir", "AppData"}};

TEST_F(FsPluginTest, TheAssetStoreRoundTripInTheDataFolder) {
  // A missing path inside the scope is a plain false, not an error, unlike `remove` and
  // `read_file` at the end of this test.
  EXPECT_EQ(fs_call("exists", {{"path", "assets"}, {"options", kAppData}}).value, false);
  EXPECT_TRUE(fs_call("mkdir", {{"path", "assets"}, {"options", {{"baseDir", "AppData"}, {"recursive", true}}}}).ok);
  EXPECT_EQ(fs_call("exists", {{"path", "assets"}, {"options", kAppData}}).value, true);

  // The explicit length keeps the NUL in the middle, where a plain C string would end after eight
  // bytes. It counts 17 characters and the literal's closing NUL. The bytes 0x89 and 0xff are not
  // valid UTF-8 here, so a detour through JSON text would not bring them back.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\xff binary", 18);
  EXPECT_TRUE(write("assets/abc.png", bytes, kAppData).ok);
  EXPECT_EQ(fs::file_size(folders.app_data / "assets" / "abc.png"), bytes.size());
  EXPECT_EQ(fs_call("read_file", {{"path", "assets/abc.png"}, {"options", kAppData}}).bytes, std::optional<std::string>(bytes));

  auto info = fs_call("stat", {{"path", "assets/abc.png"}, {"options", kAppData}}).value;
  EXPECT_EQ(info["isFile"], true);
  EXPECT_EQ(info["isDirectory"], false);
  EXPECT_EQ(info["size"], bytes.size());
  EXPECT_TRUE(info["mtime"].is_number());

  EXPECT_TRUE(fs_call("remove", {{"path", "assets/abc.png"}, {"options", kAppData}}).ok);
  EXPECT_FALSE(fs::exists(folders.app_data / "assets" / "abc.png"));
  EXPECT_FALSE(fs_call("remove", {{"path", "assets/abc.png"}, {"options", kAppData}}).ok);  // already gone
  EXPECT_FALSE(fs_call("read_file", {{"path", "assets/none.png"}, {"options", kAppData}}).ok);
}

TEST_F(FsPluginTest, AWriteThatFindsTheDiskFullLeavesNoFileAndKeepsTheOneThatWasThere) {
  // A 64 KiB file system of its own under "assets", mounted in a mount namespace of this test
  // process alone (each test runs as a process of its own), so nothing outside ever sees it.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "mounting a small file system needs root";
  const fs::path assets = folders.app_data / "assets";
  // The mount point has to exist before the mount.
  fs::create_directories(assets);
  if (::mount("tmpfs", assets.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "mounting a small file system needs root";

  // Four times the 64 KiB mounted below `assets`, so the space has to run out during the write.
  const std::string too_big(256 * 1024, 'j');
  const auto full = write("assets/scan.jpg", too_big, kAppData);
  EXPECT_FALSE(full.ok);
  // The system's own text tells a full disk from any other refusal, which would also give a false
  // `ok`.
  EXPECT_NE(full.value.dump().find("No space left on device"), std::string::npos) << full.value.dump();
  EXPECT_TRUE(fs::is_empty(assets)) << "neither the picture nor a part of it stays";

  ASSERT_TRUE(write("assets/kept.png", "the picture that was there", kAppData).ok);
  EXPECT_FALSE(write("assets/kept.png", too_big, kAppData).ok);
  EXPECT_EQ(fs_call("read_file", {{"path", "assets/kept.png"}, {"options", kAppData}}).bytes, std::optional<std::string>("the picture that was there"));
  // Counting the entries catches a leftover partial file beside the kept one, which reading
  // `kept.png` would not show.
  EXPECT_EQ(std::distance(fs::directory_iterator(assets), fs::directory_iterator()), 1);
  ::umount(assets.c_str());
}

TEST_F(FsPluginTest, PathsOutsideTheScopeAreForbidden) {
  const auto secret = (root / "documents" / "payees.xlsx").string();
  struct Case {
    const char* label;
    std::string command;
    json args;
    std::string forbidden;  // the path in the refusal
  };
  // The refusal names the base folder joined with the path as it was sent, with `..` and links
  // left in. The `..` row climbs two levels to the root and so names the real `payees.xlsx`: its
  // refusal cannot come from a missing file.
  const Case cases[] = {
      {"a document never picked", "read_file", {{"path", secret}}, secret},
      {"a .. escape", "read_file", {{"path", "../../documents/payees.xlsx"}, {"options", kAppData}},
       (folders.app_data / "../../documents/payees.xlsx").string()},
      {"a link inside pointing out", "read_file", {{"path", "docs-link/payees.xlsx"}, {"options", kAppData}},
       (folders.app_data / "docs-link/payees.xlsx").string()},
      {"the webview's data", "read_file", {{"path", "EBWebView/Cookies"}, {"options", {{"baseDir", "AppLocalData"}}}},
       (folders.app_local_data / "EBWebView/Cookies").string()},
      {"stat outside", "stat", {{"path", "/etc/passwd"}}, "/etc/passwd"},
      {"exists outside", "exists", {{"path", "/etc/passwd"}}, "/etc/passwd"},
      {"mkdir outside", "mkdir", {{"path", (root / "new").string()}}, (root / "new").string()},
      {"removing the folder that holds the webview's data", "remove",
       {{"path", "."}, {"options", {{"baseDir", "AppLocalData"}, {"recursive", true}}}},
       (folders.app_local_data / ".").string()},
  };
  for (const auto& c : cases) {
    auto reply = fs_call(c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.label;
    // The whole text is compared because a missing file would make `ok` false as well.
    EXPECT_EQ(reply.value, "forbidden path: " + c.forbidden) << c.label;
  }
  EXPECT_FALSE(write("/tmp/tq-should-not-exist", "x", json::object()).ok);
  EXPECT_FALSE(fs::exists("/tmp/tq-should-not-exist"));
  // The refused recursive remove must not have deleted children before it gave up.
  EXPECT_TRUE(fs::exists(folders.app_local_data / "EBWebView" / "Cookies"));
}

TEST_F(FsPluginTest, ArgumentErrors) {
  EXPECT_EQ(fs_call("read_file", json::object()).value,
            "invalid args `path` for command `read_file`: command read_file missing required key path");
  EXPECT_FALSE(fs_call("read_file", {{"path", "assets/x"}}).ok);  // relative with no base directory
  EXPECT_FALSE(fs_call("read_file", {{"path", "x"}, {"options", {{"baseDir", "Home"}}}}).ok);
  // An unknown command is reported by its full name, whatever its arguments.
  EXPECT_EQ(fs_call("size", {{"path", "/x"}}).value, "Command plugin:fs|size not found");
  // write_file without a raw body would empty the file: refused.
  std::ofstream(folders.app_data / "keep.txt") << "kept";
  EXPECT_FALSE(fs_call("write_file", {{"path", "keep.txt"}, {"options", kAppData}}).ok);
  // Still the four bytes of "kept": a refusal that came after opening the file for writing would
  // leave it empty.
  EXPECT_EQ(fs::file_size(folders.app_data / "keep.txt"), 4u);
  // Options of write_file come in a header, past the channel's JSON checks: a value nested this
  // deep would overflow the stack when printed into the error.
  auto call = plugin_call("fs", "write_file", nullptr);
  // With a body present, the refusal can only come from the options.
  call.body = "x";
  // As many brackets close as open, so the header is well-formed JSON and is turned down for its
  // depth, not its syntax.
  call.headers = {{"path", "keep.txt"},
                  {"options", R"({"baseDir":)" + std::string(300000, '[') + std::string(300000, ']') + "}"}};
  EXPECT_EQ(invoke(*fs_plugin, call).value, "invalid args `options` for command `write_file`: nested too deeply");
}

TEST_F(FsPluginTest, APickedFileIsReadableUntilRestart) {
  const auto picked = (root / "documents" / "payees.xlsx").string();
  // Refused before the pick, so the later success is owed to the dialog alone.
  EXPECT_FALSE(fs_call("read_file", {{"path", picked}}).ok);

  dialogs->next_answer = {picked};
  auto answer = invoke(*dialog, plugin_call("dialog", "open", {{"options", {{"multiple", false}}}}));
  // With `multiple` false the answer is a bare string, not a list of one.
  EXPECT_EQ(answer.value, picked);
  EXPECT_EQ(fs_call("read_file", {{"path", picked}}).bytes, std::optional<std::string>("PK-sheet"));
  EXPECT_EQ(fs_call("stat", {{"path", picked}}).value["size"], 8);

  restart();
  EXPECT_EQ(fs_call("read_file", {{"path", picked}}).value, "forbidden path: " + picked);
}

TEST_F(FsPluginTest, OpenDialogAnswersAndFilters) {
  // Neither picture is created on disk, so the scope checks below rest on the picked paths alone.
  const auto a = (root / "documents" / "a.JPG").string();
  const auto b = (root / "documents" / "b.png").string();
  const json filters = json::array({{{"name", "Images"}, {"extensions", {"jpg", "png"}}}});
  dialogs->next_answer = {a, b};
  auto several = invoke(*dialog, plugin_call("dialog", "open", {{"options", {{"multiple", true}, {"filters", filters}}}}));
  EXPECT_EQ(several.value, json::array({a, b}));
  EXPECT_TRUE(dialogs->last_open.multiple);
  // Stops the test here if the list is empty, since the next line reads its first element.
  ASSERT_EQ(dialogs->last_open.filters.size(), 1u);
  EXPECT_EQ(dialogs->last_open.filters[0].extensions, (std::vector<std::string>{"jpg", "png"}));
  EXPECT_TRUE(scope->check(a));
  EXPECT_TRUE(scope->check(b));

  dialogs->next_answer = {};
  // A cancel answers null even when several files were allowed, not an empty list.
  EXPECT_TRUE(invoke(*dialog, plugin_call("dialog", "open", {{"options", {{"multiple", true}}}})).value.is_null());
  EXPECT_FALSE(invoke(*dialog, plugin_call("dialog", "open", {{"options", {{"filters", "jpg"}}}})).ok);
  EXPECT_EQ(invoke(*dialog, plugin_call("dialog", "ask", json::object())).value, "Command plugin:dialog|ask not found");

  // Each letter becomes a class of both its cases, so a case-sensitive glob also finds `A.PDF`. A
  // leading dot is not doubled, inner dots stay, and `*` alone passes unchanged.
  EXPECT_EQ(tq::plugins::case_insensitive_pattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(tq::plugins::case_insensitive_pattern(".xlsx"), "*.[xX][lL][sS][xX]");
  EXPECT_EQ(tq::plugins::case_insensitive_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(tq::plugins::case_insensitive_pattern("*"), "*");
}

TEST_F(FsPluginTest, SaveDialogTargetIsWritableThenReadable) {
  const auto target = (root / "documents" / "Cheques 2026-12-14.pdf").string();
  dialogs->next_answer = {target};
  auto answer = invoke(*dialog, plugin_call("dialog", "save",
                                            {{"options", {{"defaultPath", "Cheques 2026-12-14.pdf"},
                                                          {"filters", json::array({{{"name", "PDF"}, {"extensions", {"pdf"}}}})}}}}));
  EXPECT_EQ(answer.value, target);
  EXPECT_EQ(dialogs->last_save.default_path, "Cheques 2026-12-14.pdf");
  // The target does not exist until this write: the dialog only opens the path. Being absolute, it
  // needs no base directory in the options.
  EXPECT_TRUE(write(target, "%PDF-1.7", json::object()).ok);
  EXPECT_EQ(fs_call("read_file", {{"path", target}}).bytes, std::optional<std::string>("%PDF-1.7"));
  // Only that file: its neighbour in the same folder stays closed.
  EXPECT_FALSE(write((root / "documents" / "other.pdf").string(), "x", json::object()).ok);

  dialogs->next_answer = {};
  // The save dialog also takes a call without any options.
  EXPECT_TRUE(invoke(*dialog, plugin_call("dialog", "save", json::object())).value.is_null());
}

TEST_F(FsPluginTest, PathPluginResolvesTheDataFolder) {
  tq::plugins::PathPlugin path(folders);
  EXPECT_EQ(invoke(path, plugin_call("path", "resolve_directory", {{"directory", "AppData"}})).value,
            folders.app_data.string());
  EXPECT_EQ(invoke(path, plugin_call("path", "resolve_directory", {{"directory", "AppLog"}})).value,
            (folders.app_local_data / "logs").string());
  EXPECT_EQ(invoke(path, plugin_call("path", "resolve_directory", {{"directory", "AppData"}, {"path", "assets"}})).value,
            (folders.app_data / "assets").string());
  // A path that climbs out is refused here already, before any file command sees it.
  EXPECT_FALSE(invoke(path, plugin_call("path", "resolve_directory", {{"directory", "AppData"}, {"path", "../x"}})).ok);
  EXPECT_FALSE(invoke(path, plugin_call("path", "resolve_directory", {{"directory", "Desktop"}})).ok);
  // Without known folders the command fails with a fixed text instead of answering a made-up path.
  tq::plugins::PathPlugin unknown(std::nullopt);
  EXPECT_EQ(invoke(unknown, plugin_call("path", "resolve_directory", {{"directory", "AppData"}})).value, "unknown path");
}

}  // namespace
