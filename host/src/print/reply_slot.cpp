#include "print/reply_slot.hpp"

#include <mutex>
#include <utility>

namespace tq::print {
namespace detail {

// Holds the outcome until the receiver's answer is known, or the answer until the outcome is.
struct ReplyChannel {
  std::mutex mutex;
  bool settled = false;
  std::optional<PrintOutcome> outcome;
  ReplyReceiver::Answer answer;

  void settle(std::optional<PrintOutcome> value) {
    ReplyReceiver::Answer to_call;
    {
      std::lock_guard lock(mutex);
      if (settled) return;
      settled = true;
      outcome = std::move(value);
      to_call = std::exchange(answer, nullptr);
    }
    if (to_call) to_call(std::move(outcome));
  }
};

// The sending end lives here until the first outcome takes it out. When the last share of the slot
// goes, an end still in place means nobody answered.
struct SenderSlot {
  std::mutex mutex;
  std::shared_ptr<ReplyChannel> channel;

  ~SenderSlot() {
    if (channel) channel->settle(std::nullopt);
  }
};

}  // namespace detail

bool ReplySender::send(PrintOutcome outcome) const {
  std::shared_ptr<detail::ReplyChannel> channel;
  {
    std::lock_guard lock(slot_->mutex);
    channel = std::exchange(slot_->channel, nullptr);
  }
  if (!channel) return false;
  channel->settle(std::move(outcome));
  return true;
}

void ReplyReceiver::on_answer(Answer answer) && {
  auto channel = std::exchange(channel_, nullptr);
  std::unique_lock lock(channel->mutex);
  if (!channel->settled) {
    channel->answer = std::move(answer);
    return;
  }
  auto outcome = std::move(channel->outcome);
  lock.unlock();
  answer(std::move(outcome));
}

ReplySlot make_reply_slot() {
  auto channel = std::make_shared<detail::ReplyChannel>();
  auto slot = std::make_shared<detail::SenderSlot>();
  slot->channel = channel;
  return ReplySlot{ReplySender(std::move(slot)), ReplyReceiver(std::move(channel))};
}

}  // namespace tq::print
