// The baseline of the start-up benchmark: a bare GTK window with a WebKitGTK view that loads the
// program's own embedded page over the same asset scheme, with nothing else of the program
// (no plugins, no context thread, no command routing). Like the program started with
// TALLYQUILL_TRACE_STARTUP=1, it writes "[startup] first command" on standard error when the page
// sends its first command: the moment scripts/bench/startup.sh waits for.

#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/assets.hpp"

namespace {

// Filled in main before the schemes are registered, because on_asset calls it for the requests
// that follow.
tq::framework::AssetProvider g_assets;
// Makes on_command write the trace line once, however many commands the page sends.
bool g_first_command_seen = false;

// Answers a request from text in memory. g_bytes_new copies the body, so the caller's string may
// go away once this returns, even if WebKit reads the stream later. The unrefs at the end drop
// this function's own references; the request keeps what it still needs.
void finish_text(WebKitURISchemeRequest* request, int status, const std::string& type, const std::string& body,
                 bool cors) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // The page and the "ipc" scheme are different origins, so the page's script can read the answer
  // only if this header names the page's origin.
  if (cors) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "tallyquill://localhost");
  // The response takes ownership of the headers, which is why they are not released below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_asset(WebKitURISchemeRequest* request, gpointer) {
  // The provider receives the full address, scheme and host included, and its status, headers and
  // body are passed on as they are.
  auto answer = g_assets(webkit_uri_scheme_request_get_uri(request));
  WebKitURISchemeResponse* response = nullptr;
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& h : answer.headers) {
    soup_message_headers_append(headers, h.name.c_str(), h.value.c_str());
    // WebKit holds the content type apart from the header list, so it is copied over as well. The
    // two spellings listed here are the ones recognised.
    if (h.name == "content-type" || h.name == "Content-Type")
      webkit_uri_scheme_response_set_content_type(response, h.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_command(WebKitURISchemeRequest* request, gpointer) {
  // The line goes out before the command is answered and is flushed at once, so the waiting script
  // sees the moment the command arrived and not the end of its handling.
  if (!g_first_command_seen) {
    g_first_command_seen = true;
    std::fputs("[startup] first command\n", stderr);
    std::fflush(stderr);
  }
  // Whatever the command, the answer is a successful JSON null, since no handlers stand behind
  // this window.
  finish_text(request, 200, "application/json", "null", true);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  g_assets = tq::lib::asset_provider();

  // An ephemeral context keeps no website data on disk, so one run does not leave a warm cache for
  // the next.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  // Both schemes have to be known to the context before the view loads its first address, or the
  // page and its commands would find no handler.
  webkit_web_context_register_uri_scheme(context, "tallyquill", on_asset, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, "ipc", on_command, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // "Secure" lets the page count as a secure context and call the other scheme without being
  // blocked as mixed content; "CORS enabled" permits the cross-origin requests from the page to
  // "ipc".
  for (const char* scheme : {"tallyquill", "ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  // The page talks to a host only when it finds the host's internals object.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected at document start, so the object exists before the page's own scripts look for it,
  // and in the top frame only.
  WebKitUserScript* script = webkit_user_script_new(
      "window.__TALLYQUILL_INTERNALS__ = Object.freeze({ desktop: true, secret: 'bench' });",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // Built with g_object_new because the context and the content manager can be set only at
  // construction, and the view needs both.
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  // Closing the window ends gtk_main, after which main releases its references and returns.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tallyquill://localhost/index.html");
  gtk_main();
  g_object_unref(content);
  g_object_unref(context);
  return 0;
}
