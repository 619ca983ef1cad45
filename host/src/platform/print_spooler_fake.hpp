#pragma once
// A spooler for tests: lists what it is given, records every job it is asked to open with the
// documents it was sent and how it ended, and answers as the test says.

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/print_spooler.hpp"

namespace tq::platform {

class FakePrintSpooler final : public PrintSpooler {
 public:
  // What the spooler saw of one job.
  struct Job {
    SpoolJobOptions options;
    std::vector<std::string> documents;  // the accepted documents, in order
    bool ended_by_last = false;          // a document marked last was accepted
    bool released = false;
    bool cancelled = false;
    int id = 0;
  };

  SpoolerPrinters listed;
  std::expected<void, SpoolError> open_verdict;
  // Asked for each document before it is accepted, with the job's index and the document's number
  // in its job (from 1). May block (a document on its way).
  std::function<std::expected<void, SpoolError>(std::size_t job, std::size_t document)> document_verdict;

  // Asked when the job is released.
  std::expected<void, SpoolError> release_verdict;

  std::expected<SpoolerPrinters, SpoolError> printers() override { return listed; }

  std::expected<std::unique_ptr<SpooledJob>, SpoolError> open_job(const SpoolJobOptions& options) override {
    std::lock_guard lock(state_->mutex);
    if (!open_verdict) return std::unexpected(open_verdict.error());
    state_->jobs.push_back(Job{options, {}, false, false, false, static_cast<int>(state_->jobs.size()) + 100});
    return std::make_unique<FakeJob>(state_, state_->jobs.size() - 1, document_verdict, release_verdict);
  }

  // What `job_state` answers, by job id; a job opened here that is not named answers from what
  // happened to it (held, waiting once released, dropped once cancelled), any other `unknown`.
  std::map<int, std::expected<SpoolJobState, SpoolError>> states;
  // Asked when a job is cancelled by its id; the ids so cancelled, in order.
  std::expected<void, SpoolError> cancel_verdict;
  std::vector<int> cancelled_by_id;

  std::expected<SpoolJobState, SpoolError> job_state(int id) override {
    std::lock_guard lock(state_->mutex);
    if (auto found = states.find(id); found != states.end()) return found->second;
    auto job = std::ranges::find_if(state_->jobs, [&](const Job& j) { return j.id == id; });
    if (job == state_->jobs.end()) return SpoolJobState::unknown;
    if (job->cancelled) return SpoolJobState::dropped;
    return job->released ? SpoolJobState::waiting : SpoolJobState::held;
  }
  std::expected<void, SpoolError> cancel_job(int id) override {
    std::lock_guard lock(state_->mutex);
    if (!cancel_verdict) return cancel_verdict;
    cancelled_by_id.push_back(id);
    auto job = std::ranges::find_if(state_->jobs, [&](const Job& j) { return j.id == id; });
    if (job != state_->jobs.end()) job->cancelled = true;
    if (auto found = states.find(id); found != states.end() && found->second) found->second = SpoolJobState::dropped;
    return {};
  }

  [[nodiscard]] std::vector<Job> jobs() const {
    std::lock_guard lock(state_->mutex);
    return state_->jobs;
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<Job> jobs;
    std::optional<std::expected<void, SpoolError>> cancel_verdict;  // for the jobs' own cancels
  };

 public:
  // Changes what cancels by id answer while other threads may be asking.
  void set_cancel_verdict(std::expected<void, SpoolError> verdict) {
    std::lock_guard lock(state_->mutex);
    cancel_verdict = std::move(verdict);
  }

  // What a job's own cancel answers (a spooler that stops answering); confirmed when not set.
  void set_job_cancel_verdict(std::expected<void, SpoolError> verdict) {
    std::lock_guard lock(state_->mutex);
    state_->cancel_verdict = std::move(verdict);
  }

 private:

  class FakeJob final : public SpooledJob {
   public:
    FakeJob(std::shared_ptr<State> state, std::size_t index,
            std::function<std::expected<void, SpoolError>(std::size_t, std::size_t)> verdict,
            std::expected<void, SpoolError> release_verdict)
        : state_(std::move(state)), index_(index), verdict_(std::move(verdict)), release_verdict_(release_verdict) {}

    [[nodiscard]] int id() const override { return static_cast<int>(index_) + 100; }

    std::expected<void, SpoolError> send_document(std::string_view pdf, bool last) override {
      ++sent_;
      if (verdict_)
        if (auto verdict = verdict_(index_, sent_); !verdict) return verdict;
      std::lock_guard lock(state_->mutex);
      Job& job = state_->jobs[index_];
      job.documents.emplace_back(pdf);
      job.ended_by_last = last;
      return {};
    }
    std::expected<void, SpoolError> release() override {
      if (!release_verdict_) return release_verdict_;
      std::lock_guard lock(state_->mutex);
      state_->jobs[index_].released = true;
      return {};
    }
    std::expected<void, SpoolError> cancel() override {
      std::lock_guard lock(state_->mutex);
      if (state_->cancel_verdict && !*state_->cancel_verdict) return *state_->cancel_verdict;
      state_->jobs[index_].cancelled = true;
      return {};
    }

   private:
    std::shared_ptr<State> state_;
    std::size_t index_;
    std::function<std::expected<void, SpoolError>(std::size_t, std::size_t)> verdict_;
    std::expected<void, SpoolError> release_verdict_;
    std::size_t sent_ = 0;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tq::platform
