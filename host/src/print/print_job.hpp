#pragma once
// One silent print as handed to the main thread: what to print, where, and the share of the reply
// slot that its outcome goes into.

#include <cstdint>
#include <optional>
#include <string>

#include "print/reply_slot.hpp"

namespace tq::print {

struct PrintJob {
  std::optional<std::string> printer;  // none: the default printer
  double page_width_mm = 0;
  double page_height_mm = 0;
  std::uint32_t pages = 0;  // what the page said it shows; the printer is not told
  ReplySender reply;
};

}  // namespace tq::print
