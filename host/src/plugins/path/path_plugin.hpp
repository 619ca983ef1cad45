#pragma once
// The path plugin: "resolve_directory" {directory, path?} answers a base directory of the program
// ("AppData" is the AppDataFolder), with `path` joined to it when given.

#include <optional>

#include "framework/plugin.hpp"
#include "plugins/app_folders.hpp"

namespace tq::plugins {

class PathPlugin final : public framework::Plugin {
 public:
  explicit PathPlugin(std::optional<AppFolders> folders) : folders_(std::move(folders)) {}

  [[nodiscard]] std::string_view name() const override { return "path"; }
  void handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
              framework::Responder reply) override;

 private:
  std::optional<AppFolders> folders_;
};

}  // namespace tq::plugins
