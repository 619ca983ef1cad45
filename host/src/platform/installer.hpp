#pragma once
// Handing a downloaded, verified installer over to the system: write it where only this user can
// reach it and start it in passive mode (it shows its progress and asks nothing). Windows runs the
// NSIS installer; Linux starts the file itself (installer_posix.hpp).

#include <string>
#include <string_view>

namespace tq::platform {

struct InstallerOutcome {
  enum class Kind {
    started,   // the installer runs; the program must end now
    returned,  // nothing was started, and nothing failed either
    failed,    // nothing was started: `error` says why
  };
  Kind kind = Kind::failed;
  std::string error;
};

class Installer {
 public:
  virtual ~Installer() = default;
  // Blocking: writes `installer` (the whole file) and starts it. Never ends the program itself.
  [[nodiscard]] virtual InstallerOutcome start(std::string_view installer) = 0;
};

}  // namespace tq::platform
