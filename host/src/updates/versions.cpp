/*
 * Orders two version texts without turning any number into an integer. Each text is parsed into
 * views of its core parts and pre-release; the cores are compared first, then the pre-releases
 * identifier by identifier. The views point into the caller's text, so a parsed Version must not
 * outlive it.
 */
#include "updates/versions.hpp"

#include <optional>
#include <vector>

namespace tq::updates {
namespace {

struct Version {
  std::string_view core[3];
  std::optional<std::string_view> pre_release;
};

bool all_digits(std::string_view text) {
  // An empty part is no number, so "1..2" fails to parse although it splits into three parts.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool identifier_chars_only(std::string_view text) {
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<Version> parse(std::string_view text) {
  // The build part is cut off first because it may hold a "-" itself: in "1.2.3+a-b" nothing is a
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    if (!identifier_chars_only(text.substr(plus + 1))) return std::nullopt;
    text = text.substr(0, plus);
  }
  Version version;
  if (const auto minus = text.find('-'); minus != std::string_view::npos) {
    version.pre_release = text.substr(minus + 1);
    if (!identifier_chars_only(*version.pre_release)) return std::nullopt;
    text = text.substr(0, minus);
  }
  const auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!all_digits(parts[i])) return std::nullopt;
    version.core[i] = parts[i];
  }
  return version;
}

// Digit strings of any length compared as numbers.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  const auto strip = [](std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
  };
  // Without leading zeros the longer string is the larger number: "010" becomes "10" and beats "9"
  // by length alone. "0" and "000" both become empty and are equal.
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) return compare_numbers(a, b);
  // A number sorts before a text: 1.0.0-1 is less than 1.0.0-alpha.
  if (a_number) return std::strong_ordering::less;
  if (b_number) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_pre_releases(std::string_view a, std::string_view b) {
  const auto left = split(a, '.');
  const auto right = split(b, '.');
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i)
    if (auto order = compare_identifiers(left[i], right[i]); order != 0) return order;
  // The shared identifiers are equal here, so the longer list is greater: alpha.1 follows alpha.
  return left.size() <=> right.size();
}

}  // namespace

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
  const auto left = parse(a);
  const auto right = parse(b);
  // Two invalid texts are equal, so neither counts as newer.
  if (!left) return right ? std::strong_ordering::less : std::strong_ordering::equal;
  if (!right) return std::strong_ordering::greater;
  for (std::size_t i = 0; i < 3; ++i)
    if (auto order = compare_numbers(left->core[i], right->core[i]); order != 0) return order;
  if (!left->pre_release && !right->pre_release) return std::strong_ordering::equal;
  // A release follows its own pre-releases: 1.0.0 is greater than 1.0.0-rc.1.
  if (!left->pre_release) return std::strong_ordering::greater;
  if (!right->pre_release) return std::strong_ordering::less;
  return compare_pre_releases(*left->pre_release, *right->pre_release);
}

bool version_newer(std::string_view remote, std::string_view running) {
  return compare_versions(remote, running) == std::strong_ordering::greater;
}

}  // namespace tq::updates
