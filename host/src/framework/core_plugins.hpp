#pragma once
// The framework's own plugins: "event" (the page's listeners) and "window" (closing the main window
// for good once the page has agreed to a close request it held).

#include <functional>
#include <memory>

#include "framework/event_hub.hpp"
#include "framework/plugin.hpp"

namespace tq::framework {

// The event a close request raises when the page listens for it; the page then calls
// "plugin:window|destroy" to close, or nothing to keep the window open.
inline constexpr const char* kCloseRequestedEvent = "tallyquill://close-requested";

struct WindowControl {
  std::function<void()> destroy;  // close now, asking nobody
};

std::unique_ptr<Plugin> make_event_plugin(EventHub& hub);
std::unique_ptr<Plugin> make_window_plugin(WindowControl control);

}  // namespace tq::framework
