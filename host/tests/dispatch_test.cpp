// The command dispatcher: its nine names (exact, case included), what it answers, and app_quit.

#include <gtest/gtest.h>

#include "lib/dispatch.hpp"

namespace tq::lib {
namespace {

struct Harness {
  framework::StateRegistry state;
  std::vector<int> exit_requests;
  framework::AppHandle app{state, [this](int code) {
                             exit_requests.push_back(code);
                             return true;
                           }};
  std::string stderr_text;
  std::optional<std::string> language;

  // Dispatches and answers whether it was handled, plus the reply it produced (if any).
  std::pair<bool, std::optional<framework::Reply>> send(std::string name, nlohmann::json args = nlohmann::json::object()) {
    framework::CommandCall call;
    call.name = std::move(name);
    call.args = std::move(args);
    std::optional<framework::Reply> got;
    framework::Responder reply([&](framework::Reply r) { got = std::move(r); });
    ShellServices services{[this] { return language; }, [this](std::string_view bytes) { stderr_text += bytes; }};
    const bool handled = dispatch_command(app, call, reply, services);
    if (!handled) {
      EXPECT_FALSE(reply.answered()) << "an unhandled call must be left to the framework";
      reply.resolve("left");  // keep the destructor from answering into `got`
      got.reset();
    }
    return {handled, got};
  }
};

TEST(Dispatch, ShellCommandsAnswerAtOnce) {
  Harness h;
  auto [quit_handled, quit] = h.send("app_quit");
  EXPECT_TRUE(quit_handled);
  ASSERT_TRUE(quit);
  EXPECT_TRUE(quit->ok);
  EXPECT_EQ(quit->value, nullptr);
  EXPECT_EQ(h.exit_requests, std::vector<int>{0});

  auto [log_handled, log] = h.send("frontend_log", {{"level", "info"}, {"message", "ready"}});
  EXPECT_TRUE(log_handled);
  EXPECT_TRUE(log->ok);
  EXPECT_EQ(h.stderr_text, "[frontend:info] ready\n");

  auto [lang_handled, lang] = h.send("installer_language", {{"ignored", true}});
  EXPECT_TRUE(lang_handled);
  EXPECT_TRUE(lang->ok);
  EXPECT_EQ(lang->value, nullptr);
  h.language = "ar";
  EXPECT_EQ(h.send("installer_language").second->value, "ar");
}

TEST(Dispatch, FrontendLogArgumentErrorsAreRejections) {
  Harness h;
  auto [handled, reply] = h.send("frontend_log", {{"message", "only"}});
  EXPECT_TRUE(handled);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->value,
            "invalid args `level` for command `frontend_log`: command frontend_log missing required key level");
  EXPECT_EQ(h.stderr_text, "");
  // A raw-body call has no argument object at all.
  EXPECT_EQ(h.send("frontend_log", nullptr).second->value,
            "invalid args `level` for command `frontend_log`: command frontend_log missing required key level");
}

TEST(Dispatch, UpdateCommandsWithoutTheirStateSayTheyAreNotAvailableYet) {
  // The harness registers no update state (the setup hook does): each of the three is handled, and
  // rejected with exactly this text.
  for (const char* name : {"update_status", "update_check", "update_install"}) {
    Harness h;
    auto [handled, reply] = h.send(name);
    EXPECT_TRUE(handled) << name;
    ASSERT_TRUE(reply) << name;
    EXPECT_FALSE(reply->ok) << name;
    EXPECT_EQ(reply->value, not_available_yet(name)) << name;
  }
}

TEST(Dispatch, OtherNamesAreNotTheProgramsIncludingWrongCase) {
  for (const char* name : {"App_Quit", "APP_QUIT", "app_quit ", " app_quit", "frontendLog", "installer-language",
                           "", "print", "plugin:sql|execute", "update", "printNative"}) {
    Harness h;
    auto [handled, reply] = h.send(name);
    EXPECT_FALSE(handled) << name;
    EXPECT_TRUE(h.exit_requests.empty());
  }
  Harness h;
  EXPECT_FALSE(h.send(std::string("app_quit\0x", 10)).first) << "compared byte for byte";
}

}  // namespace
}  // namespace tq::lib
