/*
 * Turns events into JSON text and delivers them, or queues them until the page reports ready. An
 * unload stops delivery and forgets the listeners, but messages still queued wait for the next
 * page. Emitting does not depend on a listener being registered.
 */
#include "framework/event_hub.hpp"

namespace tq::framework {

std::string EventHub::message_text(const std::string& name, const nlohmann::ordered_json& payload) {
  // Invalid UTF-8 becomes U+FFFD; the default handler would throw.
  return nlohmann::ordered_json{{"event", name}, {"payload", payload}}.dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void EventHub::emit(const std::string& name, nlohmann::ordered_json payload) {
  auto message = message_text(name, payload);
  if (!ready_) {
    queued_.push_back(std::move(message));
    return;
  }
  deliver_(message);
}

void EventHub::page_ready() {
  ready_ = true;
  // Tests ready_ each round, so a delivery that unloads the page leaves the rest queued.
  while (ready_ && !queued_.empty()) {
    auto message = std::move(queued_.front());
    queued_.pop_front();
    deliver_(message);
  }
}

void EventHub::page_unloaded() {
  ready_ = false;
  listeners_.clear();
}

std::uint64_t EventHub::listen(const std::string& event) {
  const auto id = next_id_++;
  listeners_[event].insert(id);
  return id;
}

void EventHub::unlisten(const std::string& event, std::uint64_t id) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(id);
  // has_listener looks for the key alone, so an empty set must not stay.
  if (it->second.empty()) listeners_.erase(it);
}

bool EventHub::has_listener(const std::string& event) const { return listeners_.contains(event); }

}  // namespace tq::framework
