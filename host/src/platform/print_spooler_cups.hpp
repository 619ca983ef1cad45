#pragma once
// CUPS-typed helpers of the CUPS spooler, apart so tests can hand them a destination list.

#include <cups/cups.h>

#include "platform/print_spooler.hpp"

namespace tq::platform {

// The printer names of a CUPS destination list in its order. Instances ("Q/duplex") repeat their
// printer's name; the default is the printer of the destination marked as default.
[[nodiscard]] SpoolerPrinters printers_from_cups_dests(const cups_dest_t* dests, int count);

// The explicit media of a page size: a standard PWG name when one fits, else a custom one.
[[nodiscard]] std::string media_for_size(double width_mm, double height_mm);

}  // namespace tq::platform
