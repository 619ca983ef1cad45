/*
 * The choice of dialogs is made at each make_save_dialogs call and then stays with the returned
 * object. The scripted save reads its file afresh and answers before it returns, so a test can
 * change the answer between saves.
 */
#include "platform/save_dialog.hpp"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/gtk/main_view.hpp"

namespace tq::platform {
namespace {

class ScriptedDialogs final : public plugins::FileDialogs {
 public:
  explicit ScriptedDialogs(std::filesystem::path answer_file) : answer_file_(std::move(answer_file)) {}

  void open(plugins::OpenDialogOptions, plugins::DialogAnswer answer) override { answer({}); }

  void save(plugins::SaveDialogOptions options, plugins::DialogAnswer answer) override {
    // The temporary stream closes at the end of this statement, so the request is written out
    // before the answer callback runs.
    std::ofstream(answer_file_.string() + ".asked", std::ios::trunc) << options.default_path;
    std::string path;
    std::ifstream in(answer_file_);
    std::getline(in, path);
    // A missing answer file leaves the path empty too, so it counts as a closed dialog.
    if (path.empty()) return answer({});
    answer({path});
  }

 private:
  std::filesystem::path answer_file_;
};

// False while there is no main web view, which leaves the choice to the GTK dialogs.
bool under_automation() {
  WebKitWebView* view = framework::main_web_view();
  return view != nullptr && webkit_web_view_is_controlled_by_automation(view);
}

}  // namespace

std::unique_ptr<plugins::FileDialogs> make_scripted_dialogs(std::filesystem::path answer_file) {
  return std::make_unique<ScriptedDialogs>(std::move(answer_file));
}

std::unique_ptr<plugins::FileDialogs> make_save_dialogs() {
  // Honoured only when WebKitWebDriver drives the window: a normal start never reads the variable.
  if (under_automation()) {
    if (const char* answer_file = std::getenv(kTestSaveDialogVariable); answer_file != nullptr && *answer_file != '\0')
      return make_scripted_dialogs(answer_file);
  }
  return plugins::make_gtk_file_dialogs();
}

}  // namespace tq::platform
