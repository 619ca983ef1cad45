#include "print/queue_answers.hpp"

#include <algorithm>

#include "framework/command.hpp"
#include "print/print_request.hpp"
#include "print/spooler_replies.hpp"

namespace tq::print {
namespace {

using nlohmann::json;
using platform::SpoolJobState;

bool matches(const PartQuery& query, const JournalEntry& entry) {
  if (query.part) return entry.part == query.part;
  if (query.batch) return entry.batch_unknown || entry.batch == query.batch;
  return false;
}

// The journal's entries the query names.
std::expected<std::vector<JournalEntry>, std::string> matching(JobJournal& journal, const PartQuery& query) {
  auto entries = journal.entries();
  if (!entries) return std::unexpected(kNotRecorded + entries.error());
  std::erase_if(*entries, [&](const JournalEntry& entry) { return !matches(query, entry); });
  return entries;
}

// Where the entry's job stands; a job never let go is held without asking.
QueueState state_of(platform::PrintSpooler& spooler, const JobJournal& journal, const JournalEntry& entry) {
  if (entry.owner != journal.run() && journal.running(entry.owner)) return QueueState::elsewhere;
  if (!entry.released) return QueueState::held;
  auto state = spooler.job_state(entry.id);
  return state ? queue_state_of(*state) : QueueState::unanswered;
}

// What stopping a part's job found: where it stood, and how the cancel went.
struct Stopped {
  QueueState found = QueueState::held;
  CancelReply reply = CancelReply::ended;
};

// Cancels what may still print of the job.
Stopped stop_job(platform::PrintSpooler& spooler, const JournalEntry& entry) {
  Stopped stopped;
  if (entry.released) {
    auto state = spooler.job_state(entry.id);
    stopped.found = state ? queue_state_of(*state) : QueueState::unanswered;
    if (state && !platform::may_still_print(*state)) return stopped;
  }
  // A server that did not say where the job stands is still asked to cancel it: that may get through.
  stopped.reply = cancel_by_id(spooler, entry.id).reply;
  return stopped;
}

}  // namespace

const char* queue_state_key(QueueState state) {
  switch (state) {
    case QueueState::held:
      return "held";
    case QueueState::waiting:
      return "waiting";
    case QueueState::paused:
      return "paused";
    case QueueState::printing:
      return "printing";
    case QueueState::printed:
      return "printed";
    case QueueState::cancelled:
      return "cancelled";
    case QueueState::gone:
      return "gone";
    case QueueState::unanswered:
      return "unanswered";
    case QueueState::elsewhere:
      return "elsewhere";
  }
  return "gone";
}

QueueState queue_state_of(SpoolJobState state) {
  switch (state) {
    case SpoolJobState::held:
      return QueueState::held;
    case SpoolJobState::waiting:
      return QueueState::waiting;
    case SpoolJobState::paused:
      return QueueState::paused;
    case SpoolJobState::printing:
      return QueueState::printing;
    case SpoolJobState::printed:
      return QueueState::printed;
    case SpoolJobState::dropped:
      return QueueState::cancelled;
    case SpoolJobState::unknown:
      break;
  }
  return QueueState::gone;
}

std::expected<PartQuery, std::string> read_part_query(const json& args, std::string_view command) {
  auto invalid = [&](std::string_view detail) { return std::unexpected(framework::invalid_args("job", command, detail)); };
  if (!args.is_object()) return invalid("expected an object");
  PartQuery query;
  for (const char* key : {"job", "batch"}) {
    auto found = args.find(key);
    if (found == args.end() || found->is_null()) continue;
    if (!found->is_string()) return invalid(std::string("`") + key + "` must be a string");
    const auto& id = found->get_ref<const std::string&>();
    if (!is_job_id(id))
      return invalid(std::string("`") + key + "` is not an id");
    (std::string_view(key) == "job" ? query.part : query.batch) = id;
  }
  if (query.part.has_value() == query.batch.has_value()) return invalid("name either `job` or `batch`");
  return query;
}

std::expected<PartAnswer, std::string> read_part_answer(const json& args) {
  auto found = args.is_object() ? args.find("answer") : args.end();
  if (args.is_object() && found != args.end()) {
    if (*found == "all") return PartAnswer::all;
    if (*found == "notAll") return PartAnswer::not_all;
    if (*found == "recorded") return PartAnswer::recorded;
  }
  return std::unexpected(framework::invalid_args("answer", "print_job_answer", "expected \"all\", \"notAll\" or \"recorded\""));
}

std::expected<std::vector<QueueState>, std::string> part_states(platform::PrintSpooler& spooler, JobJournal& journal,
                                                                const PartQuery& query) {
  auto entries = matching(journal, query);
  if (!entries) return std::unexpected(entries.error());
  std::vector<QueueState> states;
  for (const auto& entry : *entries) states.push_back(state_of(spooler, journal, entry));
  return states;
}

std::expected<AnsweredParts, std::string> answer_parts(platform::PrintSpooler& spooler, JobJournal& journal,
                                                       const PartQuery& query, PartAnswer answer) {
  auto entries = matching(journal, query);
  if (!entries) return std::unexpected(entries.error());
  const std::string run = journal.run();
  if (std::ranges::any_of(*entries, [&](const auto& entry) { return entry.owner != run && journal.running(entry.owner); }))
    return std::unexpected(kAnsweredElsewhere);
  // A part is kept until its answer: without its entry, nothing says what may still print of it. (A
  // batch's jobs may all have been settled by the start before its question was answered.)
  if (query.part && entries->empty() && answer != PartAnswer::recorded) return std::unexpected(kPartNotListed);

  AnsweredParts answered;
  for (const JournalEntry& entry : *entries) {
    if (answer == PartAnswer::recorded) {
      if (entry.answer != JobAnswer::all) continue;
      if (auto removed = journal.remove(entry.id); !removed) return std::unexpected(kNotRecorded + removed.error());
      continue;
    }
    // Taken over by this run: until the answer is carried out it is this run's to finish.
    const JobAnswer said = answer == PartAnswer::all ? JobAnswer::all : JobAnswer::not_all;
    if (auto marked = journal.update(entry.id,
                                     [&](JournalEntry& kept) {
                                       kept.owner = run;
                                       kept.answer = said;
                                       // A cancel owed from before (the start found no server) is owed no more
                                       // once the user says the part came out whole.
                                       kept.cancel = said == JobAnswer::not_all;
                                     });
        !marked)
      return std::unexpected(kNotRecorded + marked.error());
    if (answer == PartAnswer::all) continue;
    const Stopped stopped = stop_job(spooler, entry);
    answered.found.push_back(stopped.found);
    if (stopped.reply == CancelReply::unconfirmed) {
      // It may still print. The user hears so and nothing is recorded; the cancel stays owed and is
      // tried again while the program runs. Told once, the user may answer again, and that answer
      // stands: the entry keeps the cancel owed.
      if (entry.answer != JobAnswer::not_all) return std::unexpected(kQueueSilent);
      ++answered.owed;
      continue;
    }
    if (stopped.reply == CancelReply::cancelled) ++answered.cancelled;
    if (auto removed = journal.remove(entry.id); !removed) return std::unexpected(kNotRecorded + removed.error());
  }
  return answered;
}

json to_json(const std::vector<QueueState>& states) {
  auto jobs = json::array();
  for (QueueState state : states) jobs.push_back(queue_state_key(state));
  return json{{"jobs", std::move(jobs)}};
}

json to_json(const AnsweredParts& answered) {
  json out = to_json(answered.found);
  out["cancelled"] = answered.cancelled;
  out["owed"] = answered.owed;
  return out;
}

}  // namespace tq::print
