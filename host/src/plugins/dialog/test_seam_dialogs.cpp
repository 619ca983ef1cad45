/*
 * Puts a layer over the system's dialogs that can answer from a file. Each request first looks for
 * an answer file; when there is none, options and callback pass on unchanged to the wrapped
 * dialogs.
 */
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/gtk/main_view.hpp"
#include "plugins/dialog/file_dialogs.hpp"

namespace tq::plugins {
namespace {

// The answer file named by `variable`, when the program runs under test automation.
const char* answer_file(const char* variable) {
  // Checked before the environment is read, so the variables have no effect outside automation. An
  // empty variable counts as unset.
  if (!framework::main_view_under_automation()) return nullptr;
  const char* file = std::getenv(variable);
  return file != nullptr && *file != '\0' ? file : nullptr;
}

// With first_only a blank first line means closed, even if paths follow; otherwise blank lines are
// skipped. A file that cannot be opened yields no lines and so also reads as closed.
std::vector<std::string> answer_lines(const char* file, bool first_only) {
  std::vector<std::string> paths;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (first_only) {
      if (!line.empty()) paths.push_back(line);
      break;
    }
    if (!line.empty()) paths.push_back(line);
  }
  return paths;
}

class SeamDialogs final : public FileDialogs {
 public:
  explicit SeamDialogs(std::unique_ptr<FileDialogs> system) : system_(std::move(system)) {}

  void open(OpenDialogOptions options, DialogAnswer answer) override {
    if (const char* file = answer_file(kTestOpenDialogVariable)) return answer(answer_lines(file, !options.multiple));
    system_->open(std::move(options), std::move(answer));
  }

  void save(SaveDialogOptions options, DialogAnswer answer) override {
    if (const char* file = answer_file(kTestSaveDialogVariable)) return answer(answer_lines(file, true));
    system_->save(std::move(options), std::move(answer));
  }

 private:
  std::unique_ptr<FileDialogs> system_;
};

}  // namespace

std::unique_ptr<FileDialogs> make_file_dialogs() { return std::make_unique<SeamDialogs>(make_gtk_file_dialogs()); }

}  // namespace tq::plugins
