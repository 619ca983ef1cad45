/*
 * Tests a one-shot channel for print outcomes. make_reply_slot gives a sender, whose copies share
 * one answer, and a receiver, which on_answer consumes. The first send decides the answer, an
 * early one waits for the receiver, and when the last share goes without a send the receiver hears
 * an inner nullopt.
 */
#include "print/reply_slot.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace tq::print {
namespace {

// What the receiver was told: not yet (nullopt), no answer (inner nullopt), or the outcome.
using Heard = std::optional<std::optional<PrintOutcome>>;

TEST(ReplySlot, OnlyTheFirstOutcomeCounts) {
  auto slot = make_reply_slot();
  Heard heard;
  std::move(slot.receiver).on_answer([&](std::optional<PrintOutcome> outcome) { heard = std::move(outcome); });
  ReplySender handler_share = slot.sender;
  EXPECT_TRUE(slot.sender.send(std::unexpected("PrintFailed: status 2")));
  EXPECT_FALSE(handler_share.send({}));
  ASSERT_TRUE(heard && *heard);
  ASSERT_FALSE(**heard);
  EXPECT_EQ((**heard).error(), "PrintFailed: status 2");
}

TEST(ReplySlot, AnOutcomeBeforeTheReceiverListensIsKept) {
  auto slot = make_reply_slot();
  slot.sender.send({});
  Heard heard;
  std::move(slot.receiver).on_answer([&](std::optional<PrintOutcome> outcome) { heard = std::move(outcome); });
  ASSERT_TRUE(heard && *heard);
  EXPECT_TRUE(**heard);
}

TEST(ReplySlot, EveryHolderDroppedMeansNoAnswer) {
  Heard heard;
  {
    auto slot = make_reply_slot();
    std::move(slot.receiver).on_answer([&](std::optional<PrintOutcome> outcome) { heard = std::move(outcome); });
    ReplySender main_thread_share = slot.sender;
    // With slot.sender this makes three shares. One goes in the inner braces; the other two last
    // until the block closes, and only then may the receiver hear.
    ReplySender handler_share = slot.sender;
    { auto gone = std::move(main_thread_share); }
    EXPECT_FALSE(heard) << "a share is still held";
  }
  ASSERT_TRUE(heard);
  EXPECT_FALSE(*heard);
}

TEST(ReplySlot, AnswersAcrossThreadsOnce) {
  auto slot = make_reply_slot();
  std::atomic<int> calls = 0;
  std::move(slot.receiver).on_answer([&](std::optional<PrintOutcome>) { ++calls; });
  {
    std::jthread a([s = slot.sender] { s.send({}); });
    std::jthread b([s = slot.sender] { s.send(std::unexpected("PrinterUnavailable")); });
  }
  // Both threads joined at the brace above, so the sends are over. A second, empty answer from
  // dropping the shares would make calls 2.
  slot = make_reply_slot();  // drops the last shares of the first slot
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tq::print
