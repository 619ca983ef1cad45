#include "print/rendered_pdf.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

namespace tq::print {
namespace {

constexpr std::string_view kHeader = "%PDF-";
constexpr std::string_view kEndMarker = "%%EOF";
// A writer may follow the marker with a line end or a little padding; a kilobyte is plenty.
constexpr std::streamoff kTailBytes = 1024;

}  // namespace

bool holds_whole_pdf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string head(kHeader.size(), '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size())) || head != kHeader) return false;

  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  const std::streamoff tail_size = std::min(size, kTailBytes);
  std::string tail(static_cast<std::size_t>(tail_size), '\0');
  in.seekg(size - tail_size);
  if (!in.read(tail.data(), tail_size)) return false;
  return tail.find(kEndMarker) != std::string::npos;
}

}  // namespace tq::print
