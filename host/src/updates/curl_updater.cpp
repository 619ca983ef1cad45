/*
 * Makes update checkers that ask a feed for a release description and fetch its installer through
 * libcurl. The factory turns down a feed address that is not https, or a key it cannot read,
 * before a checker exists. check() gathers the answer in a bounded buffer and reads it into a
 * Release, whose address and signature download() then uses. Both build on Transfer for the shared
 * settings. Their callbacks leave flags in a state struct, and these are looked at before curl's
 * own result, which would show a deliberate stop as a mere transfer error.
 */
#include "updates/curl_updater.hpp"

#include <curl/curl.h>

#include <memory>

#include "updates/minisign.hpp"

namespace tq::updates {
namespace {

using Clock = std::chrono::steady_clock;

// A sixth redirect ends the transfer with a curl error, which both requests report as `transport`.
constexpr long kMaxRedirects = 5;

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// The function-local static runs the global setup a single time, even when several threads make
// factories at once. It has to come before the first easy handle is created.
void init_curl_once() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

bool starts_with_https(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// One transfer's handle with the settings every request shares: https only, redirects followed
// (https only), no signals (worker threads), the given CA file alone when there is one.
struct Transfer {
  CurlEasy easy;
  // curl keeps the pointer and makes no copy of the list, so it must live as long as the transfer
  // runs.
  CurlList headers;
  char error[CURL_ERROR_SIZE] = {};

  Transfer(const std::string& url, const char* accept, const std::optional<std::filesystem::path>& ca_file)
      : easy(curl_easy_init()) {
    if (!easy) return;  // the caller answers a setup failure
    CURL* h = easy.get();
    headers.reset(curl_slist_append(nullptr, accept));
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // The factory tests only the feed address. The installer's address comes out of the
    // description, and this setting is what refuses it when it is not https.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Tallyquill-updater");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file->c_str());
  }

  // curl keeps the address of `error`.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The buffer starts out empty and stays so when curl has no detail to give; the general text for
  // the code then stands in.
  [[nodiscard]] std::string error_text(CURLcode code) const {
    return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
  }
  // Stays 0 when no response arrived, which the callers' range test of 200 to 299 treats as a
  // failure.
  [[nodiscard]] long status() const {
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
};

UpdaterError setup_failure() { return {UpdaterError::Kind::other, "the HTTP client could not be set up"}; }

// ----- the feed request -----

struct FeedBody {
  std::string bytes;
  // Must be set before the transfer starts: with 0, the first byte would already be refused.
  std::size_t limit = 0;
  bool too_large = false;
};

// Returning less than `length` makes curl abort. With a limit of 1048576 and 1048000 bytes held, a
// chunk of 600 would make 1048600, so it is dropped whole and the request ends; a body of exactly
// the limit passes.
std::size_t collect_feed(char* data, std::size_t size, std::size_t count, void* user) {
  auto& body = *static_cast<FeedBody*>(user);
  const std::size_t length = size * count;
  if (body.bytes.size() + length > body.limit) {
    body.too_large = true;
    return 0;
  }
  body.bytes.append(data, length);
  return length;
}

// ----- the download -----

struct DownloadState {
  // Borrowed from download()'s parameter, so the state must not outlive that call.
  const ChunkObserver* observer = nullptr;
  Clock::time_point deadline;
  // Not owned; lets the write callback ask for the announced length.
  CURL* handle = nullptr;
  std::string bytes;
  bool stopped = false;
  bool late = false;
};

// The observer is asked before the chunk is stored, so a refused chunk takes no memory. It gets
// the size of this chunk, not a running total, and has to add up for itself.
std::size_t collect_download(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<DownloadState*>(user);
  const std::size_t length = size * count;
  if (Clock::now() >= state.deadline) {
    state.late = true;
    return 0;
  }
  // curl reports -1 when the server announced no length. That becomes "none" here, as a cast to
  // unsigned would turn it into an enormous size.
  curl_off_t announced = -1;
  curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  const auto length_known =
      announced >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(announced)) : std::nullopt;
  if (state.observer != nullptr && *state.observer && !(*state.observer)(length, length_known)) {
    state.stopped = true;
    return 0;
  }
  state.bytes.append(data, length);
  return length;
}

// Called at least once a second while the transfer runs, also when no byte arrives.
int watch_deadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& state = *static_cast<DownloadState*>(user);
  if (Clock::now() < state.deadline) return 0;
  state.late = true;
  // A non-zero answer makes curl abort; the flag lets download() report `deadline` instead of a
  // transport error.
  return 1;
}

class CurlChecker final : public UpdateChecker {
 public:
  CurlChecker(CheckerSettings settings, MinisignKey key, CurlUpdaterOptions options)
      : settings_(std::move(settings)), key_(key), options_(std::move(options)) {}

  // Answers a newer release, none when there is nothing newer, or an error.
  std::expected<std::optional<Release>, UpdaterError> check() override {
    Transfer transfer(settings_.feed_url, "Accept: application/json", options_.ca_file);
    if (!transfer.easy) return std::unexpected(setup_failure());
    FeedBody body;
    body.limit = options_.max_description_bytes;
    CURL* h = transfer.easy.get();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_feed);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    // Covers the whole request including the body: 30 seconds become 30000 ms.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.request_timeout.count() * 1000));
    const CURLcode code = curl_easy_perform(h);
    if (body.too_large)
      return std::unexpected(UpdaterError{
          UpdaterError::Kind::other,
          "the release description is larger than " + std::to_string(options_.max_description_bytes) + " bytes"});
    if (code != CURLE_OK)
      return std::unexpected(UpdaterError{UpdaterError::Kind::transport, transfer.error_text(code)});
    const long status = transfer.status();
    // The feed's way of saying that nothing is newer. It must be caught before the range test,
    // which 204 would pass, leaving an empty body that fails as JSON.
    if (status == 204) return std::nullopt;
    if (status < 200 || status > 299)
      return std::unexpected(UpdaterError{UpdaterError::Kind::other, "status " + std::to_string(status)});
    return read_release(body.bytes);
  }

  // The bytes leave this method only after the signature check has passed; until then they are
  // held in memory, and an error discards them.
  std::expected<std::string, UpdaterError> download(const Release& release, const ChunkObserver& observer,
                                                    Clock::time_point deadline) override {
    Transfer transfer(release.url, "Accept: application/octet-stream", options_.ca_file);
    if (!transfer.easy) return std::unexpected(setup_failure());
    DownloadState state;
    state.observer = &observer;
    state.deadline = deadline;
    state.handle = transfer.easy.get();
    CURL* h = transfer.easy.get();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_download);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    // Turns the progress callback on. Without it `watch_deadline` would not be called, and a
    // connection that stalls without sending a byte could outlast the deadline.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watch_deadline);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    // Limits only the connecting; a large installer may take far longer than one request, so the
    // rest is bound by `deadline`.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.request_timeout.count() * 1000));
    // Ends the transfer at a status of 400 or above, so that an error page is not passed to the
    // observer as installer bytes.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    const CURLcode code = curl_easy_perform(h);
    if (state.late) return std::unexpected(UpdaterError{UpdaterError::Kind::deadline, "the download took too long"});
    if (state.stopped) return std::unexpected(UpdaterError{UpdaterError::Kind::stopped, "the download was stopped"});
    if (code == CURLE_HTTP_RETURNED_ERROR)
      return std::unexpected(UpdaterError{UpdaterError::Kind::other, "status " + std::to_string(transfer.status())});
    if (code != CURLE_OK)
      return std::unexpected(UpdaterError{UpdaterError::Kind::transport, transfer.error_text(code)});
    // CURLOPT_FAILONERROR lets statuses below 400 through, so a 304, for instance, is turned away
    // here.
    const long status = transfer.status();
    if (status < 200 || status > 299)
      return std::unexpected(UpdaterError{UpdaterError::Kind::other, "status " + std::to_string(status)});

    // The version the feed claimed goes to the signature check only when the settings demand it.
    const auto version =
        settings_.require_signed_version ? std::optional<std::string_view>(release.version) : std::nullopt;
    if (auto verified = verify_minisign(key_, release.signature, state.bytes, version); !verified)
      return std::unexpected(UpdaterError{UpdaterError::Kind::signature, verified.error()});
    // The explicit move is needed because a member is not moved on return by itself; a copy would
    // hold the installer in memory twice.
    return std::move(state.bytes);
  }

 private:
  static UpdaterError malformed(std::string text) {
    return {UpdaterError::Kind::other, "the release description " + std::move(text)};
  }

  // The version is compared before the platforms are looked at, so a release that is not newer
  // answers none even if it offers nothing for this target.
  std::expected<std::optional<Release>, UpdaterError> read_release(const std::string& text) const {
    // With `false` as the last argument, bad JSON yields a discarded value instead of an
    // exception.
    nlohmann::json description = nlohmann::json::parse(text, nullptr, false);
    if (description.is_discarded() || !description.is_object())
      return std::unexpected(malformed("is not a JSON object"));
    const auto version = description.find("version");
    if (version == description.end() || !version->is_string()) return std::unexpected(malformed("has no version"));
    const std::string version_text = version->get<std::string>();
    // Without a comparison function no version counts as newer.
    if (!settings_.is_newer || !settings_.is_newer(version_text, settings_.running_version)) return std::nullopt;

    const auto platforms = description.find("platforms");
    if (platforms == description.end() || !platforms->is_object())
      return std::unexpected(malformed("has no platforms"));
    const auto entry = platforms->find(options_.target);
    if (entry == platforms->end() || !entry->is_object())
      return std::unexpected(malformed("offers nothing for " + options_.target));
    const auto url = entry->find("url");
    const auto signature = entry->find("signature");
    if (url == entry->end() || !url->is_string() || signature == entry->end() || !signature->is_string())
      return std::unexpected(malformed("has no download address or signature for " + options_.target));
    // `url` and `signature` point into `description`. Braced initializers run from left to right,
    // so both strings are copied out before the description is moved.
    return Release{version_text, url->get<std::string>(), signature->get<std::string>(), std::move(description)};
  }

  CheckerSettings settings_;
  MinisignKey key_;
  CurlUpdaterOptions options_;
};

}  // namespace

// The returned factory owns its copy of the options and can be called repeatedly, once for each
// feed address; each checker takes its own copies of settings, key and options.
CheckerFactory make_curl_updater(CurlUpdaterOptions options) {
  init_curl_once();
  return [options = std::move(options)](
             const CheckerSettings& settings) -> std::expected<std::unique_ptr<UpdateChecker>, std::string> {
    if (!starts_with_https(settings.feed_url)) return std::unexpected(std::string("the feed address is not https"));
    auto key = read_minisign_key(settings.pubkey);
    if (!key) return std::unexpected(key.error());
    return std::make_unique<CurlChecker>(settings, *key, options);
  };
}

}  // namespace tq::updates
