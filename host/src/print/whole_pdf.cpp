#include "print/whole_pdf.hpp"

#include <algorithm>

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

}  // namespace tq::print
