#pragma once
// Host -> page events on the main thread: the page's listeners, and a queue that holds events until
// the page's bridge says it is ready. Delivery hands the page one JSON text, never script source.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace tq::framework {

class EventHub {
 public:
  // Hands one message ({"event": name, "payload": value} as JSON text) to the page.
  using Deliver = std::function<void(const std::string& message)>;

  explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

  void emit(const std::string& name, nlohmann::ordered_json payload);
  // The page's bridge is ready: everything queued goes out, in order.
  void page_ready();
  // A new document is loading: its bridge is not ready, and the old page's listeners are gone.
  void page_unloaded();

  std::uint64_t listen(const std::string& event);
  void unlisten(const std::string& event, std::uint64_t id);
  [[nodiscard]] bool has_listener(const std::string& event) const;

  [[nodiscard]] static std::string message_text(const std::string& name, const nlohmann::ordered_json& payload);

 private:
  Deliver deliver_;
  bool ready_ = false;
  std::deque<std::string> queued_;
  std::map<std::string, std::set<std::uint64_t>> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tq::framework
