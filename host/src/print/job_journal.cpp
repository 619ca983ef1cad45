#include "print/job_journal.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "print/pdf_file.hpp"

namespace tq::print {
namespace {

std::vector<JournalEntry> read_entries(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::vector<JournalEntry> entries;
  if (!json.is_object() || !json.contains("jobs") || !json["jobs"].is_array()) return entries;
  for (const auto& job : json["jobs"]) {
    if (!job.is_object() || !job.contains("id") || !job["id"].is_number_integer()) continue;
    const auto id = job["id"].get<std::int64_t>();
    if (id <= 0 || id > std::numeric_limits<int>::max()) continue;
    const bool released = job.contains("released") && job["released"].is_boolean() && job["released"].get<bool>();
    JournalEntry entry{.id = static_cast<int>(id), .released = released};
    if (!job.contains("batch"))
      entry.batch_unknown = true;
    else if (job["batch"].is_string())
      entry.batch = job["batch"].get<std::string>();
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

JobJournal::JobJournal(std::optional<std::filesystem::path> file) : file_(std::move(file)) {
  if (file_) entries_ = read_entries(*file_);
}

void JobJournal::add(int id, std::optional<std::string> batch) {
  std::lock_guard lock(mutex_);
  if (std::ranges::none_of(entries_, [&](const auto& entry) { return entry.id == id; }))
    entries_.push_back({.id = id, .batch = std::move(batch)});
  save();
}

void JobJournal::released(int id) {
  std::lock_guard lock(mutex_);
  for (auto& entry : entries_)
    if (entry.id == id) entry.released = true;
  save();
}

void JobJournal::remove(int id) {
  std::lock_guard lock(mutex_);
  if (std::erase_if(entries_, [&](const auto& entry) { return entry.id == id; }) > 0) save();
}

std::vector<JournalEntry> JobJournal::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void JobJournal::save() const {
  if (!file_) return;
  auto jobs = nlohmann::json::array();
  for (const auto& entry : entries_) {
    nlohmann::json job{{"id", entry.id}, {"released", entry.released}};
    // An entry read from an older journal stays without the member: its batch is still not known.
    if (!entry.batch_unknown) job["batch"] = entry.batch ? nlohmann::json(*entry.batch) : nlohmann::json(nullptr);
    jobs.push_back(std::move(job));
  }
  // Replaced whole (a new file renamed over the old one): a kill mid-write leaves the earlier journal.
  (void)write_pdf_file(*file_, nlohmann::json{{"jobs", jobs}}.dump());
}

}  // namespace tq::print
