#pragma once
// The dialog plugin: "open" (filters, several files) and "save" (asks before replacing a file). Every
// path the user picks is added to the FileAccessScope for the rest of the run, so the page can read or
// write exactly that file afterwards.
//
// Arguments: {options: {title?, filters?: [{name, extensions}], defaultPath?, multiple?, directory?}}.
// open answers null (closed), one path, or a list when `multiple`; save answers null or the path.

#include <memory>

#include "config/file_scope.hpp"
#include "framework/plugin.hpp"
#include "plugins/dialog/file_dialogs.hpp"

namespace tq::plugins {

class DialogPlugin final : public framework::Plugin {
 public:
  DialogPlugin(std::shared_ptr<FileDialogs> dialogs, std::shared_ptr<config::FileAccessScope> scope);

  [[nodiscard]] std::string_view name() const override { return "dialog"; }
  void handle(const framework::CommandCall& call, std::string_view command, const framework::Grant& grant,
              framework::Responder reply) override;

 private:
  std::shared_ptr<FileDialogs> dialogs_;
  std::shared_ptr<config::FileAccessScope> scope_;
};

}  // namespace tq::plugins
