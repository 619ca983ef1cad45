#pragma once
// A spooler for tests: lists what it is given, records every job it is asked to open with the
// documents it was sent and how it ended, and answers as the test says.

#include <functional>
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

  // Jobs of an earlier run, by id: their state, and whether they were cancelled here.
  std::map<int, std::expected<SpoolJobState, SpoolError>> earlier;
  std::vector<int> cancelled_earlier;

  std::expected<SpoolJobState, SpoolError> job_state(int id) override {
    auto found = earlier.find(id);
    return found == earlier.end() ? SpoolJobState::unknown : found->second;
  }
  std::expected<void, SpoolError> cancel_job(int id) override {
    cancelled_earlier.push_back(id);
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
  };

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
