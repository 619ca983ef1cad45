#include "print/job_journal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/file_descriptor.hpp"
#include "print/pdf_file.hpp"
#include "print/print_request.hpp"

namespace tq::print {
namespace {

using nlohmann::json;
using platform::FileDescriptor;
using platform::system_text;
namespace fs = std::filesystem;

constexpr std::size_t kRunNameLength = 32;
// A journal is a few lines per open job: anything far larger is not one.
constexpr std::size_t kMaxJournalBytes = 4u * 1024u * 1024u;
// How long a change waits for another run to finish its own: each holds the lock for one read and
// one write of a small file.
constexpr std::chrono::seconds kLockWait{5};

std::string random_run_name() {
  unsigned char bytes[kRunNameLength / 2];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const auto got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char b : bytes) name += {kHex[b >> 4], kHex[b & 0xF]};
  return name;
}

// A run's name as this program makes them; anything else in a file names no run whose mark could
// be looked for (and never a path).
bool is_run_name(std::string_view name) {
  return name.size() == kRunNameLength &&
         std::ranges::all_of(name, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The lock every run takes around its read and write of the journal, on a file beside it that is
// never replaced (the journal itself is, so it cannot carry the lock).
std::expected<FileDescriptor, std::string> lock_file(const fs::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return std::unexpected(path.string() + ": " + system_text(errno));
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return std::unexpected(path.string() + ": " + system_text(errno));
    if (std::chrono::steady_clock::now() > until)
      return std::unexpected(path.string() + ": another copy of the program kept it locked");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fd;
}

const char* answer_text(JobAnswer answer) {
  switch (answer) {
    case JobAnswer::all:
      return "all";
    case JobAnswer::not_all:
      return "notAll";
    case JobAnswer::none:
      break;
  }
  return "none";
}

// One entry as written; nothing when it is not one (the file is then damaged).
std::optional<JournalEntry> read_entry(const json& job) {
  if (!job.is_object()) return std::nullopt;
  auto id = job.find("id");
  if (id == job.end() || !id->is_number_integer()) return std::nullopt;
  const auto n = id->get<std::int64_t>();
  if (n <= 0 || n > std::numeric_limits<int>::max()) return std::nullopt;
  JournalEntry entry{.id = static_cast<int>(n)};
  auto flag = [&](const char* name, bool& out) {
    auto found = job.find(name);
    if (found == job.end()) return true;
    if (!found->is_boolean()) return false;
    out = found->get<bool>();
    return true;
  };
  if (!flag("released", entry.released) || !flag("asks", entry.asks) || !flag("cancel", entry.cancel))
    return std::nullopt;
  if (auto owner = job.find("owner"); owner != job.end()) {
    if (!owner->is_string()) return std::nullopt;
    // A name that is not a run's names nobody: the job is looked after by the next start.
    if (is_run_name(owner->get_ref<const std::string&>())) entry.owner = owner->get<std::string>();
  }
  if (auto part = job.find("part"); part != job.end() && !part->is_null()) {
    if (!part->is_string()) return std::nullopt;
    const auto& text = part->get_ref<const std::string&>();
    if (!is_job_id(text)) return std::nullopt;
    entry.part = text;
  }
  if (auto batch = job.find("batch"); batch == job.end()) {
    entry.batch_unknown = true;
  } else if (batch->is_string()) {
    entry.batch = batch->get<std::string>();
  } else if (!batch->is_null()) {
    return std::nullopt;
  }
  if (auto answer = job.find("answer"); answer != job.end()) {
    if (*answer == "all")
      entry.answer = JobAnswer::all;
    else if (*answer == "notAll")
      entry.answer = JobAnswer::not_all;
    else if (*answer != "none")
      return std::nullopt;
  }
  return entry;
}

struct Parsed {
  std::vector<JournalEntry> entries;
  bool damaged = false;
};

// What the text holds: every entry that can be read, and whether anything could not.
Parsed parse_journal(std::string_view text) {
  Parsed parsed;
  const auto root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object() || !root.contains("jobs") || !root["jobs"].is_array()) {
    parsed.damaged = true;
    return parsed;
  }
  for (const auto& job : root["jobs"]) {
    auto entry = read_entry(job);
    if (!entry || std::ranges::any_of(parsed.entries, [&](const auto& e) { return e.id == entry->id; })) {
      parsed.damaged = true;
      continue;
    }
    parsed.entries.push_back(std::move(*entry));
  }
  return parsed;
}

std::string journal_text(const std::vector<JournalEntry>& entries) {
  auto jobs = json::array();
  for (const auto& entry : entries) {
    json job{{"id", entry.id}};
    if (!entry.owner.empty()) job["owner"] = entry.owner;
    if (entry.part) job["part"] = *entry.part;
    // An entry read from an older file stays without the member: its batch is still not known.
    if (!entry.batch_unknown) job["batch"] = entry.batch ? json(*entry.batch) : json(nullptr);
    job["released"] = entry.released;
    if (entry.asks) job["asks"] = true;
    if (entry.answer != JobAnswer::none) job["answer"] = answer_text(entry.answer);
    if (entry.cancel) job["cancel"] = true;
    jobs.push_back(std::move(job));
  }
  return json{{"jobs", std::move(jobs)}}.dump();
}

// A name beside the journal that no file has yet, for keeping a damaged one.
fs::path kept_name(const fs::path& file) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string stem = file.stem().string() + ".damaged-" + stamp;
  fs::path candidate = file.parent_path() / (stem + ".json");
  for (int n = 2; n < 1000 && ::access(candidate.c_str(), F_OK) == 0; ++n)
    candidate = file.parent_path() / (stem + "-" + std::to_string(n) + ".json");
  return candidate;
}

}  // namespace

struct JobJournal::Files {
  fs::path journal;
  fs::path lock;
  fs::path runs;

  explicit Files(const fs::path& file)
      : journal(file), lock(fs::path(file).replace_extension(".lock")), runs(file.parent_path() / "print-runs") {}
  [[nodiscard]] fs::path run_mark(std::string_view run) const { return runs / (std::string(run) + ".lock"); }
};

JobJournal::JobJournal(std::optional<fs::path> file, std::function<void(std::string_view)> log)
    : file_(std::move(file)),
      log_(log ? std::move(log)
               : [](std::string_view line) {
                   std::fwrite(line.data(), 1, line.size(), stderr);
                   std::fputc('\n', stderr);
                   std::fflush(stderr);
                 }),
      run_(random_run_name()) {
  if (!file_) return;
  const Files files(*file_);

  // This run's mark: made under a passing name, locked, then given its own, so that a mark found under
  // its own name is always held while its run lives.
  if (::mkdir(files.runs.c_str(), 0700) != 0 && errno != EEXIST) {
    run_lock_error_ = files.runs.string() + ": " + system_text(errno);
  } else {
    const fs::path passing = files.runs / ("." + run_ + ".new");
    FileDescriptor mark(::open(passing.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (mark.get() < 0 || ::flock(mark.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::rename(passing.c_str(), files.run_mark(run_).c_str()) != 0) {
      run_lock_error_ = files.run_mark(run_).string() + ": " + system_text(errno);
      ::unlink(passing.c_str());
    } else {
      run_lock_ = std::move(mark);
    }
  }

  std::lock_guard guard(mutex_);
  auto lock = lock_file(files.lock);
  if (!lock) {
    health_ = {JournalHealth::State::unusable, {}, lock.error()};
    return;
  }
  std::optional<std::string> kept;
  if (auto read = read_locked(&kept); !read)
    health_ = {JournalHealth::State::unusable, {}, read.error()};
  else if (kept)
    health_ = {JournalHealth::State::damaged, *kept, "it could not be read as a list of print jobs"};
}

JobJournal::~JobJournal() {
  if (!run_lock_.valid()) return;
  // The mark goes before its lock: once it is gone this run's entries are another start's to settle.
  ::unlink(Files(*file_).run_mark(run_).c_str());
}

std::expected<std::vector<JournalEntry>, std::string> JobJournal::read_locked(std::optional<std::string>* kept_as) {
  const Files files(*file_);
  const std::string name = files.journal.string();
  FileDescriptor fd(::open(files.journal.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::vector<JournalEntry>{};
    return std::unexpected(name + ": " + system_text(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(name + ": " + system_text(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(name + ": " + system_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected(name + ": not a file");
  std::string text;
  bool too_large = false;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(name + ": " + system_text(errno));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kMaxJournalBytes) {
      too_large = true;
      break;
    }
  }
  Parsed parsed = too_large ? Parsed{{}, true} : parse_journal(text);
  if (!parsed.damaged) return std::move(parsed.entries);

  // Kept as it was for whoever looks into it; what could be read of it goes on in a new journal.
  const fs::path kept = kept_name(files.journal);
  if (::rename(files.journal.c_str(), kept.c_str()) != 0)
    return std::unexpected(name + " is damaged and could not be kept aside: " + system_text(errno));
  if (auto written = write_pdf_file(files.journal, journal_text(parsed.entries)); !written)
    return std::unexpected(name + ": " + written.error());
  log_("[print] " + name + " was damaged: it is kept as " + kept.filename().string() + "; " +
       std::to_string(parsed.entries.size()) + " print job(s) could be read from it");
  if (kept_as) *kept_as = kept.filename().string();
  return std::move(parsed.entries);
}

std::expected<void, std::string> JobJournal::change_entries(
    const std::function<bool(std::vector<JournalEntry>&)>& change, bool own) {
  std::lock_guard guard(mutex_);
  if (!file_) {
    change(memory_);
    return {};
  }
  // Without its mark, this run's jobs would look like those of a run that has ended.
  if (own && !run_lock_.valid()) return std::unexpected(run_lock_error_);
  const Files files(*file_);
  auto lock = lock_file(files.lock);
  if (!lock) return std::unexpected(lock.error());
  auto entries = read_locked();
  if (!entries) return std::unexpected(entries.error());
  if (!change(*entries)) return {};
  if (auto written = write_pdf_file(files.journal, journal_text(*entries)); !written)
    return std::unexpected(files.journal.string() + ": " + written.error());
  return {};
}

std::expected<void, std::string> JobJournal::check_writable() {
  return change_entries([](auto&) { return true; }, /*own=*/true);
}

std::expected<void, std::string> JobJournal::add(JournalEntry entry) {
  entry.owner = run_;
  return change_entries(
      [&](std::vector<JournalEntry>& entries) {
        std::erase_if(entries, [&](const auto& e) { return e.id == entry.id; });
        entries.push_back(entry);
        return true;
      },
      /*own=*/true);
}

std::expected<void, std::string> JobJournal::update(int id, const std::function<void(JournalEntry&)>& change) {
  bool listed = false;
  auto changed = change_entries([&](std::vector<JournalEntry>& entries) {
    auto found = std::ranges::find_if(entries, [&](const auto& e) { return e.id == id; });
    if (found == entries.end()) return false;
    listed = true;
    const JournalEntry before = *found;
    change(*found);
    found->id = before.id;
    return *found != before;
  });
  if (!changed) return changed;
  // A mark the caller relies on (released, answered) would otherwise be taken as written.
  if (!listed) return std::unexpected(not_listed(id));
  return {};
}

std::expected<void, std::string> JobJournal::remove(int id) {
  return change_entries(
      [&](std::vector<JournalEntry>& entries) { return std::erase_if(entries, [&](const auto& e) { return e.id == id; }) > 0; });
}

std::expected<std::vector<JournalEntry>, std::string> JobJournal::entries() {
  std::vector<JournalEntry> out;
  auto read = change_entries([&](const std::vector<JournalEntry>& entries) {
    out = entries;
    return false;
  });
  if (!read) return std::unexpected(read.error());
  return out;
}

std::expected<std::vector<JournalEntry>, std::string> JobJournal::take_over_ended() {
  std::vector<JournalEntry> taken;
  auto changed = change_entries(
      [&](std::vector<JournalEntry>& entries) {
        for (auto& entry : entries) {
          if (running(entry.owner)) continue;
          entry.owner = run_;
          taken.push_back(entry);
        }
        return !taken.empty();
      },
      /*own=*/true);
  if (!changed) return std::unexpected(changed.error());
  if (!file_) return taken;

  // The marks of runs that have ended (killed, or ended before they could clear theirs) go.
  const Files files(*file_);
  std::error_code ec;
  for (const auto& mark : fs::directory_iterator(files.runs, ec)) {
    const std::string name = mark.path().filename().string();
    if (!name.ends_with(".lock") || !is_run_name(name.substr(0, name.size() - 5)) || name.starts_with(run_)) continue;
    FileDescriptor fd(::open(mark.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(mark.path().c_str());
  }
  return taken;
}

std::string not_listed(int id) { return "print job " + std::to_string(id) + " is not in the list of print jobs"; }

bool JobJournal::running(std::string_view owner) const {
  if (owner == run_) return true;
  if (!file_ || !is_run_name(owner)) return false;
  FileDescriptor fd(::open(Files(*file_).run_mark(owner).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return errno != ENOENT;  // a mark that cannot be looked at: leave its jobs alone
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

}  // namespace tq::print
