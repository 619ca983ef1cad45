#pragma once
// The parts the user is asked about, as the printer's queue sees them, and the user's answer carried
// to the queue before the page records it. A released part may still wait at a paused queue, or be
// printing, while the user answers; what the user says did not print must never reach paper later, so
// an answer of fewer than all first cancels what is left of the part's job at the queue. A part is
// named by the page's id of it, or by its batch (the batch's question after a restart), and only the
// journal's entries of this run, or of runs that have ended, are ever touched: another copy of the
// program answers for its own. Blocking (the spooler, the journal): run on the blocking pool.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_spooler.hpp"
#include "print/job_journal.hpp"

namespace tq::print {

// Which journal entries a question is about: a part's, or every part of a batch (and those of an older
// journal that named no batch, which may be any batch's).
struct PartQuery {
  std::optional<std::string> part = std::nullopt;
  std::optional<std::string> batch = std::nullopt;
};

// Where a part stands at the queue.
enum class QueueState {
  held,        // never let go to print: nothing of it prints
  waiting,     // waiting to print
  paused,      // its queue is paused or stopped: it prints once the queue goes on
  printing,    // the printer is printing it
  printed,     // the queue printed it
  cancelled,   // cancelled or stopped at the queue: nothing more of it prints
  gone,        // the queue no longer knows it
  unanswered,  // the printer server did not answer
  elsewhere,   // another copy of the program printed it and still looks after it
};
[[nodiscard]] const char* queue_state_key(QueueState state);
[[nodiscard]] QueueState queue_state_of(platform::SpoolJobState state);

// The query of `print_job_state` and `print_job_answer`: {"job": part id} or {"batch": batch id}.
[[nodiscard]] std::expected<PartQuery, std::string> read_part_query(const nlohmann::json& args, std::string_view command);

// Where each matching part stands: {"jobs": ["waiting", ...]}, none when the journal holds none.
[[nodiscard]] std::expected<std::vector<QueueState>, std::string> part_states(platform::PrintSpooler& spooler,
                                                                            JobJournal& journal,
                                                                            const PartQuery& query);

enum class PartAnswer {
  all,       // all came out right: the job is left to print until `recorded`
  not_all,   // fewer than all: what is left of the job is cancelled at the queue
  recorded,  // the page has recorded an answer of all: the journal lets the job go
};
[[nodiscard]] std::expected<PartAnswer, std::string> read_part_answer(const nlohmann::json& args);

struct AnsweredParts {
  std::vector<QueueState> found;  // where each part stood when the answer came
  int cancelled = 0;              // jobs cancelled at the queue by this answer
  int owed = 0;                   // jobs whose cancel the server has not confirmed: still tried
};

// Carries the answer to the queue and the journal. An answer of fewer than all cancels what may still
// print of each part; where the server does not confirm that, the part may still print: the answer
// fails (`kQueueSilent`), the cancel stays owed, and nothing may be recorded, unless the user had
// already been told so for that part and answers again (the answer then stands, `owed` counting
// such parts). Also fails when another copy of the program looks after one of the parts
// (`kAnsweredElsewhere`), and when a part named by its id is not in the journal (`kPartNotListed`).
[[nodiscard]] std::expected<AnsweredParts, std::string> answer_parts(platform::PrintSpooler& spooler,
                                                                   JobJournal& journal, const PartQuery& query,
                                                                   PartAnswer answer);

[[nodiscard]] nlohmann::json to_json(const std::vector<QueueState>& states);
[[nodiscard]] nlohmann::json to_json(const AnsweredParts& answered);

inline constexpr const char* kAnsweredElsewhere =
    "PrintFailed: another copy of the program is printing these cheques; answer there";
inline constexpr const char* kQueueSilent = "PrintFailed: the printer server did not answer";
inline constexpr const char* kPartNotListed = "PrintFailed: the list of print jobs no longer holds these cheques";

}  // namespace tq::print
