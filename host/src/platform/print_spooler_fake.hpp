#pragma once
// A spooler for tests: lists what it is given, records what it is asked to print, and answers
// every submission with `verdict`.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/print_spooler.hpp"

namespace tq::platform {

class FakePrintSpooler final : public PrintSpooler {
 public:
  SpoolerPrinters listed;
  std::expected<void, SpoolError> verdict;

  SpoolerPrinters printers() override { return listed; }

  std::expected<void, SpoolError> submit(const SpoolJob& job) override {
    std::lock_guard lock(mutex_);
    submitted_.push_back(job);
    std::error_code ignored;
    modes_.push_back(std::filesystem::status(job.pdf_path, ignored).permissions());
    std::ifstream in(job.pdf_path, std::ios::binary);
    documents_.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return verdict;
  }

  [[nodiscard]] std::vector<SpoolJob> submitted() const {
    std::lock_guard lock(mutex_);
    return submitted_;
  }

  // The access rights of each submitted file when it was submitted.
  [[nodiscard]] std::vector<std::filesystem::perms> modes() const {
    std::lock_guard lock(mutex_);
    return modes_;
  }

  // The bytes of each submitted file, read when it was submitted.
  [[nodiscard]] std::vector<std::string> documents() const {
    std::lock_guard lock(mutex_);
    return documents_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SpoolJob> submitted_;
  std::vector<std::string> documents_;
  std::vector<std::filesystem::perms> modes_;
};

}  // namespace tq::platform
