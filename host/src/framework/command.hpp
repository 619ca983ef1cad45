#pragma once
// A page command as the host sees it, and the one-shot answer it owes the page.
// Plain values only: worker threads may hold a CommandCall or a Responder, never a GObject.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tq::framework {

struct Header {
  std::string name;  // lower-case
  std::string value;
};

struct CommandCall {
  std::string name;             // "app_quit", or "plugin:sql|execute" for plugin commands
  nlohmann::json args;          // the JSON object of arguments (null for byte-body commands)
  std::string body;             // the raw request body (save_pdf's bytes; for JSON calls, the JSON text)
  std::vector<Header> headers;  // the request headers, names lower-cased
  std::string window_label;     // the calling window ("main")
  std::string origin;           // the calling page's origin ("tallyquill://localhost")

  [[nodiscard]] std::optional<std::string_view> header(std::string_view lower_name) const {
    for (const auto& h : headers)
      if (h.name == lower_name) return h.value;
    return std::nullopt;
  }
};

// What travels back to the page: a resolved JSON value, or a rejection whose JSON value is
// usually a text the page shows or matches ("PrinterUnavailable", "SqlRefused"). Objects keep their
// keys in the order the command wrote them (a plain nlohmann::json converts, sorted). A command that
// answers a file's bytes resolves with `bytes` instead, sent as they are: in JSON they would have to
// travel as Base64 text, several copies of a large file in the page before it holds the bytes.
struct Reply {
  bool ok = true;
  nlohmann::ordered_json value;
  std::optional<std::string> bytes = std::nullopt;
};

// Answers one call exactly once. Move-only; the framework gives it a sink that delivers the reply on
// the main thread. If nobody answers, the destructor rejects, so no call is ever left hanging.
class Responder {
 public:
  using Sink = std::move_only_function<void(Reply)>;

  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept {
    if (this != &other) {
      finish({false, "command dropped without an answer"});
      sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
  }
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder() { finish({false, "command dropped without an answer"}); }

  void resolve(nlohmann::ordered_json value) { finish({true, std::move(value)}); }
  void resolve_bytes(std::string bytes) { finish({true, nullptr, std::move(bytes)}); }
  void reject(nlohmann::ordered_json value) { finish({false, std::move(value)}); }
  [[nodiscard]] bool answered() const { return !sink_; }

 private:
  void finish(Reply reply) {
    if (!sink_) return;
    auto sink = std::exchange(sink_, nullptr);
    sink(std::move(reply));
  }
  Sink sink_;
};

// The framework's own rejection texts, which no page code depends on.
inline std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}
inline std::string command_not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}
inline std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}
inline std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace tq::framework
