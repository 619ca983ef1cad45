#pragma once
// The plugins start-up registers, one factory each, in registration order:
// sql (inside its guard), dialog, fs, opener, updater; then the extra plugins the page calls.

#include <memory>
#include <vector>

#include "framework/plugin.hpp"
#include "sql/sql_plugin.hpp"

namespace tq::lib {

// The SQL plugin wrapped in the SQL guard, keeping its open databases in `connections`.
std::unique_ptr<framework::Plugin> make_sql_plugin(
    std::shared_ptr<sql::SqlConnections> connections = std::make_shared<sql::SqlConnections>());
std::unique_ptr<framework::Plugin> make_dialog_plugin();
std::unique_ptr<framework::Plugin> make_fs_plugin();
std::unique_ptr<framework::Plugin> make_opener_plugin();
std::unique_ptr<framework::Plugin> make_updater_plugin();

// Plugins registered after the five above (path, ...), in order.
std::vector<std::unique_ptr<framework::Plugin>> make_extra_plugins();

// All of them, in registration order.
std::vector<std::unique_ptr<framework::Plugin>> make_plugins(
    std::shared_ptr<sql::SqlConnections> connections = std::make_shared<sql::SqlConnections>());

}  // namespace tq::lib
