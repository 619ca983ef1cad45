/*
 * Decides whether a page command may run and which scopes go with it. check_access first compares
 * the caller's origin and window with the one pair admitted, then looks a plugin command up in a
 * compiled-in table and turns the row found into a grant with a permission name and scopes.
 * Commands without the plugin prefix get an empty grant. check_url_open is the separate test of an
 * address, standing for the scope that the table attaches to opener|open_url. The tables are
 * constants and the functions keep no state, so calls may come in any order.
 */
#include "config/access_policy.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include <glib.h>

#include "framework/origins.hpp"

namespace tq::config {
namespace {

// Names that begin with this are looked up in kAllowed; other names take the path for the
// program's own commands in check_access.
constexpr std::string_view kPluginPrefix = "plugin:";

// The one window and the one page origin every grant names.
constexpr std::string_view kGrantWindow = framework::kMainWindowLabel;
// Compared as a whole with the caller's origin, so a longer origin that merely starts the same way
// does not pass.
constexpr std::string_view kOwnPagesOrigin = framework::kAssetOrigin;

// The messaging service whose click-to-chat links may be opened (its secure-web host, any path).
constexpr std::string_view kClickToChatHost = "wa.me";

// Not admitted, among others: every updater command (the host drives updates itself), dialog ask and
// confirm, fs size and the security-scoped-resource commands, and every window command that creates,
// closes, hides, shows, centres, resizes or moves a window.
constexpr std::array<PolicyEntry, 129> kAllowed{{
    // app (8)
    {"app", "bundle_type", {}}, {"app", "identifier", {}}, {"app", "name", {}}, {"app", "register_listener", {}},
    {"app", "remove_listener", {}}, {"app", "supports_multiple_windows", {}}, {"app", "version", {}},
    {"app", "framework_version", {}},
    // dialog (3)
    {"dialog", "message", {}}, {"dialog", "open", {}}, {"dialog", "save", {}},
    // event (4)
    {"event", "emit", {}}, {"event", "emit_to", {}}, {"event", "listen", {}}, {"event", "unlisten", {}},
    // fs (24)
    {"fs", "copy_file", {}}, {"fs", "create", {}}, {"fs", "exists", {}}, {"fs", "fstat", {}}, {"fs", "ftruncate", {}},
    {"fs", "lstat", {}}, {"fs", "mkdir", {}}, {"fs", "open", {}}, {"fs", "read", {}}, {"fs", "read_dir", {}},
    {"fs", "read_file", {}}, {"fs", "read_text_file", {}}, {"fs", "read_text_file_lines", {}},
    {"fs", "read_text_file_lines_next", {}}, {"fs", "remove", {}}, {"fs", "rename", {}}, {"fs", "seek", {}},
    {"fs", "stat", {}}, {"fs", "truncate", {}}, {"fs", "unwatch", {}}, {"fs", "watch", {}}, {"fs", "write", {}},
    {"fs", "write_file", {}}, {"fs", "write_text_file", {}},
    // image (5)
    {"image", "from_bytes", {}}, {"image", "from_path", {}}, {"image", "new", {}}, {"image", "rgba", {}},
    {"image", "size", {}},
    // menu (22)
    {"menu", "append", {}}, {"menu", "create_default", {}}, {"menu", "get", {}}, {"menu", "insert", {}},
    {"menu", "is_checked", {}}, {"menu", "is_enabled", {}}, {"menu", "items", {}}, {"menu", "new", {}},
    {"menu", "popup", {}}, {"menu", "prepend", {}}, {"menu", "remove", {}}, {"menu", "remove_at", {}},
    {"menu", "set_accelerator", {}}, {"menu", "set_as_app_menu", {}}, {"menu", "set_as_help_menu_for_nsapp", {}},
    {"menu", "set_as_window_menu", {}}, {"menu", "set_as_windows_menu_for_nsapp", {}}, {"menu", "set_checked", {}},
    {"menu", "set_enabled", {}}, {"menu", "set_icon", {}}, {"menu", "set_text", {}}, {"menu", "text", {}},
    // opener (2)
    {"opener", "open_url", kUrlOpenScope}, {"opener", "reveal_item_in_dir", {}},
    // path (8)
    {"path", "basename", {}}, {"path", "dirname", {}}, {"path", "extname", {}}, {"path", "is_absolute", {}},
    {"path", "join", {}}, {"path", "normalize", {}}, {"path", "resolve", {}}, {"path", "resolve_directory", {}},
    // resources (1)
    {"resources", "close", {}},
    // sql (5); each is filtered further by the SQL guard
    {"sql", "close", {}}, {"sql", "execute", {}}, {"sql", "execute_many", {}}, {"sql", "load", {}},
    {"sql", "select", {}},
    // tray (12)
    {"tray", "get_by_id", {}}, {"tray", "new", {}}, {"tray", "remove_by_id", {}}, {"tray", "set_icon", {}},
    {"tray", "set_icon_as_template", {}}, {"tray", "set_icon_with_as_template", {}}, {"tray", "set_menu", {}},
    {"tray", "set_show_menu_on_left_click", {}}, {"tray", "set_temp_dir_path", {}}, {"tray", "set_title", {}},
    {"tray", "set_tooltip", {}}, {"tray", "set_visible", {}},
    // webview (5)
    {"webview", "get_all_webviews", {}}, {"webview", "internal_toggle_devtools", {}}, {"webview", "print", {}},
    {"webview", "webview_position", {}}, {"webview", "webview_size", {}},
    // window (30)
    {"window", "activity_name", {}}, {"window", "available_monitors", {}}, {"window", "current_monitor", {}},
    {"window", "cursor_position", {}}, {"window", "destroy", {}}, {"window", "get_all_windows", {}},
    {"window", "inner_position", {}}, {"window", "inner_size", {}}, {"window", "internal_toggle_maximize", {}},
    {"window", "is_always_on_top", {}}, {"window", "is_closable", {}}, {"window", "is_decorated", {}},
    {"window", "is_enabled", {}}, {"window", "is_focused", {}}, {"window", "is_fullscreen", {}},
    {"window", "is_maximizable", {}}, {"window", "is_maximized", {}}, {"window", "is_minimizable", {}},
    {"window", "is_minimized", {}}, {"window", "is_resizable", {}}, {"window", "is_visible", {}},
    {"window", "monitor_from_point", {}}, {"window", "outer_position", {}}, {"window", "outer_size", {}},
    {"window", "primary_monitor", {}}, {"window", "scale_factor", {}}, {"window", "scene_identifier", {}},
    {"window", "set_title", {}}, {"window", "theme", {}}, {"window", "title", {}},
}};

// Handed out by own_commands(); check_access does not consult it, so adding a name here does not
// by itself admit or refuse anything. Keep the array size equal to the number of names: too small
// a size fails to compile, too large a size leaves empty names at the end.
constexpr std::array<std::string_view, 12> kOwnCommands{
    "app_quit",           "frontend_log",    "installer_language", "list_printers",
    "update_status",      "update_check",    "print_native",       "print_queue_report",
    "print_job_state",    "print_job_answer", "save_pdf",          "update_install"};

// Exact, case-sensitive match on both parts; null means the command is not admitted. The pointer
// refers to the constant table and stays valid for the whole run. The table's size of 129 has to
// equal its number of rows, because a surplus element would be an empty entry, which "plugin:|"
// would match.
const PolicyEntry* find_entry(std::string_view plugin, std::string_view command) {
  auto it = std::ranges::find_if(kAllowed, [&](const PolicyEntry& e) { return e.plugin == plugin && e.command == command; });
  return it == kAllowed.end() ? nullptr : &*it;
}

// The row {"fs", "read_text_file"} becomes "fs:allow-read-text-file". The replacement runs over
// the whole text, so an underscore in a plugin name would turn into a hyphen too.
std::string permission_id(const PolicyEntry& entry) {
  std::string id = std::string(entry.plugin) + ":allow-" + std::string(entry.command);
  std::ranges::replace(id, '_', '-');
  return id;
}

// The " with ..." part appears only when a program was named.
std::string not_allowed_to_open(std::string_view url, const std::optional<std::string>& program) {
  return "Not allowed to open url " + std::string(url) + (program ? " with " + *program : std::string());
}

// Lets unique_ptr release the parsed address on every return path; it does not call this for a
// null pointer.
struct UriDeleter {
  void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};

// Judges the parsed parts and not the leading characters, so a host that merely begins with the
// service's name, or that name placed before an "@", does not pass. The path and query are not
// looked at.
bool is_click_to_chat_link(std::string_view url) {
  std::string text(url);
  // The copy gives g_uri_parse the terminating zero that a string_view does not promise. Text that
  // does not parse yields null and counts as no match.
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  // These strings belong to the parsed address and live as long as it does. Scheme and host are
  // compared without regard to case, as addresses define them.
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  // The port is -1 when the address names none. An explicit 443 is the https default and leads to
  // the same place, so both are accepted.
  const int port = g_uri_get_port(uri.get());
  return scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && g_ascii_strcasecmp(host, kClickToChatHost.data()) == 0 &&
         g_uri_get_userinfo(uri.get()) == nullptr && (port == -1 || port == 443);
}

}  // namespace

// A view of the constant table: nothing is copied and it stays valid for the whole run.
std::span<const PolicyEntry> allowed_plugin_commands() { return kAllowed; }

std::span<const std::string_view> own_commands() { return kOwnCommands; }

// For "plugin:fs|read_file" from the right page and window, the name splits into "fs" and
// "read_file", the table has that row, and the grant carries "fs:allow-read-file" with the file
// access scope. The window and page check comes first, so it covers plugin commands and the
// program's own alike.
std::expected<framework::Grant, std::string> check_access(const framework::CommandCall& call) {
  // Whichever check fails, the answer is the same message with the full command name, prefix
  // included.
  auto refuse = [&] { return std::unexpected(framework::command_not_allowed(call.name)); };
  // Only the program's own pages, and only in the window every grant names.
  if (call.origin != kOwnPagesOrigin || call.window_label != kGrantWindow) return refuse();

  std::string_view name = call.name;
  if (!name.starts_with(kPluginPrefix)) return framework::Grant{};  // the command handler decides the rest

  name.remove_prefix(kPluginPrefix.size());
  // The first bar separates plugin and command. A second one would stay in the command part, which
  // then matches no row. Without a bar the name is refused.
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return refuse();
  const auto plugin = name.substr(0, bar);
  const auto* entry = find_entry(plugin, name.substr(bar + 1));
  if (!entry) return refuse();

  framework::Grant grant;
  grant.permissions.push_back(permission_id(*entry));
  // Set in the table for opener|open_url alone; the other rows leave it empty and add no scope
  // here.
  if (!entry->command_scope.empty()) grant.scopes.emplace_back(entry->command_scope);
  // Attached by plugin and not by the table's scope column, so a newly added fs row gets the file
  // scope without being marked.
  if (plugin == "fs") grant.scopes.emplace_back(kFileAccessScope);
  return grant;
}

// Refuses as soon as a program is named, before looking at the address, so even a "mailto:"
// address fails then.
std::expected<void, std::string> check_url_open(std::string_view url, const std::optional<std::string>& program) {
  // The scope's entries name no program, so naming one never matches.
  if (program) return std::unexpected(not_allowed_to_open(url, program));
  // The "mailto:" test is a plain, case-sensitive prefix match with no check of what follows;
  // other addresses must pass the link test.
  if (url.starts_with("mailto:") || is_click_to_chat_link(url)) return {};
  return std::unexpected(not_allowed_to_open(url, program));
}

}  // namespace tq::config
