#pragma once
// The opener plugin: "reveal_item_in_dir" {path} shows a file in the desktop's file manager;
// "open_url" {url, with?} opens an address the UrlOpenScope admits with the default program only.

#include <memory>

#include "framework/plugin.hpp"
#include "plugins/opener/desktop_opener.hpp"

namespace tq::plugins {

class OpenerPlugin final : public framework::Plugin {
 public:
  explicit OpenerPlugin(std::shared_ptr<DesktopOpener> opener);

  [[nodiscard]] std::string_view name() const override { return "opener"; }
  void handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
              framework::Responder reply) override;

 private:
  std::shared_ptr<DesktopOpener> opener_;
};

}  // namespace tq::plugins
