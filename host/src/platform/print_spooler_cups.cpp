#include "platform/print_spooler_cups.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace tq::platform {
namespace {

struct DestsFree {
  int count;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
struct OptionsFree {
  int count = 0;
  cups_option_t* options = nullptr;
  OptionsFree() = default;
  OptionsFree(const OptionsFree&) = delete;
  OptionsFree& operator=(const OptionsFree&) = delete;
  ~OptionsFree() { cupsFreeOptions(count, options); }
  void add(const char* name, const char* value) { count = cupsAddOption(name, value, count, &options); }
};

using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;
using Clock = std::chrono::steady_clock;

// The name every job of ours carries: a job id from an earlier run is only touched when it is still
// a job of ours (ids start again on a spooler whose state was wiped).
constexpr const char* kOurJobName = "Tallyquill";

bool refuses_jobs(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS || status == IPP_STATUS_ERROR_NOT_FOUND ||
         status == IPP_STATUS_ERROR_GONE;
}

bool succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

SpoolError unavailable() { return SpoolError{SpoolError::Kind::unavailable, {}}; }
SpoolError silent() { return SpoolError{SpoolError::Kind::silent, "the printer server did not answer"}; }

SpoolError error_of(ipp_status_t status, ipp_t* response) {
  if (refuses_jobs(status)) return unavailable();
  const char* text = nullptr;
  if (response) {
    if (ipp_attribute_t* message = ippFindAttribute(response, "status-message", IPP_TAG_TEXT))
      text = ippGetString(message, 0, nullptr);
  }
  if (!text || !*text) text = cupsLastErrorString();
  return SpoolError{SpoolError::Kind::failed, text && *text ? text : ippErrorString(status)};
}

// How long a request may wait for the spooler. libcups asks the watch each time a wait has gone
// `kPoll` without a byte; the watch ends the wait once the limit has passed since the request (or
// the last piece of a document) went out, or at once when the call is cancelled from another thread.
constexpr double kPoll = 0.1;
struct Watch {
  std::chrono::milliseconds limit;
  std::shared_ptr<const std::atomic<bool>> stop;
  Clock::time_point since = Clock::now();
  bool ended = false;

  void restart() {
    since = Clock::now();
    ended = false;
  }
  static int keep_waiting(http_t*, void* data) {
    auto& watch = *static_cast<Watch*>(data);
    if ((watch.stop && watch.stop->load()) || Clock::now() - watch.since >= watch.limit) {
      watch.ended = true;
      return 0;
    }
    return 1;
  }
};

// A connection of its own to the scheduler the environment names, every wait of it watched. A job
// keeps one for its documents: they may be sent from different threads of the pool.
class Connection {
 public:
  Connection(std::chrono::milliseconds limit, std::shared_ptr<const std::atomic<bool>> stop = nullptr)
      : watch_(std::make_unique<Watch>(Watch{limit, std::move(stop)})),
        http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           static_cast<int>(std::min<std::int64_t>(limit.count(), 1'000'000)), nullptr)) {
    if (http_) httpSetTimeout(http_.get(), kPoll, &Watch::keep_waiting, watch_.get());
  }

  [[nodiscard]] bool connected() const { return http_ != nullptr; }
  http_t* http() const { return http_.get(); }
  Watch& watch() const { return *watch_; }

  // Sends `request` (taken) and answers the spooler's response when it succeeded.
  std::expected<Ipp, SpoolError> ask(ipp_t* request, const char* resource = "/") {
    watch_->restart();
    Ipp response(cupsDoRequest(http_.get(), request, resource));
    return checked(std::move(response));
  }

  // The response read after a request sent piece by piece.
  std::expected<Ipp, SpoolError> checked(Ipp response) const {
    if (watch_->ended) return std::unexpected(silent());
    // No response at all is no confirmation, whatever the last error says. A connection closed or
    // reset before the answer leaves libcups an internal error (its text that of errno, often
    // "Success"): the request may or may not have been carried out, as with a time-out. Only an
    // answer at the HTTP level (refused, not authorised) is the server's own word.
    if (!response) {
      const ipp_status_t status = cupsLastError();
      if (succeeded(status) || status == IPP_STATUS_ERROR_INTERNAL) return std::unexpected(silent());
      return std::unexpected(error_of(status, nullptr));
    }
    const ipp_status_t status = ippGetStatusCode(response.get());
    if (!succeeded(status)) return std::unexpected(error_of(status, response.get()));
    return response;
  }

 private:
  std::unique_ptr<Watch> watch_;  // libcups keeps its address
  Http http_;
};

ipp_t* new_request(ipp_op_t operation, const std::string& uri, const char* uri_name) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uri_name, nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

std::string uri_of(const char* path_format, const char* value) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), path_format, value);
  return uri;
}
std::string job_uri(int id) { return uri_of("/jobs/%s", std::to_string(id).c_str()); }

// The queue a job goes to: its name, URI and resource, once the spooler says it takes jobs.
struct Queue {
  std::string uri;
  std::string resource;
};
std::expected<Queue, SpoolError> find_queue(Connection& connection, const std::optional<std::string>& printer) {
  // CUPS reads names as C strings: a name with a NUL would reach the queue named by its first part.
  if (printer && printer->find('\0') != std::string::npos) return std::unexpected(unavailable());
  std::string name;
  if (printer) {
    name = *printer;
  } else {
    connection.watch().restart();
    const char* found = cupsGetDefault2(connection.http());
    if (connection.watch().ended) return std::unexpected(silent());
    if (!found || !*found) return std::unexpected(unavailable());
    name = found;
  }
  if (name.empty() || name.find('/') != std::string::npos) return std::unexpected(unavailable());
  Queue queue{uri_of("/printers/%s", name.c_str()), {}};
  char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, queue.uri.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                      sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return std::unexpected(unavailable());
  queue.resource = resource;

  ipp_t* request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES, queue.uri, "printer-uri");
  static const char* const kWanted[] = {"printer-is-accepting-jobs", "printer-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  auto response = connection.ask(request);
  if (!response) return std::unexpected(response.error());
  ipp_attribute_t* accepting = ippFindAttribute(response->get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0)) return std::unexpected(unavailable());
  return queue;
}

// Whether the queue at `printer_uri` is stopped (paused by its user, or stopped by the spooler when its
// printer failed); a queue that cannot be named is not known to be.
std::expected<bool, SpoolError> queue_stopped(Connection& connection, const std::string& printer_uri) {
  if (printer_uri.empty()) return false;
  ipp_t* request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES, printer_uri, "printer-uri");
  static const char* const kWanted[] = {"printer-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kWanted);
  auto response = connection.ask(request);
  if (!response) {
    if (response.error().kind == SpoolError::Kind::unavailable) return false;
    return std::unexpected(response.error());
  }
  ipp_attribute_t* state = ippFindAttribute(response->get(), "printer-state", IPP_TAG_ENUM);
  return state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
}

class CupsJob final : public SpooledJob {
 public:
  CupsJob(std::chrono::milliseconds limit, std::unique_ptr<Connection> connection,
          std::shared_ptr<std::atomic<bool>> stop, Queue queue, int id, std::string title)
      : limit_(limit),
        connection_(std::move(connection)),
        stop_(std::move(stop)),
        queue_(std::move(queue)),
        id_(id),
        title_(std::move(title)) {}

  [[nodiscard]] int id() const override { return id_; }

  std::expected<void, SpoolError> send_document(std::string_view pdf, bool last) override {
    if (stop_->load()) return std::unexpected(silent());
    ipp_t* request = new_request(IPP_OP_SEND_DOCUMENT, queue_.uri, "printer-uri");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id_);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title_.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", last ? 1 : 0);
    http_t* http = connection_->http();
    Watch& watch = connection_->watch();
    watch.restart();
    const http_status_t started = cupsSendRequest(http, request, queue_.resource.c_str(), CUPS_LENGTH_VARIABLE);
    ippDelete(request);
    if (watch.ended) return std::unexpected(silent());
    if (started != HTTP_STATUS_CONTINUE) return std::unexpected(connection_->checked(nullptr).error());
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t at = 0; at < pdf.size(); at += kChunk) {
      const std::size_t size = std::min(kChunk, pdf.size() - at);
      if (cupsWriteRequestData(http, pdf.data() + at, size) != HTTP_STATUS_CONTINUE || watch.ended)
        return std::unexpected(watch.ended ? silent() : connection_->checked(nullptr).error());
      watch.restart();  // the limit is for silence, not for the whole of a large document
    }
    auto response = connection_->checked(Ipp(cupsGetResponse(http, queue_.resource.c_str())));
    if (!response) return std::unexpected(response.error());
    return {};
  }

  std::expected<void, SpoolError> release() override { return on_job(IPP_OP_RELEASE_JOB); }

  std::expected<void, SpoolError> cancel() override {
    // A document on its way stops waiting; the cancel goes over a connection of its own.
    stop_->store(true);
    return on_job(IPP_OP_CANCEL_JOB);
  }

 private:
  std::expected<void, SpoolError> on_job(ipp_op_t operation) const {
    Connection connection(limit_);
    if (!connection.connected()) return std::unexpected(unavailable());
    auto done = connection.ask(new_request(operation, job_uri(id_), "job-uri"), "/jobs/");
    if (!done) return std::unexpected(done.error());
    return {};
  }

  const std::chrono::milliseconds limit_;
  std::unique_ptr<Connection> connection_;  // used by send_document only
  std::shared_ptr<std::atomic<bool>> stop_;
  const Queue queue_;
  const int id_;
  const std::string title_;
};

class CupsSpooler final : public PrintSpooler {
 public:
  explicit CupsSpooler(std::chrono::milliseconds limit) : limit_(limit) {}

  std::expected<SpoolerPrinters, SpoolError> printers() override {
    Connection connection(limit_);
    if (!connection.connected()) return SpoolerPrinters{};
    cups_dest_t* dests = nullptr;
    connection.watch().restart();
    const int count = cupsGetDests2(connection.http(), &dests);
    std::unique_ptr<cups_dest_t, DestsFree> owned(dests, DestsFree{count});
    if (connection.watch().ended) return std::unexpected(silent());
    return printers_from_cups_dests(dests, count);
  }

  std::expected<std::unique_ptr<SpooledJob>, SpoolError> open_job(const SpoolJobOptions& job) override {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto connection = std::make_unique<Connection>(limit_, stop);
    if (!connection->connected()) return std::unexpected(unavailable());
    auto queue = find_queue(*connection, job.printer);
    if (!queue) return std::unexpected(queue.error());

    // Page for page, exactly as laid out: the pages already hold the printer's corrections. Held
    // until released: a job whose documents never all arrive never prints.
    OptionsFree options;
    const std::string media = media_for_size(job.page_width_mm, job.page_height_mm);
    options.add(CUPS_COPIES, "1");
    options.add(CUPS_NUMBER_UP, "1");
    options.add(CUPS_SIDES, CUPS_SIDES_ONE_SIDED);
    options.add("print-scaling", "none");
    options.add(CUPS_MEDIA, media.c_str());
    options.add("job-hold-until", "indefinite");

    ipp_t* request = new_request(IPP_OP_CREATE_JOB, queue->uri, "printer-uri");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, kOurJobName);
    cupsEncodeOptions2(request, options.count, options.options, IPP_TAG_JOB);
    auto response = connection->ask(request);
    if (!response) return std::unexpected(response.error());
    ipp_attribute_t* id = ippFindAttribute(response->get(), "job-id", IPP_TAG_INTEGER);
    if (!id) return std::unexpected(SpoolError{SpoolError::Kind::failed, "the printer server named no job"});
    return std::make_unique<CupsJob>(limit_, std::move(connection), std::move(stop), std::move(*queue),
                                     ippGetInteger(id, 0), job.title);
  }

  std::expected<SpoolJobState, SpoolError> job_state(int id) override {
    Connection connection(limit_);
    if (!connection.connected()) return std::unexpected(unavailable());
    ipp_t* request = new_request(IPP_OP_GET_JOB_ATTRIBUTES, job_uri(id), "job-uri");
    static const char* const kWanted[] = {"job-state", "job-name", "job-originating-user-name", "job-printer-uri"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
    auto response = connection.ask(request, "/jobs/");
    if (!response) {
      if (response.error().kind == SpoolError::Kind::unavailable) return SpoolJobState::unknown;
      return std::unexpected(response.error());
    }
    auto text = [&](const char* name) -> std::string {
      ipp_attribute_t* found = ippFindAttribute(response->get(), name, IPP_TAG_ZERO);
      const char* value = found ? ippGetString(found, 0, nullptr) : nullptr;
      return value ? value : "";
    };
    if (text("job-name") != kOurJobName || text("job-originating-user-name") != cupsUser()) return SpoolJobState::unknown;
    ipp_attribute_t* state = ippFindAttribute(response->get(), "job-state", IPP_TAG_ENUM);
    switch (state ? static_cast<ipp_jstate_t>(ippGetInteger(state, 0)) : IPP_JSTATE_ABORTED) {
      case IPP_JSTATE_HELD:
        return SpoolJobState::held;
      case IPP_JSTATE_STOPPED:
        return SpoolJobState::paused;
      case IPP_JSTATE_PENDING:
      case IPP_JSTATE_PROCESSING: {
        // A job waits at a paused queue as it waits behind another job: only the queue tells.
        auto stopped = queue_stopped(connection, text("job-printer-uri"));
        if (!stopped) return std::unexpected(stopped.error());
        if (*stopped) return SpoolJobState::paused;
        return ippGetInteger(state, 0) == IPP_JSTATE_PENDING ? SpoolJobState::waiting : SpoolJobState::printing;
      }
      case IPP_JSTATE_COMPLETED:
        return SpoolJobState::printed;
      default:
        return SpoolJobState::dropped;
    }
  }

  std::expected<void, SpoolError> cancel_job(int id) override {
    Connection connection(limit_);
    if (!connection.connected()) return std::unexpected(unavailable());
    auto done = connection.ask(new_request(IPP_OP_CANCEL_JOB, job_uri(id), "job-uri"), "/jobs/");
    if (!done) return std::unexpected(done.error());
    return {};
  }

 private:
  const std::chrono::milliseconds limit_;
};

}  // namespace

SpoolerPrinters printers_from_cups_dests(const cups_dest_t* dests, int count) {
  SpoolerPrinters out;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    std::string name = dest.name ? dest.name : "";
    if (dest.is_default && !out.default_name) out.default_name = name;
    out.names.push_back(std::move(name));
  }
  return out;
}

std::string media_for_size(double width_mm, double height_mm) {
  const pwg_media_t* media =
      pwgMediaForSize(static_cast<int>(std::lround(width_mm * 100)), static_cast<int>(std::lround(height_mm * 100)));
  if (media && media->pwg) return media->pwg;
  char name[128];
  pwgFormatSizeName(name, sizeof name, "custom", nullptr, static_cast<int>(std::lround(width_mm * 100)),
                    static_cast<int>(std::lround(height_mm * 100)), "mm");
  return name;
}

std::unique_ptr<PrintSpooler> make_print_spooler(std::chrono::milliseconds limit) {
  return std::make_unique<CupsSpooler>(limit);
}

}  // namespace tq::platform
