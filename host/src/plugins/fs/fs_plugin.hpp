#pragma once
// The file-system plugin: exists, mkdir, read_file, write_file, remove and stat. Every path is joined
// to its base directory, normalised and judged by the FileAccessScope; the command then works on the
// normalised path, so what was judged is what is touched. File work runs on the blocking pool.
//
// Arguments: {path, options: {baseDir?, recursive?}}; write_file sends the bytes as the raw body with
// the headers "path" (percent-encoded) and "options" (JSON). read_file answers the bytes as they are (not JSON).

#include <memory>
#include <optional>

#include "config/file_scope.hpp"
#include "framework/plugin.hpp"
#include "plugins/app_folders.hpp"

namespace tq::plugins {

class FsPlugin final : public framework::Plugin {
 public:
  FsPlugin(std::optional<AppFolders> folders, std::shared_ptr<config::FileAccessScope> scope);

  [[nodiscard]] std::string_view name() const override { return "fs"; }
  void handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
              framework::Responder reply) override;

 private:
  std::optional<AppFolders> folders_;
  std::shared_ptr<config::FileAccessScope> scope_;
};

}  // namespace tq::plugins
