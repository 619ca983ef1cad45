#pragma once
// Where the update check asks: the feed base addresses and the feed address of one base.

#include <string>
#include <string_view>
#include <vector>

namespace tq::updates {

// The bases of both lists in order, each without trailing "/", each address once.
[[nodiscard]] std::vector<std::string> merge_feed_bases(const std::vector<std::string>& first,
                                                        const std::vector<std::string>& second);

// "{base}/update?target={target}&current_version={version}": the base without trailing "/", every
// "+" of the version written "%2B" (nothing else is encoded).
[[nodiscard]] std::string update_feed_url(std::string_view base, std::string_view target, std::string_view version);

// The build setting's https addresses (none unless the program was built with some).
[[nodiscard]] std::vector<std::string> built_in_feed_bases();

}  // namespace tq::updates
