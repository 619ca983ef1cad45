#pragma once
// The application builder: plugins, the setup hook, the command handler, the access check and the
// shared-state registry, then `run`, which builds the main window and owns the main thread until
// the program ends. No GTK or WebKit types here.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access.hpp"
#include "framework/command.hpp"
#include "framework/http.hpp"
#include "framework/plugin.hpp"
#include "framework/state.hpp"

namespace tq::framework {

// What the setup hook and the command handler may do with the running application.
class AppHandle {
 public:
  // Asks the event loop to end with the given exit code; false when the loop no longer runs.
  using ExitRequest = std::function<bool(int)>;

  AppHandle(StateRegistry& state, ExitRequest exit) : state_(state), exit_(std::move(exit)) {}

  [[nodiscard]] StateRegistry& state() { return state_; }
  bool request_exit(int code) { return exit_ ? exit_(code) : false; }

 private:
  StateRegistry& state_;
  ExitRequest exit_;
};

// Runs once on the main thread after the main window exists; an error stops the program.
using SetupHook = std::function<std::expected<void, std::string>(AppHandle&)>;

// Receives every command whose name does not begin with "plugin:". Returns true when the call is
// the handler's: answered already, or `reply` was moved into a task that will answer it. Returns
// false (leaving `reply` alone) for a name it does not know; the framework then rejects the call.
using CommandHandler = std::function<bool(AppHandle&, CommandCall&, Responder&)>;

// Answers one request of the asset scheme ("tallyquill://localhost/..."); runs on the main thread.
using AssetProvider = std::function<HttpResponse(std::string_view request_uri)>;

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

enum class WindowTheme { system, light, dark };

struct Rgb {
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;
};

// What the window and its web view show before the page has painted: the page's own background,
// light or dark as the theme says ("system": as the desktop prefers).
struct WindowBackground {
  WindowTheme theme = WindowTheme::system;
  Rgb light;
  Rgb dark;
};

struct WindowOptions {
  std::string label = "main";
  std::string url = "index.html";  // relative to the asset origin
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  bool drag_drop_enabled = true;  // false: drops are the page's own HTML drag-and-drop, never navigation
  WindowIcon icon;
  std::optional<WindowBackground> background;  // none: the toolkit's and web view's own (white)
};

struct RunOptions {
  WindowOptions window;
  AssetProvider assets;
  std::filesystem::path local_data_dir;  // the webview's persistent storage (local storage, IndexedDB)
  bool automation = false;               // let WebKitWebDriver drive the main view (tests only)
  bool trace_first_command = false;      // write "[startup] first command" on stderr (start-up benchmark)
  bool trace_assets = false;             // write "[startup] asset <path> <bytes>" for each asset served (start-up benchmark)
  // The main view's page is gone: a new document starts loading, its web process ended, or the
  // window was destroyed. Main thread; must not wait.
  std::function<void()> on_page_gone;
};

struct RunError {
  enum class Kind { setup, runtime };
  Kind kind;
  std::string text;  // setup: "error encountered during setup hook: ..." or the window's error
};

class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  // Plugins are initialised and offered their commands in registration order.
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& invoke_handler(CommandHandler handler);
  // Replaces the default check (window "main" on the asset origin only).
  AppBuilder& access_check(AccessCheck check);

  [[nodiscard]] StateRegistry& state();
  [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const;

  // Builds the main window and runs the event loop on the calling thread, which must be the main
  // thread. Answers the loop's exit code, or why building or running the application failed.
  std::expected<int, RunError> run(RunOptions options);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tq::framework
