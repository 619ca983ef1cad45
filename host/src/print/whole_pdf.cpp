#include "print/whole_pdf.hpp"

// Only std::shared_ptr in qpdf's interface, none of its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <exception>

namespace tq::print {
namespace {

constexpr std::string_view kHeader = "%PDF-";
constexpr std::string_view kEndMarker = "%%EOF";
// A writer may follow the marker with a line end or a little padding; a kilobyte is plenty.
constexpr std::size_t kTailBytes = 1024;

}  // namespace

bool holds_whole_pdf(std::string_view bytes) {
  if (!bytes.starts_with(kHeader)) return false;
  const std::string_view tail = bytes.substr(bytes.size() - std::min(bytes.size(), kTailBytes));
  return tail.find(kEndMarker) != std::string_view::npos;
}

std::optional<std::size_t> pdf_page_count(std::string_view bytes) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // A damaged file is not what the page writes: it is refused rather than rebuilt by guessing.
    pdf.setAttemptRecovery(false);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    return pdf.getAllPages().size();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tq::print
