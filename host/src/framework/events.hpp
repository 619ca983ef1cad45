#pragma once
// Host -> page events. The payload is JSON data handed to the page's dispatcher, never script text.
// Events are queued until the page's bridge says it is ready. Callable from any thread. Objects keep
// their keys in the order they were written.

#include <string>

#include <nlohmann/json.hpp>

namespace tq::framework {

void emit_event(const std::string& name, nlohmann::ordered_json payload);

}  // namespace tq::framework
