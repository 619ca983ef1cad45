#pragma once
// A small whole PDF for the print tests: a few A4 pages, each blank or saying a line of text, built
// by hand so that each test sees exactly what it sends (tests only).

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tq::testing {

// `pages` A4 pages, each saying `text` in Helvetica when it is given (else blank); the comment line
// `tag` tells apart documents that are otherwise the same.
inline std::string test_pdf(int pages, std::string_view text = {}, std::string_view tag = {}) {
  std::string out = "%PDF-1.4\n";
  if (!tag.empty()) out += "% " + std::string(tag) + "\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  // 1 catalog, 2 page tree, 3 font (with text), then each page followed by its text.
  const int per_page = text.empty() ? 1 : 2;
  const int first_page = text.empty() ? 3 : 4;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(first_page + i * per_page) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  if (!text.empty()) object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::string content = "BT /F1 24 Tf 72 720 Td (" + std::string(text) + ") Tj ET";
  for (int i = 0; i < pages; ++i) {
    const int number = first_page + i * per_page;
    if (text.empty()) {
      object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
      continue;
    }
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(number + 1) +
           " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace tq::testing
