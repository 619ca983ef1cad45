#pragma once
// The one-shot reply slot of one print call. The job's queued step holds the sending end until the
// spooler has answered; the command holds the receiving end. Only the first outcome counts, and when
// every share is gone without an outcome (the step was dropped unrun) the receiver learns that none
// will come.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tq::print {

// Success, or the failure text the page receives ("PrinterUnavailable", "PrintFailed: ...").
using PrintOutcome = std::expected<void, std::string>;

namespace detail {
struct ReplyChannel;
struct SenderSlot;
}  // namespace detail

struct ReplySlot;
ReplySlot make_reply_slot();

// A share of the sending end; copies share one slot.
class ReplySender {
 public:
  // Delivers `outcome` if no outcome was delivered before; answers whether this one was taken.
  bool send(PrintOutcome outcome) const;

 private:
  friend ReplySlot make_reply_slot();
  explicit ReplySender(std::shared_ptr<detail::SenderSlot> slot) : slot_(std::move(slot)) {}
  std::shared_ptr<detail::SenderSlot> slot_;
};

class ReplyReceiver {
 public:
  // Called once: with the outcome, or with nothing when every sender share was dropped without one.
  using Answer = std::move_only_function<void(std::optional<PrintOutcome>)>;

  ReplyReceiver(ReplyReceiver&&) noexcept = default;
  ReplyReceiver& operator=(ReplyReceiver&&) noexcept = default;

  // Runs `answer` at once if the outcome is known, else on the thread that settles it.
  void on_answer(Answer answer) &&;

 private:
  friend ReplySlot make_reply_slot();
  explicit ReplyReceiver(std::shared_ptr<detail::ReplyChannel> channel) : channel_(std::move(channel)) {}
  std::shared_ptr<detail::ReplyChannel> channel_;
};

struct ReplySlot {
  ReplySender sender;
  ReplyReceiver receiver;
};

[[nodiscard]] ReplySlot make_reply_slot();

// The command's answer text when no outcome came.
inline constexpr const char* kPrintEndedWithoutAnswer = "PrintFailed: the print ended without an answer";

}  // namespace tq::print
