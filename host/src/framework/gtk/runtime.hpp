#pragma once
// The running application on GTK + WebKitGTK: one main window, its web view and the two schemes.
// Private to the framework; main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/app.hpp"
#include "framework/event_hub.hpp"
#include "framework/gtk/handles.hpp"
#include "framework/router.hpp"

namespace tq::framework::gtk {

struct Runtime {
  explicit Runtime(RunOptions run_options);

  RunOptions options;
  std::string secret;  // per run; proves a command came from the main view's top frame
  GObjectRef<WebKitWebContext> context;
  GObjectRef<WebKitUserContentManager> content_manager;
  GtkWidget* window = nullptr;    // owned by GTK as a toplevel until destroyed
  WebKitWebView* view = nullptr;  // owned by the window
  GMainLoop* loop = nullptr;
  bool loop_running = false;
  int exit_code = 0;
  std::optional<RunError> failure;
  EventHub events;
  std::unique_ptr<CommandRouter> router;

  bool request_exit(int code);
  // The user asked to close the window: true when the page listens for close requests and has
  // been asked (the window stays), false when the window may close.
  [[nodiscard]] bool hold_close();
};

// The runtime of the running application, or null outside `AppBuilder::run`.
Runtime* current_runtime();

// Creates the web context (storage, schemes, automation), the window and its view, and starts
// loading the start page. An error text when the window cannot be created.
std::optional<std::string> create_main_window(Runtime& runtime);

// The asset scheme and the command channel, registered on `context` before any view loads.
void register_schemes(Runtime& runtime, WebKitWebContext* context);

}  // namespace tq::framework::gtk
