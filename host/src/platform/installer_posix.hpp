#pragma once
// The Linux installer hand-over: the bytes go into a fresh private folder (mkdtemp, 0700) under the
// local-data folder, as a file created exclusively, not through a link, with mode 0700, written whole
// and flushed; then it is started with posix_spawn (no shell, no PATH search) in a session of its
// own, with none of the program's open files, so it outlives the program it replaces.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/installer.hpp"

namespace tq::platform {

struct PosixInstallerOptions {
  std::filesystem::path parent;         // the private folder is made in here (created when missing)
  std::vector<std::string> arguments;   // after the program's own path: the passive mode's switch
  std::string file_name = "tallyquill-update";
};

[[nodiscard]] std::unique_ptr<Installer> make_posix_installer(PosixInstallerOptions options);

}  // namespace tq::platform
