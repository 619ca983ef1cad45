#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/file_scope.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using tq::config::FileAccessScope;
using tq::config::normalize_path;

// A user's folders: config (roaming) and cache (local) with the program's folders inside, plus a
// folder outside both.
class FileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::canonical(temp.path());
    app_data = root / "config" / "com.tallyquill.app";
    local = root / "cache" / "com.tallyquill.app";
    outside = root / "documents";
    for (const auto& d : {app_data / "assets", local / "EBWebView" / "Default", local / "logs", outside})
      fs::create_directories(d);
    touch(app_data / "assets" / "scan.jpg");
    touch(local / "EBWebView" / "Default" / "Cookies");
    touch(outside / "secret.txt");
    touch(outside / "payees.xlsx");
    fs::create_symlink(outside, app_data / "link-out");
    fs::create_symlink(app_data / "assets", app_data / "link-in");
    fs::create_symlink(local / "EBWebView", app_data / "link-webview");
    fs::create_symlink(outside / "not-there-yet.txt", app_data / "dangling-out");
    fs::create_directories(root / "config" / "com.tallyquill.app-evil");
  }

  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  FileAccessScope make_scope() const { return FileAccessScope({app_data, local, local / "EBWebView"}); }

  tq::testing::TempFolder temp;
  fs::path root, app_data, local, outside;
};

TEST_F(FileScopeTest, PathTable) {
  auto scope = make_scope();
  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {(app_data / "assets" / "scan.jpg").string(), true},
      {(app_data / "assets" / "new-image.png").string(), true},       // not written yet
      {(app_data / "assets" / "a" / "b" / "deep.png").string(), true},
      {app_data.string(), true},                                       // the folder itself
      {app_data.string() + "/", true},
      {(local / "logs" / "today.log").string(), true},
      {(local / "EBWebView" / "Default" / "Cookies").string(), false},  // denied below an allowed parent
      {(local / "EBWebView" / "Default").string(), false},
      {(local / "EBWebView").string(), true},                          // only what lies below is denied
      {(app_data / ".." / ".." / "documents" / "secret.txt").string(), false},
      {(app_data / "assets" / ".." / ".." / "com.tallyquill.app" / "x.png").string(), true},
      {app_data.string() + "/./assets/./scan.jpg", true},
      {(app_data / "nothing" / ".." / ".." / ".." / "documents" / "secret.txt").string(), false},
      {(app_data / "link-out" / "secret.txt").string(), false},        // a link inside pointing out
      {(app_data / "link-out").string(), false},
      {(app_data / "link-in" / "scan.jpg").string(), true},            // a link that stays inside
      {(app_data / "link-webview" / "Default" / "Cookies").string(), false},
      {(app_data / "dangling-out").string(), false},                   // a write would land outside
      {(root / "config" / "com.tallyquill.app-evil" / "x").string(), false},
      {(outside / "secret.txt").string(), false},
      {"config/com.tallyquill.app/assets/scan.jpg", false},            // relative
      {"", false},
      {std::string("/tmp/a\0b", 8), false},
  };
  for (const auto& c : cases) {
    auto result = scope.check(c.path);
    EXPECT_EQ(result.has_value(), c.allowed) << c.path;
    if (!result) {
      EXPECT_EQ(result.error(), "forbidden path: " + c.path);
    }
  }
  // The admitted path is the one to work on: links and ".." already resolved.
  EXPECT_EQ(*scope.check((app_data / "link-in" / "scan.jpg").string()), app_data / "assets" / "scan.jpg");
}

TEST_F(FileScopeTest, PickedFilesAreReadableUntilTheProgramEnds) {
  const auto picked = (outside / "payees.xlsx").string();
  auto scope = make_scope();
  EXPECT_FALSE(scope.check(picked));
  scope.allow_file(picked);
  EXPECT_TRUE(scope.check(picked));
  // That file only: not its neighbours nor its folder.
  EXPECT_FALSE(scope.check((outside / "secret.txt").string()));
  EXPECT_FALSE(scope.check(outside.string()));
  // The same file reached another way is the same file.
  EXPECT_TRUE(scope.check((app_data / "link-out" / "payees.xlsx").string()));
  EXPECT_TRUE(scope.check((outside / "." / "payees.xlsx").string()));
  // A save target that does not exist yet.
  const auto target = (outside / "export.pdf").string();
  scope.allow_file(target);
  EXPECT_TRUE(scope.check(target));

  // A restart starts with the compiled rules only.
  auto after_restart = make_scope();
  EXPECT_FALSE(after_restart.check(picked));
}

TEST_F(FileScopeTest, DenyRulesWinOverPickedFiles) {
  auto scope = make_scope();
  const auto cookies = (local / "EBWebView" / "Default" / "Cookies").string();
  scope.allow_file(cookies);
  EXPECT_FALSE(scope.check(cookies));
  // Removing a folder that holds the denied one would reach it.
  EXPECT_TRUE(scope.covers_denied(local));
  EXPECT_TRUE(scope.covers_denied(local / "EBWebView"));
  EXPECT_FALSE(scope.covers_denied(app_data));
  EXPECT_FALSE(scope.covers_denied(local / "logs"));
}

TEST_F(FileScopeTest, FoldersThatAreLinksThemselves) {
  // ~/.config is often a link; both spellings name the same folders.
  fs::create_symlink(root / "config", root / "config-link");
  FileAccessScope scope({root / "config-link" / "com.tallyquill.app", local, local / "EBWebView"});
  EXPECT_TRUE(scope.check((app_data / "assets" / "scan.jpg").string()));
  EXPECT_TRUE(scope.check((root / "config-link" / "com.tallyquill.app" / "assets" / "scan.jpg").string()));
  EXPECT_FALSE(scope.check((root / "config-link" / "other").string()));
}

TEST(NormalizePath, ResolvesDotsAndKeepsMissingPartsAsWritten) {
  const auto base = fs::canonical(fs::temp_directory_path()).string();
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},
      {"/../..", "/"},
      {base + "/tq-none/./a//b/../c", base + "/tq-none/a/c"},
      {base + "/tq-none/a/b/", base + "/tq-none/a/b"},
      {base + "/tq-none/..", base},
  };
  for (const auto& c : cases) {
    auto n = normalize_path(c.in);
    ASSERT_TRUE(n) << c.in;
    EXPECT_EQ(n->string(), c.out) << c.in;
  }
  EXPECT_FALSE(normalize_path("relative/path"));
  EXPECT_FALSE(normalize_path(""));
}

TEST_F(FileScopeTest, LoopingLinksAreRefused) {
  fs::create_symlink(app_data / "loop-b", app_data / "loop-a");
  fs::create_symlink(app_data / "loop-a", app_data / "loop-b");
  EXPECT_FALSE(normalize_path((app_data / "loop-a" / "x").string()));
  EXPECT_FALSE(make_scope().check((app_data / "loop-a").string()));
}

}  // namespace
