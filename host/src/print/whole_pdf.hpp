#pragma once
// Whether a document the page sends to print is a whole PDF of the pages it says. A page whose writer
// stopped half-way (its web process ran out of memory, a script failed mid-document) could otherwise
// send a cut-off file, and a printer may print the pages it can read of it as if they were the
// cheques; a document of more pages than the request names would print cheques the page never
// counted.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tq::print {

// True when the bytes start with the PDF header and their last kilobyte holds the end-of-file
// marker that closes every complete PDF.
[[nodiscard]] bool holds_whole_pdf(std::string_view bytes);

// The number of pages of the PDF, read through its cross-reference table and page tree (object
// streams included); nothing when the bytes are not a readable PDF.
[[nodiscard]] std::optional<std::size_t> pdf_page_count(std::string_view bytes);

}  // namespace tq::print
