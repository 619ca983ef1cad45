#include "updates/feed.hpp"

#include <algorithm>

#include "config/update_feed_bases.hpp"

namespace tq::updates {
namespace {

std::string_view without_trailing_slashes(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return base;
}

}  // namespace

std::vector<std::string> merge_feed_bases(const std::vector<std::string>& first,
                                          const std::vector<std::string>& second) {
  std::vector<std::string> merged;
  auto add = [&merged](const std::string& base) {
    std::string trimmed(without_trailing_slashes(base));
    // The first occurrence keeps its place, so the first list's order of asking wins.
    if (std::find(merged.begin(), merged.end(), trimmed) == merged.end()) merged.push_back(std::move(trimmed));
  };
  std::for_each(first.begin(), first.end(), add);
  std::for_each(second.begin(), second.end(), add);
  return merged;
}

std::string update_feed_url(std::string_view base, std::string_view target, std::string_view version) {
  std::string url(without_trailing_slashes(base));
  url += "/update?target=";
  url += target;
  url += "&current_version=";
  // A plain "+" in a query is commonly read as a space: "1.2.0+5" is sent as "1.2.0%2B5".
  for (char c : version) {
    if (c == '+')
      url += "%2B";
    else
      url += c;
  }
  return url;
}

std::vector<std::string> built_in_feed_bases() {
  return {std::begin(config::kUpdateFeedBases), std::end(config::kUpdateFeedBases)};
}

}  // namespace tq::updates
