#include "lib/plugin_set.hpp"

#include "framework/empty_plugin.hpp"
#include "plugins/app_folders.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/fs/fs_plugin.hpp"
#include "plugins/opener/opener_plugin.hpp"
#include "plugins/path/path_plugin.hpp"
#include "sql/sql_plugin.hpp"

namespace tq::lib {

// Each factory returns an empty plugin until its module lands; only the bodies change then.

std::unique_ptr<framework::Plugin> make_sql_plugin(std::shared_ptr<sql::SqlConnections> connections) {
  // With no known data folder the database cannot be loaded; start-up stops with "unknown path" anyway.
  auto folders = plugins::program_app_folders();
  return sql::make_guarded_sql_plugin(folders ? folders->app_data : std::filesystem::path{}, std::move(connections));
}

std::unique_ptr<framework::Plugin> make_dialog_plugin() {
  return std::make_unique<plugins::DialogPlugin>(plugins::make_file_dialogs(), plugins::program_file_scope());
}

std::unique_ptr<framework::Plugin> make_fs_plugin() {
  return std::make_unique<plugins::FsPlugin>(plugins::program_app_folders(), plugins::program_file_scope());
}

std::unique_ptr<framework::Plugin> make_opener_plugin() {
  return std::make_unique<plugins::OpenerPlugin>(plugins::make_gio_desktop_opener());
}

std::unique_ptr<framework::Plugin> make_updater_plugin() { return framework::make_empty_plugin("updater"); }

std::vector<std::unique_ptr<framework::Plugin>> make_extra_plugins() {
  std::vector<std::unique_ptr<framework::Plugin>> extra;
  // Extra plugins go here, in order (path first).
  extra.push_back(std::make_unique<plugins::PathPlugin>(plugins::program_app_folders()));
  return extra;
}

std::vector<std::unique_ptr<framework::Plugin>> make_plugins(std::shared_ptr<sql::SqlConnections> connections) {
  std::vector<std::unique_ptr<framework::Plugin>> plugins;
  plugins.push_back(make_sql_plugin(std::move(connections)));
  plugins.push_back(make_dialog_plugin());
  plugins.push_back(make_fs_plugin());
  plugins.push_back(make_opener_plugin());
  plugins.push_back(make_updater_plugin());
  for (auto& plugin : make_extra_plugins()) plugins.push_back(std::move(plugin));
  return plugins;
}

}  // namespace tq::lib
