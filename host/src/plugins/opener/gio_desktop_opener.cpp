/*
 * Shows items and opens addresses through GIO without blocking the main thread. Showing an item is
 * a chain of callbacks: get the session bus, ask the file manager, and if either step fails open
 * the containing folder by its address. The state of a request travels as the callbacks' user data
 * and has one owner at a time, and the step that ends the chain calls done.
 */
#include <memory>
#include <utility>

#include <gio/gio.h>

#include "framework/gtk/handles.hpp"
#include "plugins/opener/desktop_opener.hpp"

namespace tq::plugins {
namespace {

using framework::gtk::GCharPtr;
using framework::gtk::GErrorPtr;

// Serves as both the bus name and the interface name in the call below.
constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
// A file manager that stays silent this long counts as failed, and the folder is opened instead.
constexpr int kCallTimeoutMs = 5000;

struct Pending {
  std::filesystem::path file;
  DesktopOpener::Done done;
};

// The C callback can carry just a pointer, so done moves to the heap; release hands it to GIO and
// the callback takes it back.
void launch_uri(const std::string& uri, DesktopOpener::Done done) {
  auto pending = std::make_unique<DesktopOpener::Done>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<DesktopOpener::Done> done(static_cast<DesktopOpener::Done*>(data));
        GError* raw = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &raw)) return (*done)({});
        GErrorPtr error(raw);
        (*done)(std::unexpected(std::string(error ? error->message : "the address could not be opened")));
      },
      pending.release());
}

// No file manager answered on the bus: show the folder at least.
void open_folder_instead(std::unique_ptr<Pending> pending) {
  GCharPtr uri(g_filename_to_uri(pending->file.parent_path().c_str(), nullptr, nullptr));
  if (!uri) return pending->done(std::unexpected(std::string("the folder could not be shown")));
  launch_uri(uri.get(), std::move(pending->done));
}

void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  // Held just to be freed: its text is not passed on, since the fallback reports its own outcome.
  GErrorPtr error(raw);
  // Any reply means success; its contents are not looked at.
  if (reply != nullptr) {
    g_variant_unref(reply);
    return pending->done({});
  }
  open_folder_instead(std::move(pending));
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &raw);
  GErrorPtr error(raw);
  if (bus == nullptr) return open_folder_instead(std::move(pending));
  GCharPtr uri(g_filename_to_uri(pending->file.c_str(), nullptr, nullptr));
  GVariantBuilder items;
  // The call takes a list of addresses and a startup id; here that is one address and an empty id.
  // g_variant_new uses up the builder, and the call takes the floating result, so neither is freed
  // here.
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri.get());
  g_dbus_connection_call(bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
                         g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                         nullptr, on_show_items, pending.release());
  // Drops the reference from g_bus_get_finish; the running call keeps its own.
  g_object_unref(bus);
}

class GioDesktopOpener final : public DesktopOpener {
 public:
  void show_item(const std::filesystem::path& file, Done done) override {
    // The path is copied because the caller's reference may be gone by the time the bus answers.
    auto pending = std::make_unique<Pending>(Pending{file, std::move(done)});
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, pending.release());
  }
  void open_uri(const std::string& uri, Done done) override { launch_uri(uri, std::move(done)); }
};

}  // namespace

std::unique_ptr<DesktopOpener> make_gio_desktop_opener() { return std::make_unique<GioDesktopOpener>(); }

}  // namespace tq::plugins
