/*
 * Answers the page's calls to the two built-in plugins. Event commands go to the shared EventHub,
 * which hands out the listener ids that the page must give back to unlisten. The window command
 * runs a callback supplied by the host. A call ends with its Responder resolved or rejected, and
 * an unknown command is rejected under its full call name.
 */
#include "framework/core_plugins.hpp"

#include <expected>

#include "framework/args.hpp"

namespace tq::framework {
namespace {

class EventPlugin final : public Plugin {
 public:
  explicit EventPlugin(EventHub& hub) : hub_(hub) {}
  [[nodiscard]] std::string_view name() const override { return "event"; }

  void handle(const CommandCall& call, std::string_view command, const Grant&, Responder reply) override {
    auto event = string_arg(call, "event");
    if (command == "listen") {
      if (!event) return reply.reject(event.error());
      return reply.resolve(hub_.listen(*event));
    }
    if (command == "unlisten") {
      if (!event) return reply.reject(event.error());
      // find runs on an object alone; for other arguments id is just set to end(), and the next
      // test rejects the call.
      const auto id = call.args.is_object() ? call.args.find("eventId") : call.args.end();
      if (!call.args.is_object() || id == call.args.end())
        return reply.reject(invalid_args("eventId", call.name, missing_key(call.name, "eventId")));
      // Refuses -1, 1.5 and "3" here, since get would convert the numbers and throw on the string.
      if (!id->is_number_unsigned())
        return reply.reject(invalid_args("eventId", call.name, "expected an unsigned integer"));
      hub_.unlisten(*event, id->get<std::uint64_t>());
      return reply.resolve(nullptr);
    }
    reply.reject(command_not_found(call.name));
  }

 private:
  EventHub& hub_;
};

class WindowPlugin final : public Plugin {
 public:
  explicit WindowPlugin(WindowControl control) : control_(std::move(control)) {}
  [[nodiscard]] std::string_view name() const override { return "window"; }

  void handle(const CommandCall& call, std::string_view command, const Grant&, Responder reply) override {
    if (command == "destroy") {
      // The answer goes out first, because destroying the window also ends the view that waits for
      // it.
      reply.resolve(nullptr);
      if (control_.destroy) control_.destroy();
      return;
    }
    reply.reject(command_not_found(call.name));
  }

 private:
  WindowControl control_;
};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin(EventHub& hub) { return std::make_unique<EventPlugin>(hub); }

std::unique_ptr<Plugin> make_window_plugin(WindowControl control) {
  return std::make_unique<WindowPlugin>(std::move(control));
}

}  // namespace tq::framework
