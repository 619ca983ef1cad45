#pragma once
// The system's file dialogs behind a small interface, so tests (and other host modules that need a
// save dialog) can answer them without a human. No GTK types here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq::plugins {

struct FileFilter {
  std::string name;                     // "PDF"
  std::vector<std::string> extensions;  // "pdf" (no dot); matched in any letter case; "*" for every file
};

struct OpenDialogOptions {
  std::string title;  // empty: the system's default
  std::vector<FileFilter> filters;
  std::string default_path;  // a folder to start in, or a file to preselect
  bool multiple = false;
  bool directory = false;
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // a file name, or a path whose folder the dialog starts in
};

// The chosen absolute paths; empty when the user closed the dialog.
using DialogAnswer = std::move_only_function<void(std::vector<std::string>)>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Main thread; the dialog is modal to the main window and the answer comes later on the main thread.
  virtual void open(OpenDialogOptions options, DialogAnswer answer) = 0;
  // Asks before replacing an existing file.
  virtual void save(SaveDialogOptions options, DialogAnswer answer) = 0;
};

// GtkFileChooserNative with the main window as parent.
[[nodiscard]] std::unique_ptr<FileDialogs> make_gtk_file_dialogs();

// Test seam of the real program: while WebKitWebDriver drives the window, a dialog is answered from a
// file instead of a human when its variable names one: TALLYQUILL_TEST_OPEN_DIALOG (every non-empty
// line is one picked path; none: the dialog was closed) and TALLYQUILL_TEST_SAVE_DIALOG (the first
// line is the chosen path; empty: closed). A normal start never reads the variables.
inline constexpr const char* kTestOpenDialogVariable = "TALLYQUILL_TEST_OPEN_DIALOG";
inline constexpr const char* kTestSaveDialogVariable = "TALLYQUILL_TEST_SAVE_DIALOG";

// The system's dialogs with the test seam above; what the dialog plugin uses.
[[nodiscard]] std::unique_ptr<FileDialogs> make_file_dialogs();

// A GTK file-name pattern that matches `extension` in any letter case: "pdf" → "*.[pP][dD][fF]".
[[nodiscard]] std::string case_insensitive_pattern(std::string_view extension);

}  // namespace tq::plugins
