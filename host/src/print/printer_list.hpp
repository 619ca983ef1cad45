#pragma once
// The answer of `list_printers`: the spooler's printers as the page may offer them.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/print_spooler.hpp"

namespace tq::print {

struct PrinterList {
  std::vector<std::string> printers;           // the spooler's order, each name once
  std::optional<std::string> default_printer;  // not added to `printers` here
};

// Names trimmed of white space; blank names and repeats (a printer's instances) left out.
[[nodiscard]] PrinterList make_printer_list(const platform::SpoolerPrinters& spooler);

[[nodiscard]] nlohmann::json to_json(const PrinterList& list);

}  // namespace tq::print
