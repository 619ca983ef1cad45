/*
 * Tests the opener plugin from two sides: its rules on addresses and paths against a recorder that
 * opens nothing, and its real desktop opener against a fake file manager on a private D-Bus
 * session. The grants come from the program's access policy, so a change to the allowed addresses
 * shows up here. Each call is answered by running this thread's GLib main context until the
 * responder has fired.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "config/access_policy.hpp"
#include "plugins/opener/opener_plugin.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_folder.hpp"

namespace {

using nlohmann::json;
using tq::testing::plugin_call;

// Answers the plugin's call while running the GLib main context of this thread (D-Bus replies and
// launches arrive there, as on the program's main thread).
tq::framework::Reply invoke_on_loop(tq::framework::Plugin& plugin, const tq::framework::CommandCall& call,
                                    const tq::framework::Grant& grant) {
  std::optional<tq::framework::Reply> reply;
  // Keeps what follows the bar: `plugin:opener|open_url` gives `open_url`. Without a bar, `npos +
  // 1` wraps to 0 and the whole name is kept.
  const auto command = call.name.substr(call.name.find('|') + 1);
  plugin.handle(call, command, grant, tq::framework::Responder([&](tq::framework::Reply r) { reply = std::move(r); }));
  // Monotonic time counts in microseconds, so this is 20,000,000 ahead, and a change of the wall
  // clock does not move it.
  const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!reply && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  // A text of its own, so that a missing answer is not mistaken for a refusal by the plugin.
  return reply.value_or(tq::framework::Reply{false, "no answer"});
}

// The result is dereferenced unchecked, so `name` must be a command the policy allows.
tq::framework::Grant grant_of(const std::string& name) {
  tq::framework::CommandCall call = plugin_call("opener", name, nullptr);
  return *tq::config::check_access(call);
}

// Records what would have been opened.
class RecordingOpener final : public tq::plugins::DesktopOpener {
 public:
  // Entries carry a `show:` or `open:` prefix, so a test sees which of the two methods was reached
  // as well as with what.
  std::vector<std::string> opened;
  void show_item(const std::filesystem::path& file, Done done) override {
    opened.push_back("show:" + file.string());
    done({});
  }
  void open_uri(const std::string& uri, Done done) override {
    opened.push_back("open:" + uri);
    done({});
  }
};

TEST(OpenerPlugin, OpensOnlyAddressesInItsScopeAndNeverWithAProgram) {
  auto recorder = std::make_shared<RecordingOpener>();
  tq::plugins::OpenerPlugin opener(recorder);
  const auto grant = grant_of("open_url");
  auto call = [&](json args) { return invoke_on_loop(opener, plugin_call("opener", "open_url", std::move(args)), grant); };

  EXPECT_TRUE(call({{"url", "mailto:office@example.com"}}).ok);
  // A null `with` counts as no program at all.
  EXPECT_TRUE(call({{"url", "https://wa.me/971500000000"}, {"with", nullptr}}).ok);
  EXPECT_EQ(call({{"url", "https://example.com"}}).value, "Not allowed to open url https://example.com");
  // The address alone would pass, as the `mailto:` case above does, so it is the named program
  // that gets this refused.
  EXPECT_EQ(call({{"url", "mailto:a@b.c"}, {"with", "/usr/bin/xterm"}}).value,
            "Not allowed to open url mailto:a@b.c with /usr/bin/xterm");
  EXPECT_EQ(call({{"url", "file:///etc/passwd"}}).value, "Not allowed to open url file:///etc/passwd");
  // Without the scope the policy hands along, nothing opens.
  EXPECT_FALSE(invoke_on_loop(opener, plugin_call("opener", "open_url", {{"url", "mailto:a@b.c"}}), {}).ok);
  // The exact list shows that the two allowed addresses arrived unchanged and in order, and that
  // none of the refused ones reached the desktop.
  EXPECT_EQ(recorder->opened, (std::vector<std::string>{"open:mailto:office@example.com", "open:https://wa.me/971500000000"}));
}

TEST(OpenerPlugin, RevealNeedsAnExistingAbsolutePath) {
  auto recorder = std::make_shared<RecordingOpener>();
  tq::plugins::OpenerPlugin opener(recorder);
  const auto grant = grant_of("reveal_item_in_dir");
  EXPECT_FALSE(invoke_on_loop(opener, plugin_call("opener", "reveal_item_in_dir", {{"path", "/nonexistent/x.pdf"}}), grant).ok);
  EXPECT_FALSE(invoke_on_loop(opener, plugin_call("opener", "reveal_item_in_dir", {{"path", "relative.pdf"}}), grant).ok);
  EXPECT_FALSE(invoke_on_loop(opener, plugin_call("opener", "reveal_item_in_dir", json::object()), grant).ok);
  // Refusing is not enough: the desktop must not have been asked either.
  EXPECT_TRUE(recorder->opened.empty());
}

// A file manager on a private session bus, answering org.freedesktop.FileManager1.ShowItems.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

// Reached through the user data pointer of the D-Bus callbacks. They run on this thread's main
// context, the one the test itself turns, so no lock is needed.
struct FakeFileManager {
  std::vector<std::string> shown;
  bool named = false;
};

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
               GDBusMethodInvocation* invocation, gpointer data) {
  auto* fm = static_cast<FakeFileManager*>(data);
  if (g_strcmp0(method, "ShowItems") == 0) {
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    // The iterator is allocated and has to be freed below. Strings read with `&s` are borrowed
    // from `params`: they are not freed, and the vector keeps its own copies.
    g_variant_get(params, "(as&s)", &uris, &startup);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri)) fm->shown.emplace_back(uri);
    g_variant_iter_free(uris);
  }
  // The method has no return values, but the caller still waits for this empty reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

TEST(OpenerPlugin, RevealsThroughTheFileManagerOverDBus) {
  // The private bus needs this program, so the test is skipped where it is not installed.
  if (gchar* daemon = g_find_program_in_path("dbus-daemon"); daemon == nullptr) {
    GTEST_SKIP() << "dbus-daemon is not installed";
  } else {
    g_free(daemon);
  }
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);  // points DBUS_SESSION_BUS_ADDRESS at a private bus
  {
    // A private connection for the fake service. The message bus flag makes it register with the
    // bus, without which it could not own a name.
    GDBusConnection* service = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    FakeFileManager fm;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const GDBusInterfaceVTable vtable{on_method, nullptr, nullptr, {}};
    // Registered before the name is requested, so a caller that finds the name also finds the
    // object behind it.
    const guint object = g_dbus_connection_register_object(service, "/org/freedesktop/FileManager1",
                                                           node->interfaces[0], &vtable, &fm, nullptr, nullptr);
    // Owning the name is only a request at this point. The callback that confirms it arrives
    // through the main context, so the loop below turns that until `named` is set; revealing
    // earlier could find no file manager.
    const guint owner = g_bus_own_name_on_connection(
        service, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) { static_cast<FakeFileManager*>(data)->named = true; },
        nullptr, &fm, nullptr);
    while (!fm.named) g_main_context_iteration(nullptr, TRUE);

    tq::testing::TempFolder temp;
    const auto file = temp.path() / "Cheques 2026.pdf";
    // The file has to exist, since the plugin refuses to reveal a missing one.
    std::ofstream(file) << "%PDF";
    tq::plugins::OpenerPlugin opener(tq::plugins::make_gio_desktop_opener());
    // The loop that waits for the answer also serves the fake's `ShowItems`, as both live on this
    // thread. Blocking here without turning the context would leave that call unanswered.
    auto reply = invoke_on_loop(opener, plugin_call("opener", "reveal_item_in_dir", {{"path", file.string()}}),
                                grant_of("reveal_item_in_dir"));
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    EXPECT_EQ(fm.shown, std::vector<std::string>{uri});  // "Cheques%202026.pdf": a URI, never shell text
    g_free(uri);

    // Taken down in the reverse order of its set-up: first the name, then the object, and the
    // connection last.
    g_bus_unown_name(owner);
    g_dbus_connection_unregister_object(service, object);
    g_dbus_node_info_unref(node);
    g_dbus_connection_close_sync(service, nullptr, nullptr);
    g_object_unref(service);
  }
  // Comes after the inner block, so the opener and the service connection are gone before their
  // bus stops.
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

}  // namespace
