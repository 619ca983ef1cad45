#include "platform/print_spooler_cups.hpp"

#include <cmath>
#include <cstdio>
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
struct OptionsFree {
  int count = 0;
  cups_option_t* options = nullptr;
  OptionsFree() = default;
  OptionsFree(const OptionsFree&) = delete;
  OptionsFree& operator=(const OptionsFree&) = delete;
  ~OptionsFree() { cupsFreeOptions(count, options); }
  void add(const char* name, const char* value) { count = cupsAddOption(name, value, count, &options); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool refuses_jobs(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS || status == IPP_STATUS_ERROR_NOT_FOUND ||
         status == IPP_STATUS_ERROR_GONE;
}

bool succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

SpoolError unavailable() { return SpoolError{SpoolError::Kind::unavailable, {}}; }

SpoolError last_error() {
  const ipp_status_t status = cupsLastError();
  if (refuses_jobs(status)) return unavailable();
  const char* text = cupsLastErrorString();
  return SpoolError{SpoolError::Kind::failed, text && *text ? text : ippErrorString(status)};
}

class CupsSpooler final : public PrintSpooler {
 public:
  SpoolerPrinters printers() override {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsFree> owned(dests, DestsFree{count});
    return printers_from_cups_dests(dests, count);
  }

  std::expected<void, SpoolError> submit(const SpoolJob& job) override {
    // CUPS reads names as C strings: a name with a NUL would reach the queue named by its first part.
    if (job.printer && job.printer->find('\0') != std::string::npos) return std::unexpected(unavailable());
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, job.printer ? job.printer->c_str() : nullptr, nullptr));
    if (!dest) return std::unexpected(unavailable());
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && std::string_view(accepting) == "false") return std::unexpected(unavailable());

    std::unique_ptr<cups_dinfo_t, DestInfoFree> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) return std::unexpected(last_error());

    std::unique_ptr<std::FILE, FileClose> file(std::fopen(job.pdf_path.c_str(), "rb"));
    if (!file) return std::unexpected(SpoolError{SpoolError::Kind::failed, "the printed pages could not be read"});

    // Page for page, exactly as laid out: the page already holds the printer's corrections.
    OptionsFree options;
    const std::string media = media_for_size(job.page_width_mm, job.page_height_mm);
    options.add(CUPS_COPIES, "1");
    options.add(CUPS_NUMBER_UP, "1");
    options.add(CUPS_SIDES, CUPS_SIDES_ONE_SIDED);
    options.add("print-scaling", "none");
    options.add(CUPS_MEDIA, media.c_str());

    int job_id = 0;
    if (!succeeded(cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info.get(), &job_id, job.title.c_str(),
                                     options.count, options.options)))
      return std::unexpected(last_error());

    auto abandon = [&](SpoolError error) -> std::expected<void, SpoolError> {
      cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), job_id);
      return std::unexpected(std::move(error));
    };
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get(), job_id, job.title.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE)
      return abandon(last_error());
    char buffer[64 * 1024];
    for (;;) {
      const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
      if (read > 0 && cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, read) != HTTP_STATUS_CONTINUE) {
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
        return abandon(last_error());
      }
      if (read < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
      cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
      return abandon(SpoolError{SpoolError::Kind::failed, "the printed pages could not be read"});
    }
    if (!succeeded(cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get()))) return abandon(last_error());
    return {};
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
