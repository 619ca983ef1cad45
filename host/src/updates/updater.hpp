#pragma once
// The updater component as the update check drives it: ask one feed for a newer release, download
// its installer with progress, check the release signature. The check relies only on these
// operations and outcomes; the libcurl + libsodium component (curl_updater.hpp) and the tests' fakes
// both provide them.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tq::updates {

// A newer release as the feed described it.
struct Release {
  std::string version;         // as the release description writes it
  std::string url;             // the installer's download address for this platform
  std::string signature;       // Base64 of the minisign signature file of the installer
  nlohmann::json description;  // the whole release description
};

struct UpdaterError {
  enum class Kind {
    transport,  // the request itself: no connection, name look-up, TLS, time limit, cut transfer
    signature,  // the signature failed, could not be decoded, or names no or another version
    deadline,   // the download passed the deadline it was given
    stopped,    // the chunk observer asked to stop
    other,      // an answer the component does not accept (HTTP status, malformed description)
  };
  Kind kind = Kind::other;
  std::string text;
};

// Called for every piece received, before it is kept: the piece's length and the length the answer
// announced (Content-Length), when it did. Answers false to stop the download.
using ChunkObserver = std::function<bool(std::size_t piece, std::optional<std::uint64_t> announced)>;

class UpdateChecker {
 public:
  virtual ~UpdateChecker() = default;
  // None when the feed has nothing newer (status 204, or a version the comparator does not accept).
  virtual std::expected<std::optional<Release>, UpdaterError> check() = 0;
  // The installer bytes, their signature checked; abandoned once `deadline` passes.
  virtual std::expected<std::string, UpdaterError> download(const Release& release, const ChunkObserver& observer,
                                                            std::chrono::steady_clock::time_point deadline) = 0;
};

// true when the remote version is newer than the running one.
using VersionComparator = std::function<bool(std::string_view remote, std::string_view running)>;

// What a checker for one feed address is built with.
struct CheckerSettings {
  std::string feed_url;  // the only endpoint
  std::string running_version;
  std::string pubkey;                  // Base64 of the two-line minisign public-key text
  bool require_signed_version = true;  // the signature's trusted comment must name the announced version
  VersionComparator is_newer;
  std::chrono::seconds request_timeout{30};
};

// Builds a checker, or says why it cannot (a feed address that is not https, an unreadable key).
using CheckerFactory =
    std::function<std::expected<std::unique_ptr<UpdateChecker>, std::string>(const CheckerSettings&)>;

}  // namespace tq::updates
