/*
 * Checks which page calls the access policy admits, which scopes a grant carries and which links
 * may be opened. The calls come from one helper whose defaults are the main window and the app's
 * own origin, so a case spells out only what it changes. Refusal texts are compared in full, so a
 * new wording in the policy fails here too.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "config/access_policy.hpp"

namespace {

using tq::config::check_access;
using tq::framework::CommandCall;

// With both defaults left in place, the command name alone decides between the admitted and the
// refused rows below.
CommandCall call_from(std::string name, std::string window = "main", std::string origin = "tallyquill://localhost") {
  CommandCall call;
  call.name = std::move(name);
  call.window_label = std::move(window);
  call.origin = std::move(origin);
  return call;
}

// The label is printed when a row fails, since the call itself has no readable form.
struct AdmissionCase {
  const char* label;
  CommandCall call;
  bool admitted;
};

// Names match exactly, case included, and the window and origin must fit as well:
// "plugin:fs|read_file" passes, but "plugin:FS|read_file" and the same call from "settings" do
// not. The app's own commands need no plugin prefix, yet they follow the same window and origin
// rules.
TEST(AccessPolicy, AdmissionTable) {
  const AdmissionCase cases[] = {
      {"fs read_file", call_from("plugin:fs|read_file"), true},
      {"sql execute", call_from("plugin:sql|execute"), true},
      {"dialog message", call_from("plugin:dialog|message"), true},
      {"dialog open", call_from("plugin:dialog|open"), true},
      {"dialog ask", call_from("plugin:dialog|ask"), false},
      {"dialog confirm", call_from("plugin:dialog|confirm"), false},
      {"updater check", call_from("plugin:updater|check"), false},
      {"updater download_and_install", call_from("plugin:updater|download_and_install"), false},
      {"fs size", call_from("plugin:fs|size"), false},
      {"window create", call_from("plugin:window|create"), false},
      {"window close", call_from("plugin:window|close"), false},
      {"window set_size", call_from("plugin:window|set_size"), false},
      {"window destroy", call_from("plugin:window|destroy"), true},
      {"window internal_toggle_maximize", call_from("plugin:window|internal_toggle_maximize"), true},
      {"opener open_url", call_from("plugin:opener|open_url"), true},
      {"command name in another case", call_from("plugin:FS|read_file"), false},
      {"no command part", call_from("plugin:fs"), false},
      {"plugin command from another window", call_from("plugin:fs|read_file", "settings"), false},
      {"plugin command from a remote page", call_from("plugin:fs|read_file", "main", "https://example.com"), false},
      {"plugin command with no origin", call_from("plugin:sql|load", "main", ""), false},
      {"own command list_printers", call_from("list_printers"), true},
      {"own command save_pdf", call_from("save_pdf"), true},
      {"own command from another window", call_from("app_quit", "other"), false},
      {"own command from a remote page", call_from("update_install", "main", "http://localhost:5173"), false},
  };
  for (const auto& c : cases) {
    auto grant = check_access(c.call);
    EXPECT_EQ(grant.has_value(), c.admitted) << c.label;
    // A granted call has no error to read; if it was wrongly granted, the line above has already
    // reported it.
    if (!grant) {
      EXPECT_EQ(grant.error(), "Command " + c.call.name + " not allowed by ACL") << c.label;
    }
  }
}

TEST(AccessPolicy, GrantsCarryTheirScopes) {
  auto fs = check_access(call_from("plugin:fs|write_file"));
  // Stops the test on a refusal, because the next line reads through the grant.
  ASSERT_TRUE(fs);
  EXPECT_EQ(fs->scopes, std::vector<std::string>{"FileAccessScope"});
  auto open_url = check_access(call_from("plugin:opener|open_url"));
  ASSERT_TRUE(open_url);
  EXPECT_EQ(open_url->scopes, std::vector<std::string>{"UrlOpenScope"});
  auto reveal = check_access(call_from("plugin:opener|reveal_item_in_dir"));
  ASSERT_TRUE(reveal);
  // An empty scope list is still a grant, not a refusal.
  EXPECT_TRUE(reveal->scopes.empty());
}

TEST(AccessPolicy, AdmitsTheListedCommandsOfEachPlugin) {
  // A typo in the compiled list would silently refuse a page call: check the list's shape.
  std::map<std::string, int> per_plugin;
  // The set drops duplicates while the counters don't. The expected counts add up to 129, so a set
  // of 129 names also proves that no command is listed twice.
  std::set<std::string> names;
  for (const auto& entry : tq::config::allowed_plugin_commands()) {
    ++per_plugin[std::string(entry.plugin)];
    names.insert("plugin:" + std::string(entry.plugin) + "|" + std::string(entry.command));
  }
  const std::map<std::string, int> expected{{"app", 8},   {"dialog", 3},    {"event", 4}, {"fs", 24},  {"image", 5},
                                            {"menu", 22}, {"opener", 2},    {"path", 8},  {"resources", 1},
                                            {"sql", 5},   {"tray", 12},     {"webview", 5}, {"window", 30}};
  EXPECT_EQ(per_plugin, expected);
  EXPECT_EQ(names.size(), 129u);
  // Sends the listed names through the real check, so the list and the lookup cannot drift apart.
  for (const auto& name : names) EXPECT_TRUE(check_access(call_from(name))) << name;
}

TEST(UrlOpenScope, OpensOnlyMailAndClickToChatLinksWithTheDefaultProgram) {
  struct UrlCase {
    const char* url;
    std::optional<std::string> program;
    const char* refusal;  // null when admitted
  };
  const UrlCase cases[] = {
      {"mailto:office@example.com", std::nullopt, nullptr},
      {"https://wa.me/971500000000", std::nullopt, nullptr},
      {"https://wa.me/971500000000?text=hello", std::nullopt, nullptr},
      {"https://WA.ME/1", std::nullopt, nullptr},
      {"mailto:office@example.com", "evolution", "Not allowed to open url mailto:office@example.com with evolution"},
      {"https://wa.me/1", "/bin/sh", "Not allowed to open url https://wa.me/1 with /bin/sh"},
      {"http://wa.me/1", std::nullopt, "Not allowed to open url http://wa.me/1"},
      {"https://wa.me.example.com/1", std::nullopt, "Not allowed to open url https://wa.me.example.com/1"},
      {"https://wa.me@example.com/1", std::nullopt, "Not allowed to open url https://wa.me@example.com/1"},
      {"https://example.com/?https://wa.me/1", std::nullopt, "Not allowed to open url https://example.com/?https://wa.me/1"},
      {"file:///etc/passwd", std::nullopt, "Not allowed to open url file:///etc/passwd"},
  };
  for (const auto& c : cases) {
    auto result = tq::config::check_url_open(c.url, c.program);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(result) << c.url;
    } else {
      ASSERT_FALSE(result) << c.url;
      // The refusal quotes the link as given and adds "with" and the program only when one was
      // named.
      EXPECT_EQ(result.error(), c.refusal);
    }
  }
}

}  // namespace
