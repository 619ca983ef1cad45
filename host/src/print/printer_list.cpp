/*
 * Turns the spooler's raw printer names into the list the page gets: each name is made valid UTF-8
 * and trimmed before it is compared or stored.
 */
#include "print/printer_list.hpp"

#include <algorithm>

#include "print/unicode_text.hpp"

namespace tq::print {

PrinterList make_printer_list(const platform::SpoolerPrinters& spooler) {
  PrinterList list;
  for (const std::string& raw : spooler.names) {
    std::string name(trim_white_space(to_valid_utf8(raw)));
    // Compared after trimming, so "A " and "A" make one entry, at the first one's place.
    if (name.empty() || std::ranges::find(list.printers, name) != list.printers.end()) continue;
    list.printers.push_back(std::move(name));
  }
  if (spooler.default_name) {
    std::string name(trim_white_space(to_valid_utf8(*spooler.default_name)));
    if (!name.empty()) list.default_printer = std::move(name);
  }
  return list;
}

nlohmann::json to_json(const PrinterList& list) {
  return nlohmann::json{
      {"printers", list.printers},
      {"defaultPrinter", list.default_printer ? nlohmann::json(*list.default_printer) : nlohmann::json()}};
}

}  // namespace tq::print
