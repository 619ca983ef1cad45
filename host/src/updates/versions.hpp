#pragma once
// Semantic versions as the update check compares them: three numeric core parts of any length, an
// optional pre-release, a build part that never counts. An invalid text is less than every valid one.

#include <compare>
#include <string_view>

namespace tq::updates {

[[nodiscard]] std::strong_ordering compare_versions(std::string_view a, std::string_view b);

// The comparator the updater component uses in place of its own rule.
[[nodiscard]] bool version_newer(std::string_view remote, std::string_view running);

}  // namespace tq::updates
