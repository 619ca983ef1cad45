// The print_native command around the printer: what reaches the printer, and how each outcome of the
// reply slot becomes the page's answer.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "print/commands.hpp"

namespace tq::print {
namespace {

using framework::CommandCall;
using framework::Reply;
using framework::Responder;

CommandCall call_with_body(std::string body) {
  CommandCall call;
  call.name = "print_native";
  call.window_label = "main";
  call.args = nlohmann::json::parse(body);  // what the channel parsed: a repeated member already lost
  call.body = std::move(body);
  return call;
}

struct Sent {
  std::optional<Reply> reply;
  std::vector<PrintJob> handed_over;
};

Sent send(CommandCall call, const std::function<void(PrintJob&)>& printer = {}) {
  Sent run;
  print_native(std::move(call), Responder([&](Reply r) { run.reply = std::move(r); }), [&](PrintJob job) {
    if (printer) printer(job);
    run.handed_over.push_back(std::move(job));
  });
  return run;
}

const std::string kA4 = R"({"request":{"pageWidthMm":210,"pageHeightMm":297,"printer":"Q ","pages":7}})";

TEST(PrintNativeCommand, HandsTheJobOverAndAnswersPrinted) {
  Sent run = send(call_with_body(kA4), [](PrintJob& job) { job.reply.send({}); });
  ASSERT_EQ(run.handed_over.size(), 1u);
  EXPECT_EQ(run.handed_over[0].printer, "Q ");
  EXPECT_EQ(run.handed_over[0].page_width_mm, 210);
  EXPECT_EQ(run.handed_over[0].pages, 7u);
  ASSERT_TRUE(run.reply);
  EXPECT_TRUE(run.reply->ok);
  EXPECT_EQ(run.reply->value, "printed");
}

TEST(PrintNativeCommand, TheFirstFailureIsTheAnswer) {
  Sent run = send(call_with_body(kA4), [](PrintJob& job) {
    job.reply.send(std::unexpected("PrinterUnavailable"));
    job.reply.send({});
  });
  ASSERT_TRUE(run.reply);
  EXPECT_FALSE(run.reply->ok);
  EXPECT_EQ(run.reply->value, "PrinterUnavailable");
}

TEST(PrintNativeCommand, NoAnswerWhenEveryHolderIsGone) {
  Sent run = send(call_with_body(kA4));
  EXPECT_FALSE(run.reply) << "the job still holds the slot";
  run.handed_over.clear();
  ASSERT_TRUE(run.reply);
  EXPECT_FALSE(run.reply->ok);
  EXPECT_EQ(run.reply->value, "PrintFailed: the print ended without an answer");
}

TEST(PrintNativeCommand, RefusesBeforeHandingOver) {
  Sent repeated = send(call_with_body(R"({"request":{"pageWidthMm":210,"pageHeightMm":297,"pages":1,"pages":2}})"));
  EXPECT_TRUE(repeated.handed_over.empty());
  ASSERT_TRUE(repeated.reply);
  EXPECT_EQ(repeated.reply->value, "invalid args `request` for command `print_native`: duplicate field `pages`");

  CommandCall no_window = call_with_body(kA4);
  no_window.window_label.clear();
  Sent outside = send(std::move(no_window));
  EXPECT_TRUE(outside.handed_over.empty());
  EXPECT_EQ(outside.reply->value, "current webview is not a WebviewWindow");

  // Without the raw text the parsed arguments are read (a repeated member cannot be seen then).
  CommandCall parsed = call_with_body(R"({"request":{"pageWidthMm":210,"pageHeightMm":297,"pages":0}})");
  parsed.body.clear();
  Sent zero = send(std::move(parsed));
  EXPECT_TRUE(zero.handed_over.empty());
  EXPECT_EQ(zero.reply->value, "PrintFailed: not a page (210 \u00D7 297 mm, 0 pages)");
}

}  // namespace
}  // namespace tq::print
