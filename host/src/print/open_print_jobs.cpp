#include "print/open_print_jobs.hpp"

#include <algorithm>
#include <deque>
#include <utility>

namespace tq::print {
namespace {

constexpr const char* kJobTitle = "Tallyquill";

PrintOutcome failure_of(const platform::SpoolError& error) {
  if (error.kind == platform::SpoolError::Kind::unavailable) return std::unexpected("PrinterUnavailable");
  return std::unexpected("PrintFailed: " + error.reason);
}

}  // namespace

struct OpenPrintJobs::Step {
  bool is_document = true;
  std::string pdf;                     // a document
  bool last = false;                   // a document
  std::optional<std::string> failure;  // an end: what to answer once the job has ended
  ReplySender reply;
};

struct OpenPrintJobs::Job {
  Job(std::string job_id, platform::SpoolJobOptions job_options)
      : id(std::move(job_id)), options(std::move(job_options)) {}

  const std::string id;
  const platform::SpoolJobOptions options;

  // Guarded by the registry's mutex.
  std::deque<Step> steps;
  bool working = false;                           // a task of the pool runs the steps
  bool takes_documents = true;                    // false once its last document or its end is queued
  bool cancelled = false;                         // the page is gone: nothing of it may print
  std::shared_ptr<platform::SpooledJob> spooled;  // the spooler's job while it is open

  // Touched only by the task that runs the steps.
  bool ended = false;  // the spooler's job is finished, closed or was never made
};

std::shared_ptr<OpenPrintJobs::Job> OpenPrintJobs::find_open(std::string_view id) const {
  auto found = std::ranges::find_if(jobs_, [&](const auto& job) { return job->id == id && job->takes_documents; });
  return found == jobs_.end() ? nullptr : *found;
}

void OpenPrintJobs::print(JobDocument document, ReplySender reply) {
  std::unique_lock lock(mutex_);
  auto job = find_open(document.job);
  if (!job) {
    platform::SpoolJobOptions options{document.printer, document.page_width_mm, document.page_height_mm, kJobTitle};
    job = std::make_shared<Job>(document.job, std::move(options));
    jobs_.push_back(job);
  } else if (job->options.printer != document.printer || job->options.page_width_mm != document.page_width_mm ||
             job->options.page_height_mm != document.page_height_mm) {
    job->takes_documents = false;
    return queue(job, Step{false, {}, false, kJobChanged, std::move(reply)}, lock);
  }
  if (document.last) job->takes_documents = false;
  queue(job, Step{true, std::move(document.pdf), document.last, std::nullopt, std::move(reply)}, lock);
}

void OpenPrintJobs::close(std::string_view job, ReplySender reply) { end(job, std::nullopt, std::move(reply)); }

void OpenPrintJobs::refuse(std::string_view job, std::string failure, ReplySender reply) {
  end(job, std::move(failure), std::move(reply));
}

void OpenPrintJobs::end(std::string_view id, std::optional<std::string> failure, ReplySender reply) {
  std::unique_lock lock(mutex_);
  auto job = find_open(id);
  if (!job) {
    lock.unlock();
    reply.send(failure ? PrintOutcome(std::unexpected(std::move(*failure))) : PrintOutcome());
    return;
  }
  job->takes_documents = false;
  queue(job, Step{false, {}, false, std::move(failure), std::move(reply)}, lock);
}

void OpenPrintJobs::cancel_all() {
  std::vector<std::shared_ptr<platform::SpooledJob>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_) {
      job->cancelled = true;
      job->takes_documents = false;
      // A job whose spooler job is still being made is cancelled by its own task once it is made.
      if (job->spooled) open.push_back(std::exchange(job->spooled, nullptr));
    }
    std::erase_if(jobs_, [](const auto& job) { return !job->working; });
  }
  for (auto& spooled : open)
    schedule([spooled = std::move(spooled)] { (void)spooled->cancel(); });
}

bool OpenPrintJobs::wait_until_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return running_ == 0; });
}

void OpenPrintJobs::queue(const std::shared_ptr<Job>& job, Step step, std::unique_lock<std::mutex>& lock) {
  job->steps.push_back(std::move(step));
  if (job->working) return lock.unlock();
  job->working = true;
  lock.unlock();
  schedule([self = shared_from_this(), job] { self->work(job); });
}

void OpenPrintJobs::schedule(framework::Task task) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  // Counted down when the task is gone: after it ran, or when the pool dropped it unrun.
  std::shared_ptr<void> counted(nullptr, [self = shared_from_this()](void*) {
    std::lock_guard lock(self->mutex_);
    if (--self->running_ == 0) self->idle_.notify_all();
  });
  options_.run_blocking([task = std::move(task), counted = std::move(counted)]() mutable { task(); });
}

void OpenPrintJobs::work(const std::shared_ptr<Job>& job) {
  for (;;) {
    std::optional<Step> step;
    {
      std::lock_guard lock(mutex_);
      if (job->steps.empty()) {
        job->working = false;
        if (!job->takes_documents) std::erase(jobs_, job);
        return;
      }
      step.emplace(std::move(job->steps.front()));
      job->steps.pop_front();
    }
    if (step->is_document)
      send(*job, *step);
    else
      finish(*job, *step);
  }
}

void OpenPrintJobs::send(Job& job, Step& step) {
  auto cancelled = [&] {
    std::lock_guard lock(mutex_);
    return job.cancelled;
  };
  if (cancelled()) return (void)step.reply.send(std::unexpected(kPageEnded));
  if (job.ended) return (void)step.reply.send(std::unexpected(kJobEnded));

  std::shared_ptr<platform::SpooledJob> spooled;
  {
    std::lock_guard lock(mutex_);
    spooled = job.spooled;
  }
  if (!spooled) {
    auto opened = options_.spooler->open_job(job.options);
    if (!opened) {
      job.ended = true;
      std::lock_guard lock(mutex_);
      job.takes_documents = false;
      return (void)step.reply.send(failure_of(opened.error()));
    }
    spooled = std::move(*opened);
    bool gone = false;
    {
      std::lock_guard lock(mutex_);
      gone = job.cancelled;
      if (!gone) job.spooled = spooled;
    }
    if (gone) {
      job.ended = true;
      (void)spooled->cancel();
      return (void)step.reply.send(std::unexpected(kPageEnded));
    }
  }

  auto sent = spooled->send_document(step.pdf, step.last);
  step.pdf = {};  // a document can be a hundred pages of pictures: let it go before anything else
  if (cancelled()) {
    job.ended = true;  // cancel_all took the spooler's job and cancels it
    return (void)step.reply.send(std::unexpected(kPageEnded));
  }
  if (!sent || step.last) {
    // A failed document ends its part: what the spooler accepted before it prints as it is.
    if (!sent) (void)spooled->close();
    job.ended = true;
    std::lock_guard lock(mutex_);
    job.takes_documents = false;
    job.spooled = nullptr;
  }
  step.reply.send(sent ? PrintOutcome() : failure_of(sent.error()));
}

void OpenPrintJobs::finish(Job& job, Step& step) {
  std::shared_ptr<platform::SpooledJob> spooled;
  bool gone = false;
  {
    std::lock_guard lock(mutex_);
    spooled = std::exchange(job.spooled, nullptr);
    gone = job.cancelled;
  }
  PrintOutcome closed;
  if (spooled && !job.ended) {
    if (auto done = spooled->close(); !done) closed = failure_of(done.error());
  }
  job.ended = true;
  if (step.failure) return (void)step.reply.send(std::unexpected(std::move(*step.failure)));
  if (gone) return (void)step.reply.send(std::unexpected(kPageEnded));
  step.reply.send(std::move(closed));
}

}  // namespace tq::print
