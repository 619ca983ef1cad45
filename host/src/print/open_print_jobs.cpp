#include "print/open_print_jobs.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tq::print {
namespace {

constexpr const char* kJobTitle = "Tallyquill";
// How many ended jobs are remembered to refuse their late documents; the page makes a job per part.
constexpr std::size_t kEndedKept = 256;

PrintOutcome failure_of(const platform::SpoolError& error) {
  if (error.kind == platform::SpoolError::Kind::unavailable) return std::unexpected("PrinterUnavailable");
  return std::unexpected("PrintFailed: " + error.reason);
}

}  // namespace

struct OpenPrintJobs::Step {
  std::string pdf;
  bool last = false;
  ReplySender reply;
};

struct OpenPrintJobs::Job {
  Job(std::string job_id, platform::SpoolJobOptions job_options, std::optional<std::string> job_batch)
      : id(std::move(job_id)), options(std::move(job_options)), batch(std::move(job_batch)) {}

  const std::string id;
  const platform::SpoolJobOptions options;
  const std::optional<std::string> batch;  // as its first document named it

  // Guarded by the registry's mutex.
  std::deque<Step> steps;
  bool working = false;                           // a task of the pool runs the steps
  bool takes_documents = true;                    // false once its last document is queued or it ended
  bool documents_pending = false;                 // a document is queued or on its way
  std::optional<std::string> cancelled;           // why nothing of it may print any more
  std::shared_ptr<platform::SpooledJob> spooled;  // the spooler's job while it is held

  // Touched only by the task that runs the steps.
  bool ended = false;  // the spooler's job is released, cancelled or was never made
};

std::shared_ptr<OpenPrintJobs::Job> OpenPrintJobs::find(std::string_view id) const {
  auto found = std::ranges::find_if(jobs_, [&](const auto& job) { return job->id == id; });
  return found == jobs_.end() ? nullptr : *found;
}

void OpenPrintJobs::remember_ended(std::string_view id) {
  if (has_ended(id)) return;
  ended_.emplace_back(id);
  if (ended_.size() > kEndedKept) ended_.pop_front();
}

bool OpenPrintJobs::has_ended(std::string_view id) const { return std::ranges::find(ended_, id) != ended_.end(); }

void OpenPrintJobs::print(JobDocument document, ReplySender reply) {
  std::unique_lock lock(mutex_);
  auto job = find(document.job);
  std::shared_ptr<platform::SpooledJob> to_cancel;
  std::optional<std::string> refused;
  if (!job && has_ended(document.job)) {
    refused = kJobEnded;
  } else if (!job) {
    platform::SpoolJobOptions options{document.printer, document.page_width_mm, document.page_height_mm, kJobTitle};
    job = std::make_shared<Job>(document.job, std::move(options), std::move(document.batch));
    jobs_.push_back(job);
  } else if (!job->takes_documents) {
    refused = kJobEnded;
  } else if (job->options.printer != document.printer || job->options.page_width_mm != document.page_width_mm ||
             job->options.page_height_mm != document.page_height_mm) {
    refused = kJobChanged;
    to_cancel = cancel_locked(*job, kJobChanged);
  } else if (job->documents_pending) {
    // Documents of one part go one after another: a second at once means the page lost its way.
    refused = kDocumentOnItsWay;
    to_cancel = cancel_locked(*job, kDocumentOnItsWay);
  }
  if (refused) {
    lock.unlock();
    if (to_cancel) schedule([self = shared_from_this(), to_cancel] { (void)self->cancel_spooled(to_cancel); });
    reply.send(std::unexpected(std::move(*refused)));
    return;
  }
  if (document.last) job->takes_documents = false;
  job->documents_pending = true;
  queue(job, Step{std::move(document.pdf), document.last, std::move(reply)}, lock);
}

void OpenPrintJobs::close(std::string_view id, ReplySender reply) { end(id, std::nullopt, std::move(reply)); }

void OpenPrintJobs::refuse(std::string_view id, std::string failure, ReplySender reply) {
  end(id, std::move(failure), std::move(reply));
}

void OpenPrintJobs::end(std::string_view id, std::optional<std::string> failure, ReplySender reply) {
  std::shared_ptr<platform::SpooledJob> spooled;
  {
    std::lock_guard lock(mutex_);
    auto job = find(id);
    if (job && !job->cancelled) spooled = cancel_locked(*job, kPrintCancelled);
    remember_ended(id);
  }
  auto answer = [failure = std::move(failure), reply = std::move(reply)](PrintOutcome cancelled) mutable {
    reply.send(failure ? PrintOutcome(std::unexpected(std::move(*failure))) : std::move(cancelled));
  };
  if (!spooled) return answer({});
  schedule([self = shared_from_this(), spooled = std::move(spooled), answer = std::move(answer)]() mutable {
    answer(self->cancel_spooled(spooled));
  });
}

std::shared_ptr<platform::SpooledJob> OpenPrintJobs::cancel_locked(Job& job, std::string reason) {
  if (!job.cancelled) job.cancelled = std::move(reason);
  job.takes_documents = false;
  remember_ended(job.id);
  // A job whose spooler job is still being made is cancelled by its own task once it is made.
  return std::exchange(job.spooled, nullptr);
}

PrintOutcome OpenPrintJobs::cancel_spooled(const std::shared_ptr<platform::SpooledJob>& spooled) {
  auto cancelled = spooled->cancel();
  if (!cancelled && cancelled.error().kind != platform::SpoolError::Kind::failed) {
    // No answer: held, it prints nothing meanwhile; the cancel is tried again before the next job
    // is made, and at the next start (the journal keeps it) if never confirmed before.
    std::lock_guard lock(mutex_);
    uncancelled_.push_back(spooled);
    return failure_of(cancelled.error());
  }
  // A refusal means the spooler has no such job to cancel any more.
  options_.journal->remove(spooled->id());
  return {};
}

void OpenPrintJobs::retry_cancels() {
  std::vector<std::shared_ptr<platform::SpooledJob>> again;
  {
    std::lock_guard lock(mutex_);
    again.swap(uncancelled_);
  }
  for (auto& spooled : again) (void)cancel_spooled(spooled);
}

void OpenPrintJobs::cancel_all() {
  std::vector<std::shared_ptr<platform::SpooledJob>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_)
      if (auto spooled = cancel_locked(*job, kPageEnded)) open.push_back(std::move(spooled));
    std::erase_if(jobs_, [](const auto& job) { return !job->working; });
    std::ranges::move(uncancelled_, std::back_inserter(open));
    uncancelled_.clear();
  }
  for (auto& spooled : open)
    schedule([self = shared_from_this(), spooled = std::move(spooled)] { (void)self->cancel_spooled(spooled); });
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
    send(*job, *step);
  }
}

void OpenPrintJobs::send(Job& job, Step& step) {
  // What the page hears; the document's step is over once it is sent.
  auto answer = [&](PrintOutcome outcome) {
    {
      std::lock_guard lock(mutex_);
      job.documents_pending = false;
    }
    step.reply.send(std::move(outcome));
  };
  auto cancelled = [&]() -> std::optional<std::string> {
    std::lock_guard lock(mutex_);
    return job.cancelled;
  };
  // Ends the part here: the spooler's job (if this task still holds it) is cancelled. The page hears
  // first: the job is held and prints nothing whatever the cancel meets (a silent server), so the
  // user need not wait for a second time limit.
  auto give_up = [&](PrintOutcome failure) {
    job.ended = true;
    std::shared_ptr<platform::SpooledJob> spooled;
    {
      std::lock_guard lock(mutex_);
      spooled = cancel_locked(job, failure.error());
    }
    answer(std::move(failure));
    if (spooled) (void)cancel_spooled(spooled);
  };
  if (auto reason = cancelled()) return answer(std::unexpected(*reason));
  if (job.ended) return answer(std::unexpected(kJobEnded));

  std::shared_ptr<platform::SpooledJob> spooled;
  {
    std::lock_guard lock(mutex_);
    spooled = job.spooled;
  }
  if (!spooled) {
    retry_cancels();
    auto opened = options_.spooler->open_job(job.options);
    if (!opened) return give_up(failure_of(opened.error()));
    spooled = std::move(*opened);
    // Known before any document goes: should the program end without releasing or cancelling it,
    // the next start finds it.
    options_.journal->add(spooled->id(), job.batch);
    std::optional<std::string> gone;
    {
      std::lock_guard lock(mutex_);
      gone = job.cancelled;
      if (!gone) job.spooled = spooled;
    }
    if (gone) {
      job.ended = true;
      (void)cancel_spooled(spooled);
      return answer(std::unexpected(*gone));
    }
  }

  auto sent = spooled->send_document(step.pdf, step.last);
  step.pdf = {};  // a document can be a hundred pages of pictures: let it go before anything else
  if (auto reason = cancelled()) {
    job.ended = true;  // whoever cancelled took the spooler's job and cancels it
    return answer(std::unexpected(*reason));
  }
  if (!sent) return give_up(failure_of(sent.error()));
  if (!step.last) return answer({});

  // Every document is in: the job may print.
  auto released = spooled->release();
  if (!released) return give_up(failure_of(released.error()));
  options_.journal->remove(spooled->id());
  job.ended = true;
  {
    std::lock_guard lock(mutex_);
    job.spooled = nullptr;
    remember_ended(job.id);
  }
  answer({});
}

}  // namespace tq::print
