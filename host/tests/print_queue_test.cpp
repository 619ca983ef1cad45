// The journal of print jobs on disk (damaged, unusable, shared by two runs), the start's settling of
// what ended runs left, and the user's answers carried to the queue.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/print_spooler_fake.hpp"
#include "print/job_journal.hpp"
#include "print/queue_answers.hpp"
#include "print/queue_recovery.hpp"
#include "print/spooler_replies.hpp"
#include "support/temp_folder.hpp"

namespace tq::print {
namespace {

namespace fs = std::filesystem;
using platform::FakePrintSpooler;
using platform::SpoolError;
using platform::SpoolJobState;

const SpoolError kSilent{SpoolError::Kind::silent, "the printer server did not answer"};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run that ended without clearing its mark (killed): its mark is there, held by nobody.
std::string ended_run(const fs::path& folder) {
  const std::string name = "0123456789abcdef0123456789abcdef";
  fs::create_directories(folder / "print-runs");
  std::ofstream(folder / "print-runs" / (name + ".lock")) << "";
  return name;
}

struct Journal {
  tq::testing::TempFolder folder;
  std::vector<std::string> logged;
  [[nodiscard]] fs::path file() const { return folder.path() / kJobJournalFileName; }
  std::unique_ptr<JobJournal> open() {
    return std::make_unique<JobJournal>(file(), [this](std::string_view line) { logged.emplace_back(line); });
  }
};

TEST(JobJournalFile, WritesEachJobWithItsRunPartAndBatchAndReadsAnOlderFile) {
  Journal disk;
  auto journal = disk.open();
  ASSERT_TRUE(journal->add({.id = 7, .part = "part-a", .batch = "batch-a", .asks = true}));
  ASSERT_TRUE(journal->add({.id = 8}));
  ASSERT_TRUE(journal->update(7, [](JournalEntry& e) { e.released = true; }));
  const auto run = journal->run();
  EXPECT_EQ(nlohmann::json::parse(read_file(disk.file())),
            nlohmann::json::parse(R"({"jobs":[{"id":7,"owner":")" + run +
                                  R"(","part":"part-a","batch":"batch-a","released":true,"asks":true},
                                          {"id":8,"owner":")" + run + R"(","batch":null,"released":false}]})"));
  journal.reset();

  // Before entries named their run and batch: nobody's, and any batch's.
  std::ofstream(disk.file()) << R"({"jobs":[{"id":9,"released":false},{"id":10,"released":true}]})";
  auto older = disk.open();
  EXPECT_EQ(older->health().state, JournalHealth::State::ok);
  EXPECT_EQ(older->entries().value(), (std::vector<JournalEntry>{{.id = 9, .batch_unknown = true},
                                                                  {.id = 10, .batch_unknown = true, .released = true}}));
  EXPECT_FALSE(older->running(""));
  ASSERT_TRUE(older->add({.id = 11, .batch = "batch-b"}));  // rewritten whole: the older jobs stay without a batch
  EXPECT_EQ(nlohmann::json::parse(read_file(disk.file()))["jobs"][0], nlohmann::json::parse(R"({"id":9,"released":false})"));
  EXPECT_TRUE(disk.logged.empty());
}

// A damaged file starts the program all the same: kept aside as it was, what could be read of it
// taken in, and said.
TEST(JobJournalFile, ADamagedFileIsKeptAsideAndWhatCanBeReadGoesOn) {
  const struct {
    const char* text;
    std::vector<int> read;
  } cases[] = {
      {"{\"jobs\":[{\"id\":12,\"released\":tr", {}},
      {"\x01\x02 not a journal", {}},
      {"[1, 2, 3]", {}},
      {R"({"jobs":[{"id":12,"released":false},{"id":"13"},{"id":14,"asks":"yes"},{"id":12}]})", {12}},
  };
  for (const auto& damaged : cases) {
    Journal disk;
    std::ofstream(disk.file(), std::ios::binary) << damaged.text;
    auto journal = disk.open();
    ASSERT_EQ(journal->health().state, JournalHealth::State::damaged) << damaged.text;
    const fs::path kept = disk.folder.path() / journal->health().kept;
    EXPECT_TRUE(journal->health().kept.starts_with("print-jobs.damaged-")) << journal->health().kept;
    EXPECT_EQ(read_file(kept), damaged.text);
    std::vector<int> ids;
    const auto entries = journal->entries().value();
    for (const auto& entry : entries) ids.push_back(entry.id);
    EXPECT_EQ(ids, damaged.read) << damaged.text;
    ASSERT_EQ(disk.logged.size(), 1u);
    EXPECT_NE(disk.logged[0].find(journal->health().kept), std::string::npos) << disk.logged[0];
    EXPECT_TRUE(journal->check_writable());
    EXPECT_EQ(disk.open()->health().state, JournalHealth::State::ok) << "the next start finds it damaged again";
  }
}

// A journal that cannot be read or written at all: the program starts, and nothing can be recorded.
TEST(JobJournalFile, AJournalThatCannotBeReadOrWrittenRecordsNothing) {
  Journal folder_in_place;
  fs::create_directory(folder_in_place.file());
  Journal loop;
  fs::create_symlink(loop.file(), loop.file());
  for (Journal* disk : {&folder_in_place, &loop}) {
    auto journal = disk->open();
    EXPECT_EQ(journal->health().state, JournalHealth::State::unusable);
    EXPECT_NE(journal->health().reason.find(disk->file().string()), std::string::npos) << journal->health().reason;
    EXPECT_FALSE(journal->check_writable());
    EXPECT_FALSE(journal->add({.id = 1}));
    EXPECT_FALSE(journal->entries());
  }

  // Unchangeable (where the file system can mark it so): read, never written.
  Journal immutable;
  { ASSERT_TRUE(immutable.open()->add({.id = 3})); }
  if (std::system(("chattr +i '" + immutable.file().string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "chattr cannot mark files unchangeable here";
  auto journal = immutable.open();
  EXPECT_EQ(journal->entries()->size(), 1u);
  EXPECT_FALSE(journal->check_writable());
  (void)std::system(("chattr -i '" + immutable.file().string() + "'").c_str());
}

// Two runs on one data folder: neither undoes the other's entries, and one takes over the other's
// jobs only once that run has ended.
TEST(JobJournalFile, TwoRunsKeepEachOthersJobsAndTakeOverOnlyEndedOnes) {
  Journal disk;
  auto first = disk.open();
  auto second = disk.open();
  ASSERT_NE(first->run(), second->run());
  ASSERT_TRUE(first->add({.id = 1, .part = "first"}));
  ASSERT_TRUE(second->add({.id = 2, .part = "second"}));
  ASSERT_TRUE(first->remove(3));
  EXPECT_EQ(first->entries()->size(), 2u);
  // A mark that finds nothing to mark fails: a caller must not go on as if it were written.
  EXPECT_EQ(first->update(3, [](JournalEntry& e) { e.released = true; }).error(), not_listed(3));
  JobJournal memory(std::nullopt);
  EXPECT_FALSE(memory.update(3, [](JournalEntry& e) { e.released = true; }));
  EXPECT_TRUE(second->running(first->run()));
  EXPECT_TRUE(second->take_over_ended()->empty());

  const std::string first_run = first->run();
  first.reset();  // ended as a program ends
  EXPECT_FALSE(second->running(first_run));
  const auto taken = second->take_over_ended().value();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].id, 1);
  EXPECT_EQ(taken[0].owner, second->run());

  // Killed: its mark left behind, held by nobody. Taken over, and its mark cleared away.
  const std::string killed = ended_run(disk.folder.path());
  ASSERT_TRUE(second->update(2, [&](JournalEntry& e) { e.owner = killed; }));
  EXPECT_EQ(second->take_over_ended()->size(), 1u);
  EXPECT_FALSE(fs::exists(disk.folder.path() / "print-runs" / (killed + ".lock")));
}

// The start after a kill: each job an ended run left is settled before any question is asked. What
// may still print of an unanswered part is cancelled; a part the user said came out whole is left.
TEST(QueueRecovery, CancelsWhatAnUnansweredPartMayStillPrintAndReportsPerBatch) {
  Journal disk;
  {
    auto earlier = disk.open();
    const std::vector<JournalEntry> left{
        {.id = 1, .batch = "batch-a"},                                          // held: never let go
        {.id = 2, .batch = "batch-a", .released = true, .asks = true},          // waiting
        {.id = 3, .batch = "batch-b", .released = true, .asks = true},          // paused queue
        {.id = 4, .batch = "batch-b", .released = true, .asks = true},          // printing
        {.id = 5, .batch = "batch-b", .released = true, .asks = true},          // printed
        {.id = 6, .batch = "batch-a", .released = true, .asks = true},          // silent server
        {.id = 7, .batch = "batch-a", .released = true, .asks = true, .answer = JobAnswer::all},  // said whole
        {.id = 8, .released = true, .asks = true},                              // a single cheque's print
    };
    for (const auto& entry : left) ASSERT_TRUE(earlier->add(entry));
    earlier.reset();
  }
  FakePrintSpooler spooler;
  spooler.states = {{1, SpoolJobState::held},    {2, SpoolJobState::waiting},  {3, SpoolJobState::paused},
                    {4, SpoolJobState::printing}, {5, SpoolJobState::printed}, {6, std::unexpected(kSilent)},
                    {7, SpoolJobState::paused},   {8, SpoolJobState::waiting}};
  auto journal = disk.open();
  const auto report = to_json(recover_print_jobs(spooler, *journal));
  EXPECT_EQ(spooler.cancelled_by_id, (std::vector<int>{1, 2, 3, 4, 8}));
  auto counts = [](int cancelled, int waiting, int paused, int stopped, int printing, int printed, int unanswered) {
    return nlohmann::json{{"cancelled", cancelled}, {"waiting", waiting}, {"paused", paused}, {"stopped", stopped},
                          {"printing", printing},   {"printed", printed}, {"unanswered", unanswered}};
  };
  EXPECT_EQ(report["batches"]["batch-a"], counts(1, 1, 0, 0, 1, 0, 1));
  EXPECT_EQ(report["batches"]["batch-b"], counts(0, 0, 1, 1, 0, 1, 0));
  EXPECT_EQ(report["unknown"], counts(0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(report["journal"], (nlohmann::json{{"state", "ok"}}));
  // Only the unanswered one stays, this run's now, its cancel owed.
  const auto kept = journal->entries().value();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, 6);
  EXPECT_EQ(kept[0].owner, journal->run());
  EXPECT_TRUE(kept[0].cancel);
}

// The start's cancels cut off (the connection closed before the server's answer): nothing that may
// still print is taken for ended. Each stays this run's, its cancel owed, and the batch hears that
// the server did not answer.
TEST(QueueRecovery, ACancelWithoutTheServersAnswerLeavesTheJobOwed) {
  Journal disk;
  {
    auto earlier = disk.open();
    for (int id = 1; id <= 5; ++id) ASSERT_TRUE(earlier->add({.id = id, .batch = "b", .released = id != 1, .asks = true}));
  }
  FakePrintSpooler spooler;
  spooler.states = {{1, SpoolJobState::held},     {2, SpoolJobState::waiting}, {3, SpoolJobState::paused},
                    {4, SpoolJobState::printing}, {5, SpoolJobState::printed}};
  spooler.cancel_verdict = std::unexpected(kSilent);
  auto journal = disk.open();
  const auto report = to_json(recover_print_jobs(spooler, *journal));
  EXPECT_EQ(report["batches"]["b"]["unanswered"], 4);
  EXPECT_EQ(report["batches"]["b"]["printed"], 1);
  std::vector<int> owed;
  const auto entries = journal->entries().value();
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.owner, journal->run());
    if (entry.cancel) owed.push_back(entry.id);
  }
  EXPECT_EQ(owed, (std::vector<int>{1, 2, 3, 4}));
}

TEST(QueueRecovery, LeavesTheJobsOfARunStillRunningAndSaysTheJournalWasDamaged) {
  Journal disk;
  auto running = disk.open();
  ASSERT_TRUE(running->add({.id = 1, .batch = "batch-a", .released = true, .asks = true}));
  FakePrintSpooler spooler;
  spooler.states = {{1, SpoolJobState::paused}};
  auto second = disk.open();
  EXPECT_TRUE(recover_print_jobs(spooler, *second).jobs.empty());
  EXPECT_TRUE(spooler.cancelled_by_id.empty()) << "another run's part was cancelled";
  EXPECT_EQ(second->entries()->size(), 1u);

  Journal damaged;
  std::ofstream(damaged.file()) << "{";
  auto journal = damaged.open();
  const auto report = to_json(recover_print_jobs(spooler, *journal));
  EXPECT_EQ(report["journal"]["state"], "damaged");
  EXPECT_EQ(report["journal"]["kept"], journal->health().kept);
}

// One place says what a reply to a cancel or a release means: the server's own confirmation, else
// where the job stands afterwards, else (no answer to that either) that it may still print.
TEST(SpoolerReplies, ANonConfirmationIsReadFromTheJobsState) {
  using State = std::optional<SpoolJobState>;
  const std::expected<void, SpoolError> failures[] = {
      std::unexpected(SpoolError{SpoolError::Kind::failed, "refused"}),
      std::unexpected(SpoolError{SpoolError::Kind::unavailable, {}}),
      std::unexpected(kSilent),
  };
  const struct {
    State state;
    CancelReply cancel;
    ReleaseReply release;
  } cases[] = {
      {SpoolJobState::held, CancelReply::unconfirmed, ReleaseReply::held},
      {SpoolJobState::waiting, CancelReply::unconfirmed, ReleaseReply::released},
      {SpoolJobState::paused, CancelReply::unconfirmed, ReleaseReply::released},
      {SpoolJobState::printing, CancelReply::unconfirmed, ReleaseReply::released},
      {SpoolJobState::printed, CancelReply::ended, ReleaseReply::released},
      {SpoolJobState::dropped, CancelReply::ended, ReleaseReply::unconfirmed},
      {SpoolJobState::unknown, CancelReply::ended, ReleaseReply::unconfirmed},
      {std::nullopt, CancelReply::unconfirmed, ReleaseReply::unconfirmed},
  };
  FakePrintSpooler spooler;
  for (const auto& row : cases) {
    if (row.state)
      spooler.states[1] = *row.state;
    else
      spooler.states[1] = std::unexpected(kSilent);
    for (const auto& failure : failures) {
      const std::string what = failure.error().reason + " / " + (row.state ? queue_state_key(queue_state_of(*row.state)) : "no answer");
      EXPECT_EQ(read_cancel_reply(failure, spooler, 1), (CancelOutcome{row.cancel, row.state})) << what;
      EXPECT_EQ(read_release_reply(failure, spooler, 1), (ReleaseOutcome{row.release, row.state})) << what;
    }
    // Confirmed: nothing more to ask.
    EXPECT_EQ(read_cancel_reply({}, spooler, 1), CancelOutcome{CancelReply::cancelled});
    EXPECT_EQ(read_release_reply({}, spooler, 1), ReleaseOutcome{ReleaseReply::released});
  }
}

class Answers : public ::testing::Test {
 protected:
  void SetUp() override { journal = disk.open(); }
  std::vector<QueueState> states(const PartQuery& query) { return part_states(spooler, *journal, query).value(); }

  Journal disk;
  std::unique_ptr<JobJournal> journal;
  FakePrintSpooler spooler;
};

TEST_F(Answers, TheQueueSaysWhereEachPartStands) {
  ASSERT_TRUE(journal->add({.id = 1, .part = "held", .batch = "b"}));
  ASSERT_TRUE(journal->add({.id = 2, .part = "paused", .batch = "b", .released = true, .asks = true}));
  ASSERT_TRUE(journal->add({.id = 3, .part = "silent", .batch = "c", .released = true, .asks = true}));
  spooler.states = {{1, SpoolJobState::waiting}, {2, SpoolJobState::paused}, {3, std::unexpected(kSilent)}};
  EXPECT_EQ(states({.part = "held"}), std::vector<QueueState>{QueueState::held}) << "a part never let go is held";
  EXPECT_EQ(states({.part = "paused"}), std::vector<QueueState>{QueueState::paused});
  EXPECT_EQ(states({.batch = "b"}), (std::vector<QueueState>{QueueState::held, QueueState::paused}));
  EXPECT_EQ(states({.part = "silent"}), std::vector<QueueState>{QueueState::unanswered});
  EXPECT_TRUE(states({.part = "none"}).empty());
  EXPECT_EQ(to_json(states({.batch = "c"})), nlohmann::json::parse(R"({"jobs":["unanswered"]})"));

  // Another copy's part is its own to speak of and to answer for.
  auto other = disk.open();
  ASSERT_TRUE(other->add({.id = 4, .part = "other", .batch = "d", .released = true, .asks = true}));
  EXPECT_EQ(states({.batch = "d"}), std::vector<QueueState>{QueueState::elsewhere});
  EXPECT_EQ(answer_parts(spooler, *journal, {.batch = "d"}, PartAnswer::not_all).error(), kAnsweredElsewhere);
  EXPECT_TRUE(spooler.cancelled_by_id.empty());
}

TEST_F(Answers, FewerThanAllCancelsWhatMayStillPrintBeforeAnythingIsRecorded) {
  const struct {
    SpoolJobState state;
    bool cancelled;
  } cases[] = {
      {SpoolJobState::waiting, true}, {SpoolJobState::paused, true},   {SpoolJobState::printing, true},
      {SpoolJobState::held, true},    {SpoolJobState::printed, false}, {SpoolJobState::dropped, false},
  };
  int id = 0;
  for (const auto& part : cases) {
    ++id;
    ASSERT_TRUE(journal->add({.id = id, .part = "p" + std::to_string(id), .released = true, .asks = true}));
    spooler.states[id] = part.state;
    const auto answered = answer_parts(spooler, *journal, {.part = "p" + std::to_string(id)}, PartAnswer::not_all);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->found, std::vector<QueueState>{queue_state_of(part.state)});
    EXPECT_EQ(answered->cancelled, part.cancelled ? 1 : 0) << id;
    EXPECT_TRUE(journal->entries()->empty()) << "settled, yet kept: " << id;
  }
  EXPECT_EQ(spooler.cancelled_by_id, (std::vector<int>{1, 2, 3, 4}));
}

// Only the server's own answer confirms a cancel: any other reply (refused as ended or otherwise, not
// found, cut off with the connection, a time-out) is read from where the job stands. What may still
// print keeps its entry with the cancel owed, and nothing is recorded until the user, told so,
// answers again; what can print no more leaves the journal.
TEST_F(Answers, ACancelNotPlainlyConfirmedIsReadFromTheJobsState) {
  using State = std::optional<SpoolJobState>;  // none: the server does not answer that either
  const std::pair<std::expected<void, SpoolError>, const char*> replies[] = {
      {{}, "done"},
      {std::unexpected(SpoolError{SpoolError::Kind::failed, "Job #1 is already completed - can't cancel."}), "refused, ended"},
      {std::unexpected(SpoolError{SpoolError::Kind::failed, "Not authorized"}), "refused otherwise"},
      {std::unexpected(SpoolError{SpoolError::Kind::unavailable, {}}), "not found"},
      {std::unexpected(kSilent), "no response or time-out"},
  };
  const State states[] = {SpoolJobState::held,    SpoolJobState::waiting, SpoolJobState::paused, SpoolJobState::printing,
                          SpoolJobState::printed, SpoolJobState::unknown, std::nullopt};
  int id = 0;
  for (const auto& [reply, said] : replies) {
    spooler.cancel_verdict = reply;
    for (const State& state : states) {
      const std::string part = "p" + std::to_string(++id);
      const std::string what = std::string(said) + ", job " + (state ? queue_state_key(queue_state_of(*state)) : "unanswered");
      ASSERT_TRUE(journal->add({.id = id, .part = part, .released = true, .asks = true}));
      if (state)
        spooler.states[id] = *state;
      else
        spooler.states[id] = std::unexpected(kSilent);
      const bool may_print = !state || platform::may_still_print(*state);
      const bool confirmed = reply.has_value();
      auto kept = [&] {
        auto entries = journal->entries().value();
        auto found = std::ranges::find_if(entries, [&](const JournalEntry& e) { return e.id == id; });
        return found == entries.end() ? std::optional<JournalEntry>{} : *found;
      };
      const auto first = answer_parts(spooler, *journal, {.part = part}, PartAnswer::not_all);
      if (may_print && !confirmed) {
        EXPECT_EQ(first.error(), kQueueSilent) << what;
        ASSERT_TRUE(kept()) << what;
        EXPECT_TRUE(kept()->cancel) << what;
        EXPECT_EQ(kept()->answer, JobAnswer::not_all) << what;
        // Told that they may still print, the user answers again: that answer stands, the cancel
        // still owed.
        const auto again = answer_parts(spooler, *journal, {.part = part}, PartAnswer::not_all);
        ASSERT_TRUE(again) << what;
        EXPECT_EQ(to_json(*again)["owed"], 1) << what;
        EXPECT_EQ(to_json(*again)["cancelled"], 0) << what;
        ASSERT_TRUE(kept()) << what;
        EXPECT_TRUE(kept()->cancel) << what;
        continue;
      }
      ASSERT_TRUE(first) << what << ": " << first.error();
      EXPECT_EQ(to_json(*first)["cancelled"], may_print ? 1 : 0) << what;
      EXPECT_EQ(to_json(*first)["owed"], 0) << what;
      EXPECT_EQ(first->found, std::vector<QueueState>{state ? queue_state_of(*state) : QueueState::unanswered}) << what;
      EXPECT_FALSE(kept()) << what;
    }
  }
}

// A part is kept until its answer: an answer that finds no such part cannot say what was cancelled.
TEST_F(Answers, AnAnswerForAPartTheJournalNoLongerHoldsFails) {
  EXPECT_EQ(answer_parts(spooler, *journal, {.part = "gone"}, PartAnswer::not_all).error(), kPartNotListed);
  EXPECT_EQ(answer_parts(spooler, *journal, {.part = "gone"}, PartAnswer::all).error(), kPartNotListed);
  // A batch whose jobs the start has already settled has nothing left to carry.
  EXPECT_TRUE(answer_parts(spooler, *journal, {.batch = "settled"}, PartAnswer::not_all));
  EXPECT_TRUE(answer_parts(spooler, *journal, {.part = "gone"}, PartAnswer::recorded));
  EXPECT_TRUE(spooler.cancelled_by_id.empty());
}

TEST_F(Answers, AllLeavesThePartToPrintAndTheJournalLetsItGoOnceRecorded) {
  // A cancel the start could not carry out is owed no more once the user says the part came out whole.
  ASSERT_TRUE(journal->add({.id = 1, .part = "whole", .batch = "b", .released = true, .asks = true, .cancel = true}));
  spooler.states[1] = SpoolJobState::paused;
  ASSERT_TRUE(answer_parts(spooler, *journal, {.part = "whole"}, PartAnswer::all));
  EXPECT_TRUE(spooler.cancelled_by_id.empty());
  EXPECT_EQ(journal->entries().value()[0].answer, JobAnswer::all);
  EXPECT_FALSE(journal->entries().value()[0].cancel);
  ASSERT_TRUE(answer_parts(spooler, *journal, {.batch = "b"}, PartAnswer::recorded));
  EXPECT_TRUE(journal->entries()->empty());
}

}  // namespace
}  // namespace tq::print
