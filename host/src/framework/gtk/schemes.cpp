// The asset scheme ("tallyquill://localhost/...") and the command channel ("ipc://localhost/<command>").
// Every WebKit call here runs on the main thread; a command's answer may be produced on any thread
// and is carried back to the main thread before the request is finished.

#include <cstdio>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/command_channel.hpp"
#include "framework/main_thread.hpp"
#include "framework/origins.hpp"
#include "framework/gtk/runtime.hpp"

namespace tq::framework::gtk {
namespace {

// Bodies above this size are refused rather than buffered: a little above the largest body a command accepts (save_pdf: 256 MiB), so that command answers
// with its own text rather than the channel's.
constexpr std::size_t kMaxBodyBytes = 256u * 1024u * 1024u + 64u * 1024u;
constexpr gsize kChunkBytes = 64u * 1024u;

void finish(WebKitURISchemeRequest* request, const HttpResponse& answer) {
  auto bytes = GUnique<GBytes, g_bytes_unref>(g_bytes_new(answer.body.data(), answer.body.size()));
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& h : answer.headers) {
    soup_message_headers_append(headers, h.name.c_str(), h.value.c_str());
    if (lower_ascii(h.name) == "content-type")
      webkit_uri_scheme_response_set_content_type(response.get(), h.value.c_str());
  }
  // Takes ownership of the headers and replaces the whole map, content type included.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!runtime.options.assets) {
    finish(request, {500, {{"content-type", "text/plain"}}, "no assets"});
    return;
  }
  const auto answer = runtime.options.assets(uri != nullptr ? uri : "");
  if (runtime.options.trace_assets) {
    const std::string_view address(uri != nullptr ? uri : "");
    std::fprintf(stderr, "[startup] asset %.*s %zu\n", static_cast<int>(address.size()), address.data(), answer.body.size());
    std::fflush(stderr);
  }
  finish(request, answer);
}

// A scheme request that may travel through worker threads: its reference is always dropped on the
// main thread, wherever its last holder ends, since WebKit objects live there.
class MainThreadRequest {
 public:
  explicit MainThreadRequest(WebKitURISchemeRequest* request)
      : request_(request != nullptr ? WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)) : nullptr) {}
  MainThreadRequest(MainThreadRequest&& other) noexcept : request_(std::exchange(other.request_, nullptr)) {}
  MainThreadRequest& operator=(MainThreadRequest&&) = delete;
  MainThreadRequest(const MainThreadRequest&) = delete;
  MainThreadRequest& operator=(const MainThreadRequest&) = delete;
  ~MainThreadRequest() {
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (request == nullptr) return;
    if (on_main_thread())
      g_object_unref(request);
    else
      post_to_main([request] { g_object_unref(request); });
  }

  // Main thread only.
  void finish(const HttpResponse& answer) const {
    if (request_ != nullptr) gtk::finish(request_, answer);
  }

 private:
  WebKitURISchemeRequest* request_;
};

// Bodies up to this size are parsed where they arrive, on the main thread (well under a millisecond);
// larger ones are joined and parsed on the blocking pool, so a big upload never freezes the window.
constexpr std::size_t kInlineBodyBytes = 256u * 1024u;

struct PendingCommand {
  explicit PendingCommand(WebKitURISchemeRequest* scheme_request) : request(scheme_request) {}
  MainThreadRequest request;
  GObjectRef<GInputStream> body_stream;
  ChannelRequest snapshot;  // the body stays empty while `chunks` are read
  std::vector<std::string> chunks;
  std::size_t body_bytes = 0;
  // The command's own limit when it sets one, else the channel's.
  BodyLimit limit{kMaxBodyBytes, "the request body is too large"};
};

std::string join(std::vector<std::string> chunks, std::size_t size) {
  if (chunks.size() == 1) return std::move(chunks.front());
  std::string body;
  body.reserve(size);
  for (auto& chunk : chunks) body.append(chunk);
  return body;
}

void answer_on_main(MainThreadRequest request, HttpResponse answer) {
  if (on_main_thread()) {
    request.finish(answer);
    return;
  }
  post_to_main([request = std::move(request), answer = std::move(answer)] { request.finish(answer); });
}

// Main thread: hands an admitted call to the router, or answers the refusal.
void route(MainThreadRequest request, std::expected<CommandCall, HttpResponse> call) {
  Runtime* runtime = current_runtime();
  if (runtime == nullptr || !runtime->router) return;
  if (!call) {
    request.finish(call.error());
    return;
  }
  Responder reply([request = std::move(request)](Reply answer) mutable {
    answer_on_main(std::move(request), reply_response(answer));
  });
  runtime->router->route(std::move(*call), std::move(reply));
}

void dispatch(std::unique_ptr<PendingCommand> pending) {
  Runtime* runtime = current_runtime();
  if (runtime == nullptr || !runtime->router) return;
  if (pending->snapshot.method == "OPTIONS") {
    pending->request.finish(preflight_response());
    return;
  }
  if (pending->body_bytes <= kInlineBodyBytes) {
    pending->snapshot.body = join(std::move(pending->chunks), pending->body_bytes);
    auto call = admit_request(std::move(pending->snapshot), runtime->secret);
    route(std::move(pending->request), std::move(call));
    return;
  }
  spawn_blocking([request = std::move(pending->request), snapshot = std::move(pending->snapshot),
                  chunks = std::move(pending->chunks), size = pending->body_bytes,
                  secret = runtime->secret]() mutable {
    snapshot.body = join(std::move(chunks), size);
    auto call = admit_request(std::move(snapshot), secret);
    post_to_main([request = std::move(request), call = std::move(call)]() mutable {
      route(std::move(request), std::move(call));
    });
  });
}

void read_next_chunk(std::unique_ptr<PendingCommand> pending);

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCommand> pending(static_cast<PendingCommand*>(data));
  GError* raw_error = nullptr;
  auto chunk = GUnique<GBytes, g_bytes_unref>(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw_error));
  GErrorPtr error(raw_error);
  if (error || !chunk) {
    pending->request.finish(body_refusal(400, "the request body could not be read"));
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
  if (size == 0) {
    dispatch(std::move(pending));
    return;
  }
  if (pending->body_bytes + size > pending->limit.max_bytes) {
    pending->request.finish(body_refusal(413, pending->limit.refusal));
    return;
  }
  // Chunks are kept apart and joined once: growing one string would copy the whole body again and
  // again on the main thread.
  pending->chunks.emplace_back(bytes, size);
  pending->body_bytes += size;
  read_next_chunk(std::move(pending));
}

void read_next_chunk(std::unique_ptr<PendingCommand> pending) {
  GInputStream* stream = pending->body_stream.get();
  g_input_stream_read_bytes_async(stream, kChunkBytes, G_PRIORITY_DEFAULT, nullptr, on_chunk, pending.release());
}

void collect_header(const char* name, const char* value, gpointer data) {
  static_cast<std::vector<Header>*>(data)->push_back({name, value});
}

void on_command_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& runtime = *static_cast<Runtime*>(data);
  if (runtime.options.trace_first_command) {
    runtime.options.trace_first_command = false;
    std::fputs("[startup] first command\n", stderr);
    std::fflush(stderr);
  }
  auto pending = std::make_unique<PendingCommand>(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  pending->snapshot.uri = uri != nullptr ? uri : "";
  pending->snapshot.method = method != nullptr ? method : "GET";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
    soup_message_headers_foreach(headers, collect_header, &pending->snapshot.headers);
  pending->snapshot.from_main_view =
      runtime.view != nullptr && webkit_uri_scheme_request_get_web_view(request) == runtime.view;
  if (const auto name = command_name_from_uri(pending->snapshot.uri); name && runtime.router)
    if (auto limit = runtime.router->body_limit(*name); limit && limit->max_bytes < pending->limit.max_bytes)
      pending->limit = std::move(*limit);

  pending->body_stream = GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!pending->body_stream) {
    dispatch(std::move(pending));
    return;
  }
  read_next_chunk(std::move(pending));
}

}  // namespace

void register_schemes(Runtime& runtime, WebKitWebContext* context) {
  const std::string asset_scheme(kAssetScheme);
  const std::string command_scheme(kCommandScheme);
  webkit_web_context_register_uri_scheme(context, asset_scheme.c_str(), on_asset_request, &runtime, nullptr);
  webkit_web_context_register_uri_scheme(context, command_scheme.c_str(), on_command_request, &runtime, nullptr);
  // Secure and CORS-enabled, never "local": a local scheme silently stops module scripts.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const auto* scheme : {asset_scheme.c_str(), command_scheme.c_str()}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace tq::framework::gtk
