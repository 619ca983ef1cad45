#include "print/open_print_jobs.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "print/spooler_replies.hpp"

namespace tq::print {
namespace {

constexpr const char* kJobTitle = "Tallyquill";
// How many ended jobs are remembered to refuse their late documents; the page makes a job per part.
constexpr std::size_t kEndedKept = 256;

PrintOutcome failure_of(const platform::SpoolError& error) {
  if (error.kind == platform::SpoolError::Kind::unavailable) return std::unexpected("PrinterUnavailable");
  return std::unexpected("PrintFailed: " + error.reason);
}

void remember(std::deque<std::string>& list, std::string_view id) {
  if (std::ranges::find(list, id) != list.end()) return;
  list.emplace_back(id);
  if (list.size() > kEndedKept) list.pop_front();
}

}  // namespace

struct OpenPrintJobs::Step {
  std::string pdf;
  bool last = false;
  ReplySender reply;
};

struct OpenPrintJobs::Job {
  Job(std::string job_id, platform::SpoolJobOptions job_options, std::optional<std::string> job_batch, bool job_asks)
      : id(std::move(job_id)), options(std::move(job_options)), batch(std::move(job_batch)), asks(job_asks) {}

  const std::string id;
  const platform::SpoolJobOptions options;
  const std::optional<std::string> batch;  // as its first document named it
  const bool asks;                         // as its first document said

  // Guarded by the registry's mutex.
  std::deque<Step> steps;
  bool working = false;                           // a task of the pool runs the steps
  bool takes_documents = true;                    // false once its last document is queued or it ended
  bool documents_pending = false;                 // a document is queued or on its way
  std::uint32_t next_index = 0;                   // the place the next document must have
  bool releasing = false;                         // its release has begun: it may print, it is not cancelled
  std::optional<std::string> cancelled;           // why nothing of it may print any more
  std::shared_ptr<platform::SpooledJob> spooled;  // the spooler's job while it is held

  // Touched only by the task that runs the steps.
  bool ended = false;  // the spooler's job is released, cancelled or was never made
};

std::shared_ptr<OpenPrintJobs::Job> OpenPrintJobs::find(std::string_view id) const {
  auto found = std::ranges::find_if(jobs_, [&](const auto& job) { return job->id == id; });
  return found == jobs_.end() ? nullptr : *found;
}

void OpenPrintJobs::remember_ended(std::string_view id) { remember(ended_, id); }

bool OpenPrintJobs::has_ended(std::string_view id) const { return std::ranges::find(ended_, id) != ended_.end(); }

void OpenPrintJobs::print(JobDocument document, ReplySender reply) {
  std::unique_lock lock(mutex_);
  auto job = find(document.job);
  std::shared_ptr<platform::SpooledJob> to_cancel;
  std::optional<std::string> refused;
  if (!job && has_ended(document.job)) {
    refused = kJobEnded;
  } else if (!job && document.index != 0) {
    // A part begins with its first document: one that comes before it never prints, nor do the others.
    refused = kDocumentOutOfOrder;
    remember_ended(document.job);
  } else if (!job) {
    platform::SpoolJobOptions options{document.printer, document.page_width_mm, document.page_height_mm, kJobTitle};
    job = std::make_shared<Job>(document.job, std::move(options), std::move(document.batch), document.asks);
    jobs_.push_back(job);
  } else if (!job->takes_documents) {
    // After the document marked last: the page lost its way. Unless it is already let go, nothing of
    // the part prints.
    refused = job->cancelled ? kJobEnded : kDocumentOutOfOrder;
    to_cancel = cancel_locked(*job, kDocumentOutOfOrder);
  } else if (job->options.printer != document.printer || job->options.page_width_mm != document.page_width_mm ||
             job->options.page_height_mm != document.page_height_mm) {
    refused = kJobChanged;
    to_cancel = cancel_locked(*job, kJobChanged);
  } else if (job->documents_pending) {
    // Documents of one part go one after another: a second at once means the page lost its way.
    refused = kDocumentOnItsWay;
    to_cancel = cancel_locked(*job, kDocumentOnItsWay);
  } else if (document.index != job->next_index) {
    refused = kDocumentOutOfOrder;
    to_cancel = cancel_locked(*job, kDocumentOutOfOrder);
  }
  if (refused) {
    lock.unlock();
    cancel_later(std::move(to_cancel));
    reply.send(std::unexpected(std::move(*refused)));
    return;
  }
  if (document.last) job->takes_documents = false;
  job->documents_pending = true;
  ++job->next_index;
  queue(job, Step{std::move(document.pdf), document.last, std::move(reply)}, lock);
}

ClosedPart OpenPrintJobs::close(std::string_view id) {
  std::shared_ptr<platform::SpooledJob> spooled;
  {
    std::lock_guard lock(mutex_);
    auto job = find(id);
    if ((job && job->releasing) || std::ranges::find(released_, id) != released_.end()) return ClosedPart::released;
    if (job) spooled = cancel_locked(*job, kPrintCancelled);
    remember_ended(id);
  }
  cancel_later(std::move(spooled));
  return ClosedPart::closed;
}

void OpenPrintJobs::refuse(std::string_view id) { (void)close(id); }

std::shared_ptr<platform::SpooledJob> OpenPrintJobs::cancel_locked(Job& job, std::string reason) {
  if (job.releasing) return nullptr;
  if (!job.cancelled) job.cancelled = std::move(reason);
  job.takes_documents = false;
  remember_ended(job.id);
  // A job whose spooler job is still being made is cancelled by its own task once it is made.
  return std::exchange(job.spooled, nullptr);
}

void OpenPrintJobs::cancel_later(std::shared_ptr<platform::SpooledJob> spooled) {
  if (!spooled) return;
  schedule([self = shared_from_this(), spooled = std::move(spooled)] { self->cancel_spooled(spooled); });
}

void OpenPrintJobs::cancel_spooled(const std::shared_ptr<platform::SpooledJob>& spooled) {
  const CancelOutcome outcome = read_cancel_reply(spooled->cancel(), *options_.spooler, spooled->id());
  if (outcome.reply != CancelReply::unconfirmed) {
    // Nothing more of it prints: the journal has nothing left to watch.
    (void)options_.journal->remove(spooled->id());
    return;
  }
  // Held, it prints nothing meanwhile; the cancel is tried again while the program runs, and at the
  // next start (the journal keeps it) if never confirmed before.
  (void)options_.journal->update(spooled->id(), [](JournalEntry& entry) { entry.cancel = true; });
  std::lock_guard lock(mutex_);
  uncancelled_.insert(spooled->id());
}

void OpenPrintJobs::retry_cancels() {
  std::lock_guard retrying(retry_mutex_);
  std::set<int> again;
  {
    std::lock_guard lock(mutex_);
    again.swap(uncancelled_);
  }
  // Those this run owes, as the journal keeps them (an answer "not all", or the start, may have left
  // some). The journal has the last word on a job it holds: a user who has since said the part came
  // out whole owes its cancel no more.
  std::vector<JournalEntry> entries;
  if (auto read = options_.journal->entries()) entries = std::move(*read);
  std::erase_if(again, [&](int id) {
    return std::ranges::any_of(entries, [&](const JournalEntry& e) { return e.id == id && !e.cancel; });
  });
  for (const auto& entry : entries)
    if (entry.cancel && entry.owner == options_.journal->run()) again.insert(entry.id);
  std::set<int> unconfirmed;
  for (int id : again) {
    if (cancel_by_id(*options_.spooler, id).reply == CancelReply::unconfirmed) {
      unconfirmed.insert(id);
      continue;
    }
    // A part the user is asked about stays until the answer, which finds it can print no more; any
    // other job leaves the journal.
    auto entry = std::ranges::find_if(entries, [&](const JournalEntry& e) { return e.id == id; });
    if (entry != entries.end() && entry->asks && entry->released)
      (void)options_.journal->update(id, [](JournalEntry& kept) { kept.cancel = false; });
    else
      (void)options_.journal->remove(id);
  }
  std::lock_guard lock(mutex_);
  uncancelled_.merge(unconfirmed);
}

void OpenPrintJobs::keep_retrying(std::chrono::milliseconds every, std::function<void()> first) {
  // The rounds run on the blocking pool, counted as any other work: this thread only keeps time, so
  // stopping it never waits on the spooler, and the end of the program waits for a round no longer
  // than for any other cancel.
  retrier_ = std::jthread([this, every, first = std::move(first)](std::stop_token stop) {
    if (first) first();
    std::mutex sleeping;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
      auto self = weak_from_this().lock();
      if (self && !self->retrying_.exchange(true)) {
        // Whether the round runs or the pool drops it unrun, the next one may be queued after it.
        std::shared_ptr<void> done(nullptr, [self](void*) { self->retrying_ = false; });
        schedule([self, done = std::move(done)] { self->retry_cancels(); });
      }
      self.reset();  // should it be the last, the destructor lets this thread end by itself
      std::unique_lock lock(sleeping);
      (void)wake.wait_for(lock, stop, every, [] { return false; });
    }
  });
}

OpenPrintJobs::~OpenPrintJobs() {
  // The time-keeping thread may itself have let the last owner go: it cannot wait for itself.
  if (retrier_.joinable() && retrier_.get_id() == std::this_thread::get_id()) {
    retrier_.request_stop();
    retrier_.detach();
  }
}

void OpenPrintJobs::cancel_all() {
  std::vector<std::shared_ptr<platform::SpooledJob>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_)
      if (auto spooled = cancel_locked(*job, kPageEnded)) open.push_back(std::move(spooled));
    std::erase_if(jobs_, [](const auto& job) { return !job->working; });
  }
  for (auto& spooled : open) cancel_later(std::move(spooled));
  schedule([self = shared_from_this()] { self->retry_cancels(); });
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
    if (spooled) cancel_spooled(spooled);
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
    // A job that could not be recorded would be nobody's to cancel after a crash: none is made.
    if (auto writable = options_.journal->check_writable(); !writable)
      return give_up(std::unexpected(kNotRecorded + writable.error()));
    auto opened = options_.spooler->open_job(job.options);
    if (!opened) return give_up(failure_of(opened.error()));
    spooled = std::move(*opened);
    // Known before any document goes: should the program end without releasing or cancelling it,
    // the next start finds it.
    if (auto added = options_.journal->add({.id = spooled->id(), .part = job.id, .batch = job.batch, .asks = job.asks});
        !added) {
      job.ended = true;
      answer(std::unexpected(kNotRecorded + added.error()));
      cancel_spooled(spooled);
      return;
    }
    std::optional<std::string> gone;
    {
      std::lock_guard lock(mutex_);
      gone = job.cancelled;
      if (!gone) job.spooled = spooled;
    }
    if (gone) {
      job.ended = true;
      cancel_spooled(spooled);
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

  // Every document is in: the job may print. From here on nothing cancels it but the user's answer.
  {
    std::lock_guard lock(mutex_);
    if (job.cancelled) {
      job.ended = true;
      return answer(std::unexpected(*job.cancelled));
    }
    job.releasing = true;
  }
  // Recorded as let go before it is: a start after a crash here asks the spooler what became of it.
  if (auto marked = options_.journal->update(spooled->id(), [](JournalEntry& entry) { entry.released = true; });
      !marked) {
    {
      std::lock_guard lock(mutex_);
      job.releasing = false;
    }
    return give_up(std::unexpected(kNotRecorded + marked.error()));
  }
  auto released = spooled->release();
  // A release without the server's own answer is read from where the job stands.
  const ReleaseOutcome outcome = read_release_reply(released, *options_.spooler, spooled->id());
  job.ended = true;
  const bool may_print = outcome.reply == ReleaseReply::released || (job.asks && outcome.reply == ReleaseReply::unconfirmed);
  {
    std::lock_guard lock(mutex_);
    job.spooled = nullptr;
    remember_ended(job.id);
    if (may_print) remember(released_, job.id);
  }
  if (outcome.reply == ReleaseReply::released) {
    // Nobody is asked about it: the journal has nothing more to watch.
    if (!job.asks) (void)options_.journal->remove(spooled->id());
    return answer({});
  }
  if (may_print) {
    // Some of it may have printed, or may still: the user is asked about the whole part, with what
    // the queue says, and the journal keeps the job until the answer.
    return answer(std::unexpected(kReleaseUnconfirmed));
  }
  const PrintOutcome failure = failure_of(released.error());
  if (outcome.reply == ReleaseReply::held) {
    // Never let go: nothing of it printed, and it must not print now.
    (void)options_.journal->update(spooled->id(), [](JournalEntry& entry) { entry.released = false; });
    answer(failure);
    cancel_spooled(spooled);
    return;
  }
  // Nobody to ask (the alignment test page): what may still print of it is cancelled, what can no
  // longer print leaves the journal.
  answer(failure);
  if (outcome.state && !platform::may_still_print(*outcome.state))
    (void)options_.journal->remove(spooled->id());
  else
    cancel_spooled(spooled);
}

}  // namespace tq::print
