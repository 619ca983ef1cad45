#pragma once
// A plugin with a name and no commands yet: every call is refused as not found.

#include <memory>
#include <string>

#include "framework/plugin.hpp"

namespace tq::framework {

class EmptyPlugin final : public Plugin {
 public:
  explicit EmptyPlugin(std::string name) : name_(std::move(name)) {}
  [[nodiscard]] std::string_view name() const override { return name_; }
  void handle(const CommandCall& call, std::string_view, const Grant&, Responder reply) override {
    reply.reject(command_not_found(call.name));
  }

 private:
  std::string name_;
};

inline std::unique_ptr<Plugin> make_empty_plugin(std::string name) {
  return std::make_unique<EmptyPlugin>(std::move(name));
}

}  // namespace tq::framework
