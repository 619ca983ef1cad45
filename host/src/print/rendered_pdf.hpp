#pragma once
// Whether the file WebKit rendered the pages into holds a whole PDF. WebKit can end a print
// operation as "finished" without a page in the file: when its web process dies under the print,
// the operation may finish before the view says the process ended. Such a file must never reach a
// printer as a printed cheque.

#include <filesystem>

namespace tq::print {

// True when the file starts with the PDF header and its last kilobyte holds the end-of-file marker
// that closes every complete PDF. Blocking (reads two small parts of the file).
[[nodiscard]] bool holds_whole_pdf(const std::filesystem::path& file);

}  // namespace tq::print
