#include "lib/run.hpp"

#include <charconv>

#include <pthread.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <optional>

#include "config/access_policy.hpp"
#include "framework/app.hpp"
#include "lib/assets.hpp"
#include "lib/dispatch.hpp"
#include "lib/plugin_set.hpp"
#include "lib/setup.hpp"
#include "lib/window_theme.hpp"
#include "platform/known_folders.hpp"
#include "platform/print_spooler.hpp"
#include "platform/private_folder.hpp"
#include "plugins/app_folders.hpp"
#include "platform/locale_language.hpp"
#include "print/job_journal.hpp"
#include "print/open_print_jobs.hpp"
#include "print/queue_recovery.hpp"

namespace tq::lib {
namespace {

constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;
// How long the program, once its window is gone, waits for the spooler to cancel the print jobs left
// open: long enough for a spooler that answers, short enough that one that hangs cannot keep the
// process from ending.
constexpr std::chrono::seconds kCancelPrintsAtExit{5};

// How long each call to the print spooler may wait. Tests of a silent spooler shorten it, under
// automation only.
constexpr const char* kTestPrintTimeLimitVariable = "TALLYQUILL_TEST_PRINT_TIME_LIMIT_MS";
std::chrono::milliseconds print_time_limit(const LaunchOptions& launch, const StartupServices& services) {
  if (!launch.automation) return platform::kSpoolerTimeLimit;
  const auto text = services.get_env(kTestPrintTimeLimitVariable);
  if (!text || text->empty()) return platform::kSpoolerTimeLimit;
  std::int64_t ms = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), ms);
  if (error != std::errc() || end != text->data() + text->size() || ms < 100 || ms > 600'000)
    return platform::kSpoolerTimeLimit;
  return std::chrono::milliseconds(ms);
}

struct ContextJob {
  const std::function<config::AppContext(config::AppContextInputs)>& build;
  config::AppContextInputs inputs;
  std::optional<config::AppContext> result;
};

void* build_context_thread(void* data) {
  auto& job = *static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  try {
    job.result = job.build(std::move(job.inputs));
  } catch (...) {
    job.result.reset();
  }
  return nullptr;
}

// Which access check admits page commands.
framework::AccessCheck access_check() { return config::check_access; }

}  // namespace

std::expected<config::AppContext, std::string> build_context_on_thread(
    const std::function<config::AppContext(config::AppContextInputs)>& build, config::AppContextInputs inputs) {
  ContextJob job{build, std::move(inputs), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread{};
  const int created = pthread_create(&thread, &attributes, build_context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) return std::unexpected("unable to create thread with 8MiB stack: " + std::string(std::strerror(created)));
  pthread_join(thread, nullptr);
  if (!job.result) return std::unexpected(std::string("the generated application context failed during its creation"));
  return std::move(*job.result);
}

int run(const LaunchOptions& launch, StartupServices services) {
  // 1. Before anything else, and before any thread exists.
  if (auto removed = remove_webview_variables(services.remove_env); !removed) {
    services.write_error(removed.error() + "\n");
    return kStartupFailure;
  }

  // 2-5. The application: plugins in order, the setup hook, the command handler.
  framework::AppBuilder builder;
  // The SQL plugin's open databases are shared state too: installing an update closes them.
  auto databases = std::make_shared<sql::SqlConnections>();
  builder.state().manage(databases);
  auto folders = std::make_shared<platform::XdgKnownFolders>();
  // The data folder and the webview's storage hold every cheque the user prints: folders made for
  // them are the user's alone. A folder that cannot be made here is reported by whoever needs it.
  for (const auto& folder : {app_data_dir(*folders), app_local_data_dir(*folders)})
    if (folder) (void)platform::create_private_folders(*folder);
  // The print jobs the page has open between the documents of a part, and the journal of the
  // spooler's jobs not yet settled (held, or let go and not yet answered for). This start first settles
  // what ended runs left there (on a thread of its own; the page waits for it before it asks about a
  // print); a journal that cannot be read starts the program all the same, and says so.
  std::shared_ptr<platform::PrintSpooler> spooler = platform::make_print_spooler(print_time_limit(launch, services));
  auto journal = std::make_shared<print::JobJournal>(
      app_data_dir(*folders).transform([](const auto& dir) { return dir / print::kJobJournalFileName; }));
  builder.state().manage(spooler);
  builder.state().manage(journal);
  if (journal->health().state == print::JournalHealth::State::unusable)
    services.write_error("[print] " + journal->health().reason + ": print jobs cannot be recorded, so none is sent\n");
  auto recovery = std::make_shared<print::QueueRecovery>(spooler, journal);
  builder.state().manage(recovery);
  auto print_jobs = std::make_shared<print::OpenPrintJobs>(
      print::OpenPrintJobs::Options{.spooler = spooler, .journal = journal});
  builder.state().manage(print_jobs);
  // A cancel the server never confirmed is owed until it is: a job the user said did not print may
  // be waiting at a paused queue, and must be gone before the queue goes on.
  print_jobs->keep_retrying(print::kRetryOwedCancels, [recovery] { (void)recovery->report(); });
  for (auto& plugin : make_plugins(databases)) builder.plugin(std::move(plugin));
  builder.setup([folders](framework::AppHandle& app) { return setup_app(app, *folders); });
  // No installer recorded a language here: the user's locale stands in, read while no thread can
  // change the environment.
  builder.invoke_handler(make_command_handler(ShellServices{
      [language = platform::locale_language(services.get_env)] { return language; }, services.write_error}));

  // 6-7. The context, built on its own thread.
  auto context = build_context_on_thread(services.build_context, {asset_provider(), access_check()});
  if (!context) {
    services.write_error(context.error() + "\n");
    return kStartupFailure;
  }
  builder.access_check(context->access_check);

  // 8-9. The event loop owns the main thread from here.
  framework::RunOptions options;
  options.window = config::main_window_options(*context);
  if (const auto folder = app_data_dir(*folders)) options.window.background = window_background(read_window_theme(*folder));
  options.assets = context->assets;
  // The webview's profile gets a folder of its own, the one the file scope denies to the page.
  options.local_data_dir = app_local_data_dir(*folders)
                               .transform([](const auto& dir) { return dir / plugins::kWebviewDataFolderName; })
                               .value_or(std::filesystem::path{});
  options.automation = launch.automation;
  options.trace_first_command = launch.trace_first_command;
  options.trace_assets = launch.trace_assets;
  // A part the page can no longer see through (it cannot ask the user how many cheques came out
  // right) must not print: the spooler would print it, whole or not, once it stopped waiting.
  options.on_page_gone = [print_jobs] { print_jobs->cancel_all(); };
  auto ran = builder.run(std::move(options));
  print_jobs->cancel_all();
  if (!print_jobs->wait_until_idle(kCancelPrintsAtExit))
    services.write_error("[print] the spooler did not confirm that the open print jobs were cancelled\n");
  if (!ran) {
    if (ran.error().kind == framework::RunError::Kind::setup)
      services.write_error("Failed to setup app: " + ran.error().text + "\n");
    else
      services.write_error("error while running the application: " + ran.error().text + "\n");
    return kStartupFailure;
  }
  return *ran;
}

}  // namespace tq::lib
