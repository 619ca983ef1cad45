#pragma once
// An installer for tests: keeps what it is handed and answers every start with `outcome`.

#include <mutex>
#include <string>
#include <vector>

#include "platform/installer.hpp"

namespace tq::platform {

class FakeInstaller final : public Installer {
 public:
  explicit FakeInstaller(InstallerOutcome answer = {InstallerOutcome::Kind::started, {}}) : outcome(std::move(answer)) {}

  InstallerOutcome start(std::string_view installer) override {
    std::lock_guard lock(mutex_);
    handed_.emplace_back(installer);
    return outcome;
  }

  [[nodiscard]] std::vector<std::string> handed() const {
    std::lock_guard lock(mutex_);
    return handed_;
  }

  InstallerOutcome outcome;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> handed_;
};

}  // namespace tq::platform
