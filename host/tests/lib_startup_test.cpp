// Start-up: the eight variables removed in order, its failure lines, and the context thread.

#include <pthread.h>

#include <gtest/gtest.h>

#include "lib/environment.hpp"
#include "lib/run.hpp"

namespace tq::lib {
namespace {

// Compared as a whole list, so spelling, number and order are all pinned: a change to the removal
// list has to be made here too.
const std::vector<std::string> kExpectedOrder = {
    "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "WEBVIEW2_USER_DATA_FOLDER",
    "WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",   "WEBVIEW2_RELEASE_CHANNELS",          "WEBVIEW2_CHANNEL_SEARCH_KIND",
    "WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",     "WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER",
};

TEST(RemoveWebviewVariables, RemovesAllEightInOrder) {
  std::vector<std::string> removed;
  // The remover is passed in, so this test only records the names and leaves the process
  // environment alone.
  auto result = remove_webview_variables([&](const std::string& name) -> std::expected<void, std::string> {
    removed.push_back(name);
    return {};
  });
  EXPECT_TRUE(result.has_value());
  EXPECT_EQ(removed, kExpectedOrder);
}

TEST(RemoveWebviewVariables, StopsAtTheFirstFailureWithItsLine) {
  std::vector<std::string> removed;
  auto result = remove_webview_variables([&](const std::string& name) -> std::expected<void, std::string> {
    removed.push_back(name);
    // The third name of the eight fails, so exactly three recorded calls prove that nothing is
    // tried after a failure.
    if (name == "WEBVIEW2_USER_DATA_FOLDER") return std::unexpected(std::string("Invalid argument"));
    return {};
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "failed to remove environment variable `\"WEBVIEW2_USER_DATA_FOLDER\"`: Invalid argument");
  EXPECT_EQ(removed.size(), 3u);
}

// Start-up stops at the first failed removal, so a variable that is not set must count as removed.
// One is set and one is absent here to cover both.
TEST(RemoveWebviewVariables, ProcessRemoverClearsSetAndAbsentVariables) {
  ::setenv("WEBVIEW2_USER_DATA_FOLDER", "/tmp/x", 1);
  ::unsetenv("WEBVIEW2_RELEASE_CHANNELS");
  EXPECT_TRUE(remove_webview_variables(remove_from_process_env).has_value());
  EXPECT_EQ(std::getenv("WEBVIEW2_USER_DATA_FOLDER"), nullptr);
}

TEST(Run, RemovalFailureWritesOneLineAndExits101BeforeAnythingElse) {
  std::string written;
  bool context_built = false;
  StartupServices services;
  services.remove_env = [](const std::string& name) -> std::expected<void, std::string> {
    if (name == "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS") return std::unexpected(std::string("Permission denied"));
    return {};
  };
  services.write_error = [&](std::string_view bytes) { written += bytes; };
  // The builder really works, so a run that went on past the failed removal would show in the
  // flag.
  services.build_context = [&](config::AppContextInputs inputs) {
    context_built = true;
    return config::build_app_context(std::move(inputs));
  };
  EXPECT_EQ(run({}, services), 101);
  // The line ends with a newline that the error from `remove_webview_variables` does not have:
  // `run` adds it when writing.
  EXPECT_EQ(written,
            "failed to remove environment variable `\"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS\"`: Permission denied\n");
  EXPECT_FALSE(context_built);
}

TEST(Run, ContextFailureWritesTheFixedLineAndExits101) {
  std::string written;
  StartupServices services;
  services.remove_env = [](const std::string&) -> std::expected<void, std::string> { return {}; };
  services.write_error = [&](std::string_view bytes) { written += bytes; };
  // The exception's own text must not appear: the expected line is the same whatever was thrown.
  services.build_context = [](config::AppContextInputs) -> config::AppContext { throw std::runtime_error("boom"); };
  EXPECT_EQ(run({}, services), 101);
  EXPECT_EQ(written, "the generated application context failed during its creation\n");
}

TEST(BuildContextOnThread, BuildsOnAnotherThreadWithAnEightMebibyteStack) {
  const pthread_t caller = pthread_self();
  std::size_t stack_size = 0;
  bool other_thread = false;
  auto context = build_context_on_thread(
      [&](config::AppContextInputs inputs) {
        other_thread = !pthread_equal(pthread_self(), caller);
        pthread_attr_t attributes;
        // Asked from inside the builder, because it reads the attributes of the running thread,
        // and the one that builds is the one in question.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        return config::build_app_context(std::move(inputs));
      },
      {});
  // Must hold before the context is read through the pointer below.
  ASSERT_TRUE(context.has_value());
  EXPECT_TRUE(other_thread);
  // At least, not exactly: the system may give a thread more stack than was requested.
  EXPECT_GE(stack_size, 8u * 1024u * 1024u);
  EXPECT_EQ(context->product.product_name, "Tallyquill");
}

}  // namespace
}  // namespace tq::lib
