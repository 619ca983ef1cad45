/*
 * Turns the page's JSON options into typed dialog options, shows a system dialog and sends the
 * outcome back through the responder. handle checks the whole request before a dialog opens, so a
 * malformed one is rejected without disturbing the user. The responder moves along with the work:
 * into the dialog's callback, then through admit_then_answer into a job on the blocking pool,
 * which resolves it. A closed dialog skips that job and resolves to null at once.
 */
#include "plugins/dialog/dialog_plugin.hpp"

#include <expected>
#include <functional>
#include <utility>

#include "framework/main_thread.hpp"

namespace tq::plugins {
namespace {

using nlohmann::json;

// A missing member and one of another type both read as empty text, so a wrong title or
// defaultPath is ignored, not rejected.
std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Stricter than text_member: one malformed filter or extension refuses the whole request. Missing
// or null filters give an empty list, and a filter without a name is kept with an empty one.
std::expected<std::vector<FileFilter>, std::string> filters_of(const json& options) {
  std::vector<FileFilter> filters;
  auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return filters;
  if (!it->is_array()) return std::unexpected("filters must be a list");
  for (const auto& f : *it) {
    if (!f.is_object()) return std::unexpected("a filter must be an object");
    FileFilter filter{text_member(f, "name"), {}};
    auto exts = f.find("extensions");
    if (exts == f.end() || !exts->is_array()) return std::unexpected("a filter needs a list of extensions");
    for (const auto& e : *exts) {
      if (!e.is_string()) return std::unexpected("an extension must be a text");
      filter.extensions.push_back(e.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// The picked files join the scope before the page hears of them, so its next read is admitted.
// Admitting resolves links along each path, which touches the file system: on the blocking pool.
void admit_then_answer(std::shared_ptr<config::FileAccessScope> scope, std::vector<std::string> paths,
                       framework::Responder reply, std::function<json(std::vector<std::string>)> answer) {
  framework::spawn_blocking_command(std::move(reply), [scope = std::move(scope), paths = std::move(paths),
                                                       answer = std::move(answer)](framework::Responder& reply) mutable {
    for (const auto& p : paths) scope->allow_file(p);
    reply.resolve(answer(std::move(paths)));
  });
}

}  // namespace

DialogPlugin::DialogPlugin(std::shared_ptr<FileDialogs> dialogs, std::shared_ptr<config::FileAccessScope> scope)
    : dialogs_(std::move(dialogs)), scope_(std::move(scope)) {}

void DialogPlugin::handle(const framework::CommandCall& call, std::string_view command, const framework::Grant&,
                          framework::Responder reply) {
  if (command != "open" && command != "save") return reply.reject(framework::command_not_found(call.name));
  const std::string cmd(command);

  json options = json::object();
  // Absent or null options leave the empty object in place, so the lookups below find nothing and
  // fall back to their defaults.
  if (call.args.is_object()) {
    if (auto it = call.args.find("options"); it != call.args.end() && !it->is_null()) {
      if (!it->is_object()) return reply.reject(framework::invalid_args("options", cmd, "expected an object"));
      options = *it;
    }
  }
  auto filters = filters_of(options);
  if (!filters) return reply.reject(framework::invalid_args("options", cmd, filters.error()));

  if (command == "open") {
    OpenDialogOptions open{text_member(options, "title"), std::move(*filters), text_member(options, "defaultPath"),
                           flag_member(options, "multiple"), flag_member(options, "directory")};
    // Read before open is moved into the call below; the callback needs it to choose the shape of
    // the answer.
    const bool multiple = open.multiple;
    dialogs_->open(std::move(open), [scope = scope_, multiple, reply = std::move(reply)](
                                        std::vector<std::string> paths) mutable {
      if (paths.empty()) return reply.resolve(nullptr);
      admit_then_answer(scope, std::move(paths), std::move(reply), [multiple](std::vector<std::string> picked) {
        // With multiple set, a single pick is still a list of one. Otherwise front() has an
        // element to take, because an empty answer was resolved above.
        return multiple ? json(std::move(picked)) : json(std::move(picked.front()));
      });
    });
    return;
  }

  SaveDialogOptions save{text_member(options, "title"), std::move(*filters), text_member(options, "defaultPath")};
  dialogs_->save(std::move(save), [scope = scope_, reply = std::move(reply)](std::vector<std::string> paths) mutable {
    if (paths.empty()) return reply.resolve(nullptr);
    // Save promises one path, so extra ones are dropped before they could join the scope. The
    // empty case has already returned, so this never adds a blank path.
    paths.resize(1);
    admit_then_answer(scope, std::move(paths), std::move(reply),
                      [](std::vector<std::string> picked) { return json(std::move(picked.front())); });
  });
}

}  // namespace tq::plugins
