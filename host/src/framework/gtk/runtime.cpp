// The application on GTK 3 + WebKitGTK 4.1: builder, event loop, main window, navigation lock-down,
// host -> page events and the automation hook for WebKitWebDriver.

#include "framework/gtk/runtime.hpp"

#include <sys/random.h>

#include <array>
#include <cstdio>

#include "framework/core_plugins.hpp"
#include "framework/events.hpp"
#include "framework/gtk/main_view.hpp"
#include "framework/main_thread.hpp"
#include "framework/origins.hpp"
#include "platform/host_platform.hpp"

namespace tq::framework {

// What the builder gathers before run. run moves the plugins out, but the app handle and the first
// loop callback use the state and the setup hook in place, so the parts must stay put while the
// loop runs.
struct AppBuilder::Parts {
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup;
  CommandHandler handler;
  AccessCheck access = default_access_check;
  StateRegistry state;
};

namespace gtk {
namespace {

// Set by run just before the loop and cleared after teardown. Code that is given no Runtime
// pointer, such as deliver_event, finds the running application through it.
Runtime* g_current = nullptr;

// The page-side bridge installs this dispatcher; each event reaches it as one JSON text argument.
constexpr const char* kDeliverEvent = "window.__TALLYQUILL_EVENTS__?.dispatch(message);";
// The name under which the bridge says it is ready (window.webkit.messageHandlers.<name>).
constexpr const char* kReadyHandler = "tallyquill";

std::string random_secret() {
  std::array<unsigned char, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may fill less than was asked or return -1 when a signal interrupts it. Either way
    // the loop asks again for just the bytes still missing.
    const auto got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xA7 becomes "a7", so 32 bytes give 64 characters.
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0xF]);
  }
  return text;
}

// Document start, top frame only, asset origin only: tells the page it runs in the desktop shell,
// on which system, and whether a test drives it (the page then offers its test handles), and hands
// it the per-run secret for the command channel.
std::string internals_script(const std::string& secret, bool automation) {
  // The secret is pasted between quotes without escaping, which works because random_secret yields
  // hex digits only.
  const std::string host_system(tq::platform::kHostPlatform);
  return "(() => {\n"
         "  if (window.top !== window || location.protocol !== 'tallyquill:') return;\n"
         "  Object.defineProperty(window, '__TALLYQUILL_INTERNALS__', {\n"
         "    value: Object.freeze({ desktop: true, secret: '" + secret + "', platform: '" + host_system + "'" +
         (automation ? ", automation: true" : "") + " }),\n"
         "    enumerable: false, writable: false, configurable: false,\n"
         "  });\n"
         "})();\n";
}

bool is_asset_uri(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view text(uri);
  const std::string prefix = std::string(kAssetOrigin) + "/";
  return text.starts_with(prefix) || text == kAssetOrigin;
}

void deliver_event(const std::string& message) {
  // The hub holds this as a plain function, so the view is looked up at each delivery. A message
  // that comes after the window has gone is dropped.
  Runtime* runtime = current_runtime();
  if (runtime == nullptr || runtime->view == nullptr) return;
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  // The key must match the variable name used in kDeliverEvent. Passing the text as an argument
  // means quotes or line breaks in it need no escaping. GVariant strings must be valid UTF-8,
  // which message_text ensures by replacing bad bytes.
  g_variant_builder_add(&args, "{sv}", "message", g_variant_new_string(message.c_str()));
  webkit_web_view_call_async_javascript_function(runtime->view, kDeliverEvent, -1, g_variant_builder_end(&args),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Returning TRUE tells WebKit the decision was made here; FALSE would hand it to WebKit's default
// handling. A page has to pass twice, first as a navigation by address, then as a response by
// address and frame.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (is_asset_uri(uri))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Subframes are refused: the command channel cannot tell a frame from the top document.
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      // A subframe pointing at an asset address passes the navigation case above, so the
      // main-frame test here is what stops it.
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) && is_asset_uri(uri))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
}

// Null tells WebKit that no new view is made, so a page's request for another window comes to
// nothing.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Runs when the page closes itself. Destroying the widget directly raises no delete-event, so
// hold_close is not consulted.
void on_view_close(WebKitWebView*, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  if (runtime.window != nullptr) gtk_widget_destroy(runtime.window);
}

// Whatever the old page had started on the host and can no longer finish (an open print job)
// hears that it is gone.
void page_gone(const Runtime& runtime) {
  if (runtime.options.on_page_gone) runtime.options.on_page_gone();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A load reports several stages, and only the start marks the old page's end. Resetting at a
  // later stage could undo a ready message the new page had already sent.
  if (event != WEBKIT_LOAD_STARTED) return;
  auto& runtime = *static_cast<Runtime*>(data);
  // The hub is reset before the callback runs, so an event raised by the callback is queued for
  // the next page instead of being sent to the old one.
  runtime.events.page_unloaded();
  page_gone(runtime);
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "ended by the program";
  }
  // Reached for a value the switch does not name, such as one added by a newer WebKit.
  return "unknown reason";
}

// Without this the window would stay blank and dead until the user closes it. The page starts
// again from the beginning; its listeners went with the old page.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  // During shutdown the loop flag is already false or the view pointer is cleared, and a reload
  // would then be pointless.
  if (!runtime.loop_running || runtime.view != view) return;
  std::fprintf(stderr, "[window] web process ended: %s; reloading\n", termination_reason(reason));
  std::fflush(stderr);
  runtime.events.page_unloaded();
  page_gone(runtime);
  // The reload raises load-changed, so on_load_changed resets the hub and calls page_gone again.
  // The on_page_gone callback must therefore bear being called more than once for one lost page.
  webkit_web_view_reload(view);
}

// The message's content is ignored; its arrival alone releases the queue. Each new document has to
// send it again, since the unload clears the ready state.
void on_ready_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  static_cast<Runtime*>(data)->events.page_ready();
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  // TRUE stops GTK's own handling and the window stays. FALSE lets GTK destroy it, which leads to
  // on_window_destroy.
  return static_cast<Runtime*>(data)->hold_close() ? TRUE : FALSE;
}

// Both pointers are cleared before the callback, so nothing it calls can reach the dying widgets.
// Passing the stored code back keeps it unchanged: a plain close exits with 0. If an exit is
// already under way, request_exit refuses and the earlier code stands.
void on_window_destroy(GtkWidget*, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  runtime.window = nullptr;
  runtime.view = nullptr;
  page_gone(runtime);
  runtime.request_exit(runtime.exit_code);
}

// Gives the driver the existing main view instead of opening another, so tests act on the real
// window.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Runtime*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

// An empty folder selects storage kept in memory only. Otherwise data goes into the folder and the
// cache below it: "/x" gives "/x" and "/x/cache".
GObjectRef<WebKitWebsiteDataManager> make_data_manager(const std::filesystem::path& folder) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (folder.empty()) return GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  const std::string data = folder.string();
  const std::string cache = (folder / "cache").string();
  return GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  // The pixbuf will read width times height times 4 bytes, so a 32 by 32 icon needs exactly 4096.
  // Widening before multiplying avoids int overflow. An icon that does not fit is skipped and the
  // window opens without it.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4)
    return;
  // g_bytes_new copies the pixels and the pixbuf holds its own reference to them, so neither the
  // icon's buffer nor this handle has to outlive the call.
  auto bytes = GUnique<GBytes, g_bytes_unref>(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                                       icon.width, icon.height, icon.width * 4));
  gtk_window_set_icon(window, pixbuf.get());
}

// What the desktop's own theme asks for, as WebKit reads it for the page's "prefers-color-scheme".
bool desktop_prefers_dark() {
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  // The default settings object needs an open display, which run has checked. The theme name comes
  // back as a new string that must be freed.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  auto name = GUnique<gchar, g_free>(theme_name);
  auto ends_dark = [](const char* text) {
    if (text == nullptr) return false;
    auto lower = GUnique<gchar, g_free>(g_ascii_strdown(text, -1));
    return g_str_has_suffix(lower.get(), "-dark") || g_str_has_suffix(lower.get(), ":dark");
  };
  // One sign is enough: the preference flag, a theme name such as "Adwaita-dark", or GTK_THEME set
  // to "Adwaita:dark". Case does not matter, and a missing name or variable counts as not dark.
  return prefer_dark || ends_dark(name.get()) || ends_dark(g_getenv("GTK_THEME"));
}

// Before the first paint both the window and the view are the page's background, so a dark start
// shows no white window and no white view while the page loads.
void paint_background(GtkWidget* window, WebKitWebView* view, const WindowBackground& background) {
  // The desktop is asked only for the system theme; an explicit choice overrides it.
  const bool dark = background.theme == WindowTheme::dark || (background.theme == WindowTheme::system && desktop_prefers_dark());
  const Rgb& colour = dark ? background.dark : background.light;
  // GDK takes channels from 0 to 1 and the CSS below takes hex pairs: 51 becomes 0.2 here and "33"
  // there.
  const GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &rgba);
  std::array<char, 64> css{};
  std::snprintf(css.data(), css.size(), "window { background-color: #%02x%02x%02x; }", colour.red, colour.green,
                colour.blue);
  auto provider = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  if (!gtk_css_provider_load_from_data(provider.get(), css.data(), -1, nullptr)) return;
  // The style context takes its own reference, so the provider outlives the local handle.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The page is text, lines and small pictures: WebKit paints its tiles on the CPU as fast as through
// OpenGL, and its web process then keeps no GPU painter's caches. Where OpenGL is drawn in software
// (no graphics card, a remote desktop) those caches are ordinary memory: about 130 MB at the peak of
// a 2,000-cheque print. Compositing still uses OpenGL. Read by the web processes WebKit starts
// later; a value the user has set is kept.
void paint_tiles_on_the_cpu() { g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE); }

}  // namespace

Runtime::Runtime(RunOptions run_options)
    : options(std::move(run_options)), secret(random_secret()), events(deliver_event) {}

// Works once per run: the first accepted code wins. The flag drops before the quit, so later
// calls, including the one from on_window_destroy during teardown, return false and change
// nothing.
bool Runtime::request_exit(int code) {
  if (!loop_running) return false;
  exit_code = code;
  loop_running = false;
  g_main_loop_quit(loop);
  return true;
}

bool Runtime::hold_close() {
  // A page that never came up, or was unloaded, has no listener, so its window can still be
  // closed. Emitting regardless would leave the request waiting in the queue.
  if (!events.has_listener(kCloseRequestedEvent)) return false;
  // The page holds the close: it closes through "plugin:window|destroy" if it agrees.
  events.emit(kCloseRequestedEvent, nullptr);
  return true;
}

Runtime* current_runtime() { return g_current; }

// The order matters: the context with its schemes, then the scripts and message handler, then the
// view and its signals, and the load last. On an early error return runtime.window is still null,
// so run has no window to destroy.
std::optional<std::string> create_main_window(Runtime& runtime) {
  const WindowOptions& config = runtime.options.window;
  paint_tiles_on_the_cpu();

  auto data_manager = make_data_manager(runtime.options.local_data_dir);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  runtime.context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!runtime.context) return "the web context could not be created";
  WebKitWebContext* context = runtime.context.get();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_schemes(runtime, context);
  if (runtime.options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &runtime);
  }

  runtime.content_manager = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitUserContentManager* content = runtime.content_manager.get();
  const std::string allowed = std::string(kAssetOrigin) + "/*";
  // WebKit reads this array up to the null entry. Together with top-frame injection it keeps the
  // secret out of pages from other origins and out of subframes.
  const char* allow_list[] = {allowed.c_str(), nullptr};
  const std::string source = internals_script(runtime.secret, runtime.options.automation);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // Connected before the handler is registered, so a message cannot arrive with nobody listening.
  // The part after "::" limits the signal to this handler's name.
  g_signal_connect(content, (std::string("script-message-received::") + kReadyHandler).c_str(),
                   G_CALLBACK(on_ready_message), &runtime);
  webkit_user_content_manager_register_script_message_handler(content, kReadyHandler);

  auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
  g_object_set(settings.get(), "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls",
               FALSE, "allow-universal-access-from-file-urls", FALSE, "enable-back-forward-navigation-gestures",
               FALSE, nullptr);

  // The context, content manager and automation flag can be set only while the view is
  // constructed, hence g_object_new with all of them at once.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings.get(), "is-controlled-by-automation",
                                            runtime.options.automation ? TRUE : FALSE, nullptr));
  if (view == nullptr) return "the web view could not be created";
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &runtime);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &runtime);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &runtime);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &runtime);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &runtime);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (config.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  set_icon(GTK_WINDOW(window), config.icon);
  // The container takes over the new view's floating reference. From here the window owns the
  // view, and runtime.view is a borrowed pointer.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &runtime);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), &runtime);
  runtime.window = window;
  // Must be set before the load: the command channel compares a request's view with this pointer,
  // and deliver_event sends nothing while it is null.
  runtime.view = view;
  if (config.background) paint_background(window, view, *config.background);

  gtk_widget_show_all(window);
  const std::string start = std::string(kAssetOrigin) + "/" + config.url;
  webkit_web_view_load_uri(view, start.c_str());
  return std::nullopt;
}

}  // namespace gtk

WebKitWebView* main_web_view() {
  gtk::Runtime* runtime = gtk::current_runtime();
  return runtime != nullptr ? runtime->view : nullptr;
}

bool main_view_under_automation() {
  WebKitWebView* view = main_web_view();
  return view != nullptr && webkit_web_view_is_controlled_by_automation(view);
}

void emit_event(const std::string& name, nlohmann::ordered_json payload) {
  // The runtime is looked up when the task runs on the main thread, not when it is posted, so an
  // event that arrives after run has ended is dropped.
  post_to_main([name, payload = std::move(payload)]() mutable {
    if (gtk::Runtime* runtime = gtk::current_runtime()) runtime->events.emit(name, std::move(payload));
  });
}

AppBuilder::AppBuilder() : parts_(std::make_unique<Parts>()) {}
// Defaulted here, where Parts is a complete type; unique_ptr needs that to delete it. The same
// goes for the moves below.
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}
// A second call replaces the earlier hook. The handler and the access check below are replaced in
// the same way, while plugins add up.
AppBuilder& AppBuilder::setup(SetupHook hook) {
  parts_->setup = std::move(hook);
  return *this;
}
AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  parts_->handler = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::access_check(AccessCheck check) {
  parts_->access = std::move(check);
  return *this;
}
StateRegistry& AppBuilder::state() { return parts_->state; }
// Empty once run has taken the plugins.
const std::vector<std::unique_ptr<Plugin>>& AppBuilder::plugins() const { return parts_->plugins; }

// Blocks until the application ends. The runtime, loop, app handle and plugins are locals that
// callbacks refer to, so they must live until the teardown at the end is done.
std::expected<int, RunError> AppBuilder::run(RunOptions options) {
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(RunError{RunError::Kind::runtime, "no display could be opened"});

  gtk::Runtime runtime(std::move(options));
  auto loop = gtk::GUnique<GMainLoop, g_main_loop_unref>(g_main_loop_new(nullptr, FALSE));
  runtime.loop = loop.get();
  AppHandle app(parts_->state, [&runtime](int code) { return runtime.request_exit(code); });

  // The framework's own plugins come first; the program's follow in registration order.
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(make_event_plugin(runtime.events));
  plugins.push_back(make_window_plugin(WindowControl{
      .destroy =
          [&runtime] {
            // Destroys without raising delete-event, so a page that has just agreed to close is
            // not asked again.
            if (runtime.window != nullptr) gtk_widget_destroy(runtime.window);
          },
  }));
  for (auto& plugin : parts_->plugins) plugins.push_back(std::move(plugin));
  // Moving leaves null pointers behind, and clearing removes them so plugins() never shows them.
  parts_->plugins.clear();
  runtime.router = std::make_unique<CommandRouter>(plugins, parts_->access, parts_->handler, app);

  gtk::g_current = &runtime;
  // Carries three references through the single data pointer of the idle callback. It lives in
  // run's frame, which outlasts the loop.
  struct FirstEvent {
    gtk::Runtime& runtime;
    AppBuilder::Parts& parts;
    AppHandle& app;
  } first{runtime, *parts_, app};
  // The window is made inside the loop, not before it, because request_exit is refused while the
  // loop is not running. High priority puts this ahead of ordinary events, and setup finds the
  // window already created.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto& [runtime, parts, app] = *static_cast<FirstEvent*>(data);
        if (auto error = gtk::create_main_window(runtime)) {
          runtime.failure = RunError{RunError::Kind::setup, *error};
          runtime.request_exit(101);
          return G_SOURCE_REMOVE;
        }
        if (parts.setup) {
          if (auto done = parts.setup(app); !done) {
            // Recorded before the exit request, so the error is reported even if the hook had
            // already asked to exit and this request is refused.
            runtime.failure = RunError{RunError::Kind::setup, "error encountered during setup hook: " + done.error()};
            runtime.request_exit(101);
          }
        }
        return G_SOURCE_REMOVE;
      },
      &first, nullptr);

  // Has to be true before the first callback, or its request_exit(101) would be refused and the
  // loop would run on.
  runtime.loop_running = true;
  g_main_loop_run(runtime.loop);
  runtime.loop_running = false;

  // The window is still there when the program asked to exit instead of the user closing it. Its
  // destroy handler then clears the pointers and tells the host the page is gone, while the router
  // and g_current still exist.
  if (runtime.window != nullptr) gtk_widget_destroy(runtime.window);
  // The router goes while the plugins, state and app handle it was built with are still alive.
  // Clearing g_current next makes late posted events find no runtime.
  runtime.router.reset();
  gtk::g_current = nullptr;
  // A recorded failure takes precedence over the exit code, so the 101 set above is not what the
  // caller receives.
  if (runtime.failure) return std::unexpected(*runtime.failure);
  return runtime.exit_code;
}

}  // namespace tq::framework
