#pragma once
// Showing a file in the desktop's file manager and opening an address with the user's default
// program, behind an interface so tests need no desktop. Never through a shell.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tq::plugins {

class DesktopOpener {
 public:
  using Done = std::move_only_function<void(std::expected<void, std::string>)>;
  virtual ~DesktopOpener() = default;
  // Main thread; `done` runs later on the main thread.
  virtual void show_item(const std::filesystem::path& file, Done done) = 0;
  virtual void open_uri(const std::string& uri, Done done) = 0;
};

// The file manager over D-Bus (org.freedesktop.FileManager1 ShowItems), falling back to opening the
// item's folder; addresses through GIO's default handler.
[[nodiscard]] std::unique_ptr<DesktopOpener> make_gio_desktop_opener();

}  // namespace tq::plugins
