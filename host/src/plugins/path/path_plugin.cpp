/*
 * Turns the name of a base directory and an optional relative path into one path string. handle
 * checks the command, the directory argument and the known folders in that order, and joins the
 * path last. The joined path is not looked up on disk, so the answer may name something that does
 * not exist.
 */
#include "plugins/path/path_plugin.hpp"

namespace tq::plugins {

void PathPlugin::handle(const framework::CommandCall& call, std::string_view command, const framework::Grant&,
                        framework::Responder reply) {
  if (command != "resolve_directory") return reply.reject(framework::command_not_found(call.name));
  const auto& args = call.args;
  auto dir = args.is_object() ? args.find("directory") : args.end();
  if (!args.is_object() || dir == args.end() || !dir->is_string())
    return reply.reject(framework::invalid_args("directory", "resolve_directory",
                                                framework::missing_key("resolve_directory", "directory")));
  if (!folders_) return reply.reject("unknown path");
  auto folder = base_directory(*folders_, dir->get<std::string>());
  if (!folder) return reply.reject(framework::invalid_args("directory", "resolve_directory", "unknown base directory " + dir->dump()));

  std::filesystem::path answer = *folder;
  // A path that is absent, empty or not a string leaves the base directory itself as the answer.
  if (auto rel = args.find("path"); rel != args.end() && rel->is_string() && !rel->get<std::string>().empty()) {
    std::filesystem::path tail(rel->get<std::string>());
    // Only below the base directory: an absolute path or ".." would name some other folder.
    for (const auto& part : tail)
      if (part == "..")
        return reply.reject(framework::invalid_args("path", "resolve_directory", "the path leaves the directory"));
    // Joining an absolute path would drop the base: "/data" /= "/etc" gives "/etc".
    if (tail.is_absolute())
      return reply.reject(framework::invalid_args("path", "resolve_directory", "the path leaves the directory"));
    answer /= tail;
  }
  reply.resolve(answer.string());
}

}  // namespace tq::plugins
