#pragma once
// The plugins start-up registers, one factory each, in registration order:
// sql (inside its guard), dialog, fs, opener, updater; then the extra plugins the page calls.

#include <memory>
#include <vector>

#include "framework/plugin.hpp"

namespace tq::lib {

std::unique_ptr<framework::Plugin> make_sql_plugin();  // the SQL plugin wrapped in the SQL guard
std::unique_ptr<framework::Plugin> make_dialog_plugin();
std::unique_ptr<framework::Plugin> make_fs_plugin();
std::unique_ptr<framework::Plugin> make_opener_plugin();
std::unique_ptr<framework::Plugin> make_updater_plugin();

// Plugins registered after the five above (path, ...), in order.
std::vector<std::unique_ptr<framework::Plugin>> make_extra_plugins();

// All of them, in registration order.
std::vector<std::unique_ptr<framework::Plugin>> make_plugins();

}  // namespace tq::lib
