#include "platform/print_spooler_cups.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq::platform {
namespace {

struct DestsFree {
  int count;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct DestInfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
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
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFree>;

bool refuses_jobs(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS || status == IPP_STATUS_ERROR_NOT_FOUND ||
         status == IPP_STATUS_ERROR_GONE;
}

bool succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

SpoolError unavailable() { return SpoolError{SpoolError::Kind::unavailable, {}}; }

// The verdict of the last request this thread made (libcups keeps it per thread).
SpoolError last_error() {
  const ipp_status_t status = cupsLastError();
  if (refuses_jobs(status)) return unavailable();
  const char* text = cupsLastErrorString();
  return SpoolError{SpoolError::Kind::failed, text && *text ? text : ippErrorString(status)};
}

// A connection of its own to the scheduler the environment names, as libcups's per-thread default
// connection would make it. A job keeps one for its documents: its documents may be sent from
// different threads of the pool, and the per-thread default would lose the job between them.
Http connect_to_scheduler() {
  return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30'000, nullptr));
}

// The queue and what it supports, asked over `http`.
struct Queue {
  Dest dest;
  DestInfo info;
};
std::expected<Queue, SpoolError> find_queue(http_t* http, const std::optional<std::string>& printer) {
  // CUPS reads names as C strings: a name with a NUL would reach the queue named by its first part.
  if (printer && printer->find('\0') != std::string::npos) return std::unexpected(unavailable());
  Dest dest(cupsGetNamedDest(http, printer ? printer->c_str() : nullptr, nullptr));
  if (!dest) return std::unexpected(unavailable());
  DestInfo info(cupsCopyDestInfo(http, dest.get()));
  if (!info) return std::unexpected(last_error());
  return Queue{std::move(dest), std::move(info)};
}

class CupsJob final : public SpooledJob {
 public:
  CupsJob(Http http, Queue queue, int id, std::string title)
      : http_(std::move(http)),
        queue_(std::move(queue)),
        id_(id),
        printer_(queue_.dest->name ? queue_.dest->name : ""),
        title_(std::move(title)) {}

  std::expected<void, SpoolError> send_document(std::string_view pdf, bool last) override {
    http_t* http = http_.get();
    if (cupsStartDestDocument(http, queue_.dest.get(), queue_.info.get(), id_, title_.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, last ? 1 : 0) != HTTP_STATUS_CONTINUE)
      return std::unexpected(last_error());
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t at = 0; at < pdf.size(); at += kChunk) {
      const std::size_t size = std::min(kChunk, pdf.size() - at);
      if (cupsWriteRequestData(http, pdf.data() + at, size) != HTTP_STATUS_CONTINUE) {
        (void)cupsFinishDestDocument(http, queue_.dest.get(), queue_.info.get());
        return std::unexpected(last_error());
      }
    }
    if (!succeeded(cupsFinishDestDocument(http, queue_.dest.get(), queue_.info.get())))
      return std::unexpected(last_error());
    return {};
  }

  // Closing and cancelling talk over connections of their own: a document that failed half-way may
  // have left the job's connection unusable, and a cancel must not wait for a document on its way.
  std::expected<void, SpoolError> close() override {
    return with_queue([&](http_t* http, Queue& queue) {
      return cupsCloseDestJob(http, queue.dest.get(), queue.info.get(), id_);
    });
  }

  std::expected<void, SpoolError> cancel() override {
    return with_queue([&](http_t* http, Queue& queue) { return cupsCancelDestJob(http, queue.dest.get(), id_); });
  }

 private:
  template <typename Request>
  std::expected<void, SpoolError> with_queue(Request request) const {
    Http http = connect_to_scheduler();
    if (!http) return std::unexpected(unavailable());
    auto queue = find_queue(http.get(), printer_);
    if (!queue) return std::unexpected(queue.error());
    if (!succeeded(request(http.get(), *queue))) return std::unexpected(last_error());
    return {};
  }

  Http http_;
  Queue queue_;  // read by send_document only
  const int id_;
  const std::string printer_;  // the queue's own name, for the other connections
  const std::string title_;
};

class CupsSpooler final : public PrintSpooler {
 public:
  SpoolerPrinters printers() override {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsFree> owned(dests, DestsFree{count});
    return printers_from_cups_dests(dests, count);
  }

  std::expected<std::unique_ptr<SpooledJob>, SpoolError> open_job(const SpoolJobOptions& job) override {
    Http http = connect_to_scheduler();
    if (!http) return std::unexpected(unavailable());
    auto queue = find_queue(http.get(), job.printer);
    if (!queue) return std::unexpected(queue.error());
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", queue->dest->num_options, queue->dest->options);
    if (accepting && std::string_view(accepting) == "false") return std::unexpected(unavailable());

    // Page for page, exactly as laid out: the pages already hold the printer's corrections.
    OptionsFree options;
    const std::string media = media_for_size(job.page_width_mm, job.page_height_mm);
    options.add(CUPS_COPIES, "1");
    options.add(CUPS_NUMBER_UP, "1");
    options.add(CUPS_SIDES, CUPS_SIDES_ONE_SIDED);
    options.add("print-scaling", "none");
    options.add(CUPS_MEDIA, media.c_str());

    int id = 0;
    if (!succeeded(cupsCreateDestJob(http.get(), queue->dest.get(), queue->info.get(), &id, job.title.c_str(),
                                     options.count, options.options)))
      return std::unexpected(last_error());
    return std::make_unique<CupsJob>(std::move(http), std::move(*queue), id, job.title);
  }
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

std::unique_ptr<PrintSpooler> make_print_spooler() { return std::make_unique<CupsSpooler>(); }

}  // namespace tq::platform
