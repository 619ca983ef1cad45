// The framework's rules without a window: the caller check, request parsing, routing, events,
// the responder's guarantee and the worker pools.

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "framework/access.hpp"
#include "framework/command_channel.hpp"
#include "framework/core_plugins.hpp"
#include "framework/empty_plugin.hpp"
#include "framework/event_hub.hpp"
#include "framework/main_thread.hpp"
#include "framework/percent_decode.hpp"
#include "framework/router.hpp"

namespace tq::framework {
namespace {

// The same value is sent by request() and passed to admit_request as the expected secret.
constexpr const char* kSecret = "s3cret";

// Builds a request that passes every check of admit_request. A test then changes one property, so
// the resulting status can be put down to that change alone.
ChannelRequest request(std::string command, std::string body = "{}") {
  ChannelRequest r;
  r.uri = "ipc://localhost/" + std::move(command);
  r.method = "POST";
  // The positions matter: tests overwrite the content type as headers[0], the secret as headers[1]
  // and the origin as headers[2]. A new header belongs at the end.
  r.headers = {{"Content-Type", "application/json"}, {"X-Tallyquill-Secret", kSecret},
               {"Origin", "tallyquill://localhost"}};
  r.body = std::move(body);
  r.from_main_view = true;
  return r;
}

TEST(AdmitRequest, AdmitsOnlyTheMainViewsTopFrameOnTheAssetOrigin) {
  struct Case {
    const char* label;
    std::function<void(ChannelRequest&)> change;
    int status;  // 0: admitted
  };
  const std::vector<Case> cases = {
      {"as the bridge sends it", [](ChannelRequest&) {}, 0},
      {"same-origin request without Origin", [](ChannelRequest& r) { std::erase_if(r.headers, [](auto& h) { return h.name == "Origin"; }); }, 0},
      {"another view", [](ChannelRequest& r) { r.from_main_view = false; }, 403},
      {"foreign origin", [](ChannelRequest& r) { r.headers[2].value = "https://example.com"; }, 403},
      {"opaque origin", [](ChannelRequest& r) { r.headers[2].value = "null"; }, 403},
      {"origin prefix trick", [](ChannelRequest& r) { r.headers[2].value = "tallyquill://localhost.evil"; }, 403},
      {"no secret (a subframe)", [](ChannelRequest& r) { std::erase_if(r.headers, [](auto& h) { return h.name == "X-Tallyquill-Secret"; }); }, 403},
      {"wrong secret", [](ChannelRequest& r) { r.headers[1].value = "guess"; }, 403},
      {"not a POST", [](ChannelRequest& r) { r.method = "GET"; }, 405},
      {"malformed JSON", [](ChannelRequest& r) { r.body = "{\"level\":"; }, 400},
      {"not the channel", [](ChannelRequest& r) { r.uri = "ipc://elsewhere/app_quit"; }, 404},
      {"empty name", [](ChannelRequest& r) { r.uri = "ipc://localhost/"; }, 404},
      {"bad escape", [](ChannelRequest& r) { r.uri = "ipc://localhost/a%2"; }, 404},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh request, so changes do not pile up from one case to the next.
    auto r = request("frontend_log");
    c.change(r);
    auto admitted = admit_request(r, kSecret);
    // An admitted request counts as 0, which lets one column of the table hold both outcomes.
    EXPECT_EQ(admitted ? 0 : admitted.error().status, c.status) << c.label;
  }
  EXPECT_FALSE(admit_request(request("frontend_log"), "").has_value()) << "an empty secret admits nobody";
}

// Copying or printing a value recurses per level: a body this deep would take the program down in
// whichever command touched it, so the channel refuses it while arguments of ordinary depth pass.
TEST(AdmitRequest, RefusesJsonNestedTooDeeply) {
  // Puts depth arrays around inner as the "values" argument. The object around them is one more
  // level, so nested(100, ...) is 101 levels deep in all.
  auto nested = [](int depth, std::string inner) {
    return R"({"db":"sqlite:tallyquill.db","query":"SELECT ?","values":)" + std::string(depth, '[') + inner +
           std::string(depth, ']') + "}";
  };
  auto deep = admit_request(request("plugin:sql|select", nested(200000, "1")), kSecret);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().status, 400);
  // The refusal's body is itself JSON, a quoted string, so it is parsed before the texts are
  // compared.
  EXPECT_EQ(nlohmann::json::parse(deep.error().body),
            "invalid args `body` for command `plugin:sql|select`: the body is nested too deeply");
  EXPECT_TRUE(admit_request(request("plugin:sql|select", nested(100, "1")), kSecret));
  // The escaped quote in the middle does not end the string. A depth count that took it for the
  // end would see the 200 braces after it as real levels and refuse the body.
  const std::string brackets_in_text = "\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"";
  EXPECT_TRUE(admit_request(request("plugin:sql|select", nested(2, brackets_in_text)), kSecret))
      << "brackets inside strings do not count";
  // With 100 arrays admitted and 129 refused, the limit is pinned to the range between them.
  EXPECT_FALSE(admit_request(request("plugin:sql|select", nested(129, "1")), kSecret));
}

TEST(AdmitRequest, RefusalsNameTheCommandAndCarryJson) {
  auto r = request("app_quit");
  r.from_main_view = false;
  auto refused = admit_request(r, kSecret);
  ASSERT_FALSE(refused);
  // The refusal names the command, so the name has to be read from the address even for a caller
  // that is turned away.
  EXPECT_EQ(nlohmann::json::parse(refused.error().body), "Command app_quit not allowed by ACL");

  // The channel's own refusal of a body is readable by the page too: without the CORS header its
  // fetch would fail with no text at all.
  const HttpResponse too_large = body_refusal(413, "the request body is too large");
  EXPECT_EQ(too_large.status, 413);
  EXPECT_EQ(nlohmann::json::parse(too_large.body), "the request body is too large");
  // The header is looked for by its lower-case name and must allow exactly the asset origin, the
  // one the page runs on.
  EXPECT_TRUE(std::ranges::any_of(too_large.headers, [](const Header& h) {
    return h.name == "access-control-allow-origin" && h.value == "tallyquill://localhost";
  }));
}

TEST(AdmitRequest, ReadsNamesArgumentsAndRawBodies) {
  // %3A stands for ":" and %7C for "|". The name must be decoded before routing, because the
  // router looks for these two characters to find the plugin.
  auto json_call = admit_request(request("plugin%3Asql%7Cexecute", R"({"db":"sqlite:tallyquill.db"})"), kSecret);
  ASSERT_TRUE(json_call);
  EXPECT_EQ(json_call->name, "plugin:sql|execute");
  EXPECT_EQ(json_call->args["db"], "sqlite:tallyquill.db");
  EXPECT_EQ(json_call->window_label, "main");
  EXPECT_EQ(json_call->origin, "tallyquill://localhost");
  EXPECT_EQ(json_call->header("x-tallyquill-secret"), kSecret) << "names are lower-cased";
  EXPECT_EQ(json_call->body, R"({"db":"sqlite:tallyquill.db"})") << "the raw text stays available";

  // An empty JSON body counts as an empty argument object instead of malformed JSON, so a command
  // without arguments can be sent with no body.
  EXPECT_EQ(admit_request(request("app_quit", ""), kSecret)->args, nlohmann::json::object());

  // The explicit length 7 keeps the NUL and the 0xFF byte; without it the string would end after
  // "%PDF-". Such a body has to arrive unchanged.
  auto raw = request("save_pdf", std::string("%PDF-\0\xff", 7));
  raw.headers[0].value = "application/octet-stream";
  raw.headers.push_back({"X-Suggested-Name", "a.pdf"});
  auto raw_call = admit_request(raw, kSecret);
  ASSERT_TRUE(raw_call);
  // A body that is not JSON has no arguments, so args is null, not an empty object, and a command
  // can tell the two kinds of call apart.
  EXPECT_TRUE(raw_call->args.is_null());
  EXPECT_EQ(raw_call->body, std::string("%PDF-\0\xff", 7));
  EXPECT_EQ(raw_call->header("x-suggested-name"), "a.pdf");
}

// One decoder serves the channel's names, the headers commands read and the asset paths; only a
// "%" without two hexadecimal digits is read differently (refused, or kept as written).
TEST(PercentDecode, StrictRefusesBadEscapesAndLenientKeepsThem) {
  struct Case {
    std::string_view encoded;
    std::optional<std::string> strict;
    std::string lenient;
  };
  // In "%%41" the first "%" is followed by "%4", which is not hexadecimal. The strict decoder
  // refuses the whole text, while the lenient one keeps that character, goes on with the next and
  // turns %41 into "A", giving "%A". A plus sign stays a plus sign, unlike in form data.
  const Case cases[] = {
      {"%41", "A", "A"},
      {"%4a%4A", "JJ", "JJ"},
      {"a+b c", "a+b c", "a+b c"},
      {"%C3%A9", "\xC3\xA9", "\xC3\xA9"},
      {"%00", std::string(1, '\0'), std::string(1, '\0')},
      {"100%", std::nullopt, "100%"},
      {"%4", std::nullopt, "%4"},
      {"%G1x", std::nullopt, "%G1x"},
      {"%%41", std::nullopt, "%A"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.encoded), c.strict) << c.encoded;
    EXPECT_EQ(percent_decode_lenient(c.encoded), c.lenient) << c.encoded;
  }
  EXPECT_EQ(command_name_from_uri("ipc://localhost/a%2"), std::nullopt);
  EXPECT_EQ(command_name_from_uri("ipc://localhost/a%00b"), std::nullopt) << "no NUL in a command name";
  // The query and the fragment are cut off and do not become part of the command name.
  EXPECT_EQ(command_name_from_uri("ipc://localhost/app_quit?x#y"), "app_quit");
}

TEST(ReplyResponse, CarriesExactJsonValues) {
  // A command with nothing to return still sends the JSON text null, so the page can parse every
  // such reply the same way.
  EXPECT_EQ(reply_response({true, nullptr}).body, "null");
  EXPECT_EQ(reply_response({true, nullptr}).status, 200);
  const auto refused = reply_response({false, "SqlRefused"});
  EXPECT_EQ(refused.status, 400);
  // The quotes belong to the body: an error is sent as a JSON string, not as bare text.
  EXPECT_EQ(refused.body, "\"SqlRefused\"");
  // Host strings reach the page as JSON data: quotes and script-looking text stay inert.
  EXPECT_EQ(nlohmann::json::parse(reply_response({true, "</script>\"'\u2028"}).body), "</script>\"'\u2028");
}

TEST(ReplyResponse, SendsBytesAsThemselves) {
  // The literal has nine characters, and the length 10 takes in its closing NUL as well. NUL, 0xFF
  // and quotes are the bytes that JSON or C string handling would change or cut.
  const std::string bytes("PK\x03\x04\0\xff\"x\"", 10);
  // When the third member of Reply holds bytes, they become the body and the null value beside
  // them is not sent.
  const auto answer = reply_response({true, nullptr, bytes});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, bytes);
  const auto type = std::ranges::find(answer.headers, std::string("content-type"), &Header::name);
  ASSERT_NE(type, answer.headers.end());
  EXPECT_EQ(type->value, "application/octet-stream");
}

// Keeps the reply that a responder delivers. The responder's callback points back at this object,
// so the recorder must live until the answer has arrived.
struct Recorder {
  std::optional<Reply> reply;
  Responder responder() {
    return Responder([this](Reply r) { reply = std::move(r); });
  }
};

// Answers with its own name, the command and the grant it was given, so a test can see from the
// reply how the router split the name and what the access check passed on.
class NamedPlugin final : public Plugin {
 public:
  explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
  [[nodiscard]] std::string_view name() const override { return name_; }
  void handle(const CommandCall&, std::string_view command, const Grant& grant, Responder reply) override {
    reply.resolve({{"plugin", name_}, {"command", command}, {"grant", grant.permissions}});
  }

 private:
  std::string name_;
};

TEST(CommandRouter, ChecksAccessThenRoutesToPluginsOrTheHandler) {
  StateRegistry state;
  AppHandle app(state, nullptr);
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<NamedPlugin>("sql"));
  plugins.push_back(make_empty_plugin("fs"));
  std::vector<std::string> seen;
  CommandRouter router(
      plugins,
      [](const CommandCall& call) -> std::expected<Grant, std::string> {
        if (call.name == "plugin:sql|forbidden") return std::unexpected(command_not_allowed(call.name));
        Grant grant;
        grant.permissions = {"sql:default"};
        return grant;
      },
      [&](AppHandle&, CommandCall& call, Responder& reply) {
        seen.push_back(call.name);
        // The exception leaves the handler with the call unanswered; the router has to turn it
        // into a rejection carrying the exception's text.
        if (call.name == "throws") throw std::runtime_error("PrintFailed: boom");
        // Returning false without answering means the name is unknown here, and the router then
        // replies "not found". True means the handler has dealt with the call.
        if (call.name != "app_quit") return false;
        reply.resolve(nullptr);
        return true;
      },
      app);

  auto route = [&](const std::string& name) {
    Recorder r;
    CommandCall call;
    call.name = name;
    router.route(std::move(call), r.responder());
    // Reading the reply straight away relies on the router, these plugins and this handler
    // answering before route() returns. A plugin that answered later from a worker would leave the
    // optional empty.
    return *r.reply;
  };

  EXPECT_EQ(route("plugin:sql|execute").value["command"], "execute");
  EXPECT_EQ(route("plugin:sql|execute").value["grant"], nlohmann::json({"sql:default"}));
  EXPECT_EQ(route("plugin:sql|forbidden").value, "Command plugin:sql|forbidden not allowed by ACL");
  EXPECT_EQ(route("plugin:fs|read_file").value, "Command plugin:fs|read_file not found");
  EXPECT_EQ(route("plugin:nope|x").value, "Command plugin:nope|x not found");
  // Without a "|" there is no command part. The call is answered as not found and, as the list of
  // seen names shows, is not offered to the handler either.
  EXPECT_EQ(route("plugin:sql").value, "Command plugin:sql not found");
  EXPECT_TRUE(route("app_quit").ok);
  EXPECT_EQ(route("App_Quit").value, "Command App_Quit not found");
  EXPECT_EQ(route("throws").value, "PrintFailed: boom");
  EXPECT_EQ(seen, (std::vector<std::string>{"app_quit", "App_Quit", "throws"})) << "plugins never reach the handler";
}

TEST(DefaultAccessCheck, AdmitsOnlyTheMainWindowOnTheAssetOrigin) {
  CommandCall call;
  call.name = "app_quit";
  call.window_label = "main";
  call.origin = "tallyquill://localhost";
  EXPECT_TRUE(default_access_check(call));
  // The label and the origin are spoiled one at a time, with the label put back first, so each
  // check is shown to refuse on its own.
  call.window_label = "other";
  EXPECT_EQ(default_access_check(call).error(), "Command app_quit not allowed by ACL");
  call.window_label = "main";
  call.origin = "https://example.com";
  EXPECT_FALSE(default_access_check(call));
}

TEST(Responder, AnswersExactlyOnceAndRejectsWhenDropped) {
  std::vector<Reply> replies;
  {
    Responder reply([&](Reply r) { replies.push_back(std::move(r)); });
    // Moving hands over the duty to answer and leaves the source counting as answered. When both
    // go out of scope, only the new owner sends the rejection, hence the single reply expected
    // below.
    Responder moved = std::move(reply);
    EXPECT_TRUE(reply.answered());
  }
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(replies[0].value, "command dropped without an answer");

  Responder once([&](Reply r) { replies.push_back(std::move(r)); });
  // The first answer wins and the next two calls do nothing. The total of 2 is the rejection from
  // the dropped responder plus this one.
  once.resolve(1);
  once.resolve(2);
  once.reject("x");
  EXPECT_EQ(replies.size(), 2u);
}

TEST(EventHub, QueuesUntilThePageIsReadyThenDeliversInOrder) {
  std::vector<std::string> delivered;
  EventHub hub([&](const std::string& message) { delivered.push_back(message); });
  hub.emit("updates://changed", {{"phase", "checking"}});
  // The payload looks like markup on purpose: it has to come out of the JSON message as the same
  // text.
  hub.emit("updates://changed", "</script><script>alert(1)</script>");
  EXPECT_TRUE(delivered.empty());
  // Both waiting events go out during this call, in the order they were emitted; from here on emit
  // delivers at once.
  hub.page_ready();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(delivered[0]), (nlohmann::json{{"event", "updates://changed"}, {"payload", {{"phase", "checking"}}}}));
  EXPECT_EQ(nlohmann::json::parse(delivered[1])["payload"], "</script><script>alert(1)</script>");
  hub.emit("x", 1);
  EXPECT_EQ(delivered.size(), 3u);
  hub.page_unloaded();
  hub.emit("x", 2);
  EXPECT_EQ(delivered.size(), 3u) << "a reloading page is not ready";
}

TEST(EventPlugin, ListensAndUnlistens) {
  EventHub hub([](const std::string&) {});
  auto plugin = make_event_plugin(hub);
  // Calls the plugin directly with an empty grant, so neither the router nor the access check
  // takes part.
  auto send = [&](std::string command, nlohmann::json args) {
    Recorder r;
    CommandCall call;
    call.name = "plugin:event|" + command;
    call.args = std::move(args);
    plugin->handle(call, command, {}, r.responder());
    return *r.reply;
  };
  auto id = send("listen", {{"event", kCloseRequestedEvent}});
  ASSERT_TRUE(id.ok);
  EXPECT_TRUE(hub.has_listener(kCloseRequestedEvent));
  // The id goes back exactly as listen returned it, and the event has no listener left afterwards.
  EXPECT_TRUE(send("unlisten", {{"event", kCloseRequestedEvent}, {"eventId", id.value}}).ok);
  EXPECT_FALSE(hub.has_listener(kCloseRequestedEvent));
  EXPECT_EQ(send("listen", nlohmann::json::object()).value,
            "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen missing required key event");
  EXPECT_FALSE(send("unlisten", {{"event", "x"}, {"eventId", "1"}}).ok);
}

TEST(WorkerPools, RunTasksOffTheMainThread) {
  // The thread that runs the tests counts as the main thread, which makes the two false results
  // below meaningful.
  EXPECT_TRUE(on_main_thread());
  std::promise<bool> async_main;
  std::promise<bool> blocking_main;
  spawn([&] { async_main.set_value(on_main_thread()); });
  spawn_blocking([&] { blocking_main.set_value(on_main_thread()); });
  // Waiting on both futures also keeps the promises alive until the tasks, which hold references
  // to them, have set their values.
  EXPECT_FALSE(async_main.get_future().get());
  EXPECT_FALSE(blocking_main.get_future().get());

  // A task that blocks does not starve the next one.
  std::promise<void> release;
  std::promise<void> second_ran;
  // The future is shared so that the closure can be copied, which a plain std::future would
  // prevent. The task holds its worker until release is set.
  spawn([f = release.get_future().share()] { f.wait(); });
  spawn([&] { second_ran.set_value(); });
  // If the pool ran one task at a time, this wait would never end, because the first task is let
  // go only on the next line.
  second_ran.get_future().wait();
  release.set_value();
}

TEST(WorkerPools, AThrowingTaskRejectsItsCommandAndTheProcessGoesOn) {
  // The same rule is checked for both pools, with false for spawn_command and true for
  // spawn_blocking_command.
  for (const bool blocking : {false, true}) {
    std::promise<Reply> replied;
    Responder reply([&](Reply r) { replied.set_value(std::move(r)); });
    auto failing = [](Responder&) { throw std::runtime_error("the spooler is gone"); };
    if (blocking)
      spawn_blocking_command(std::move(reply), failing);
    else
      spawn_command(std::move(reply), failing);
    // The reply comes from a worker, so the test waits for it here. A promise accepts one value
    // only, so the callback must not run twice.
    const Reply got = replied.get_future().get();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.value, "the spooler is gone");
  }
  // A task that answered before throwing keeps its answer.
  std::promise<Reply> answered;
  spawn_blocking_command(Responder([&](Reply r) { answered.set_value(std::move(r)); }), [](Responder& reply) {
    // The answer is already out when the exception follows, so the rejection that would normally
    // come from it must be dropped by the responder.
    reply.resolve(1);
    throw std::runtime_error("late");
  });
  EXPECT_EQ(answered.get_future().get().value, 1);
  // A plain task's exception stops at the pool; the pool still runs the next task.
  std::promise<void> next;
  // There is no responder here to pass the error to. If the exception left the worker's thread
  // function, std::terminate would end the whole test program.
  spawn_blocking([] { throw std::runtime_error("nobody to answer"); });
  spawn_blocking([&] { next.set_value(); });
  next.get_future().wait();
}

}  // namespace
}  // namespace tq::framework
