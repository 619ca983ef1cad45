#pragma once
// The save dialog `save_pdf` shows. Normally the system's (the dialog plugin's GTK dialogs); when the
// program runs under test automation and TALLYQUILL_TEST_SAVE_DIALOG names an answer file, a scripted
// dialog answers instead, so end-to-end tests can save without a human.
//
// The answer file holds the path to answer on its first line (an empty file: the user closed the
// dialog). The scripted dialog writes the default file name it was asked with to "<answer file>.asked".

#include <filesystem>
#include <memory>

#include "plugins/dialog/file_dialogs.hpp"

namespace tq::platform {

inline constexpr const char* kTestSaveDialogVariable = "TALLYQUILL_TEST_SAVE_DIALOG";

// Main thread.
[[nodiscard]] std::unique_ptr<plugins::FileDialogs> make_save_dialogs();

// The scripted dialog (open dialogs answer "closed").
[[nodiscard]] std::unique_ptr<plugins::FileDialogs> make_scripted_dialogs(std::filesystem::path answer_file);

}  // namespace tq::platform
