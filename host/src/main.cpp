// The program's entry: read the two test switches (automation, start-up trace), then start.

#include <cstdlib>
#include <string_view>

#include "lib/run.hpp"

int main(int argc, char** argv) {
  tq::lib::LaunchOptions launch;
  // WebKitWebDriver starts the program with "--automation"; TALLYQUILL_AUTOMATION=1 does the same.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") launch.automation = true;
  if (const char* flag = std::getenv("TALLYQUILL_AUTOMATION"); flag != nullptr && std::string_view(flag) == "1")
    launch.automation = true;
  // The start-up benchmark times the page's first command and counts the scripts it loads.
  if (const char* trace = std::getenv("TALLYQUILL_TRACE_STARTUP"); trace != nullptr && std::string_view(trace) == "1") {
    launch.trace_first_command = true;
    launch.trace_assets = true;
  }
  return tq::lib::run(launch);
}
