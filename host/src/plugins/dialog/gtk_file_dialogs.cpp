/*
 * Shows GTK's native file choosers and reports the picked paths through a callback. open and save
 * configure a chooser and pass it to show, which returns without waiting for the user. The chooser
 * and the callback live together in a PendingDialog on the heap, owned by the signal connection
 * until on_response takes it back, frees it and calls the callback.
 */
#include <filesystem>
#include <memory>
#include <utility>

#include <gtk/gtk.h>

#include "framework/gtk/handles.hpp"
#include "framework/gtk/main_view.hpp"
#include "plugins/dialog/file_dialogs.hpp"

namespace tq::plugins {
namespace {

using framework::gtk::GObjectRef;

// Without a web view the dialog simply gets no parent. A widget outside any window is its own
// toplevel, hence the type check before the cast.
GtkWindow* main_window() {
  WebKitWebView* view = framework::main_web_view();
  if (view == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const auto& ext : filter.extensions) gtk_file_filter_add_pattern(f, case_insensitive_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, f);  // takes the floating reference
  }
}

// One shown dialog: keeps the chooser alive until it answers, then hands the paths over.
struct PendingDialog {
  GObjectRef<GtkFileChooserNative> native;
  DialogAnswer answer;
};

// Takes back the PendingDialog that show released. Any response but accept leaves the list empty,
// which callers read as a closed dialog.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    // The caller owns both the names and the list: each string is copied and freed here, the list
    // nodes after the loop.
    for (GSList* it = files; it != nullptr; it = it->next) {
      paths.emplace_back(static_cast<const char*>(it->data));
      g_free(it->data);
    }
    g_slist_free(files);
  }
  // Disconnected first, so destroying the dialog cannot lead back here with data that is about to
  // be freed.
  g_signal_handlers_disconnect_by_data(dialog, data);
  gtk_native_dialog_destroy(dialog);
  // The callback is moved out so that the chooser can be released before it runs; it may then
  // start another dialog with nothing of this one left.
  auto answer = std::move(pending->answer);
  pending.reset();
  answer(std::move(paths));
}

void show(GObjectRef<GtkFileChooserNative> native, DialogAnswer answer) {
  // Taken before native is moved below; the pointer stays valid because the PendingDialog holds
  // the reference.
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(native.get());
  gtk_native_dialog_set_modal(dialog, TRUE);
  auto pending = std::make_unique<PendingDialog>(PendingDialog{std::move(native), std::move(answer)});
  // From here the signal handler's data pointer is the owner, and on_response must delete it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
  gtk_native_dialog_show(dialog);
}

class GtkFileDialogs final : public FileDialogs {
 public:
  void open(OpenDialogOptions options, DialogAnswer answer) override {
    const auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // Null stands for GTK's default title and, in the last two arguments, its default button
    // labels.
    auto native = GObjectRef<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
        options.title.empty() ? nullptr : options.title.c_str(), main_window(), action, nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(native.get());
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!options.directory) add_filters(chooser, options.filters);
    if (!options.default_path.empty()) {
      std::filesystem::path start(options.default_path);
      // An existing folder becomes the starting place; anything else is treated as a file to
      // preselect.
      if (std::filesystem::is_directory(start))
        gtk_file_chooser_set_current_folder(chooser, start.c_str());
      else
        gtk_file_chooser_set_filename(chooser, start.c_str());
    }
    show(std::move(native), std::move(answer));
  }

  void save(SaveDialogOptions options, DialogAnswer answer) override {
    auto native = GObjectRef<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
        options.title.empty() ? nullptr : options.title.c_str(), main_window(), GTK_FILE_CHOOSER_ACTION_SAVE,
        nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(native.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    if (!options.default_path.empty()) {
      // "/home/docs/a.pdf" starts in /home/docs with a.pdf as the name; a bare "a.pdf" sets just
      // the name, and "/home/docs/" just the folder. The name is set as text because the file need
      // not exist yet.
      std::filesystem::path suggested(options.default_path);
      if (suggested.has_parent_path() && std::filesystem::is_directory(suggested.parent_path()))
        gtk_file_chooser_set_current_folder(chooser, suggested.parent_path().c_str());
      if (suggested.has_filename()) gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
    }
    show(std::move(native), std::move(answer));
  }
};

}  // namespace

std::unique_ptr<FileDialogs> make_gtk_file_dialogs() { return std::make_unique<GtkFileDialogs>(); }

// A leading dot is dropped, so "pdf" and ".pdf" give the same pattern. "7z" becomes "*.7[zZ]", and
// a lone "*" matches every file, even one without a dot.
std::string case_insensitive_pattern(std::string_view extension) {
  if (extension.starts_with('.')) extension.remove_prefix(1);
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    // The ASCII test is false for the bytes of a multi-byte UTF-8 character, so they are copied
    // unchanged and keep their case.
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';  // taken literally
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace tq::plugins
