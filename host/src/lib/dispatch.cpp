#include "lib/dispatch.hpp"

#include <cstdlib>
#include <cstdio>

#include "framework/main_thread.hpp"
#include "platform/print_spooler.hpp"
#include "print/commands.hpp"
#include "print/queue_answers.hpp"
#include "print/queue_recovery.hpp"
#include "updates/commands.hpp"
#include "updates/program_install.hpp"

namespace tq::lib {

std::string not_available_yet(std::string_view name) {
  return "Command " + std::string(name) + " is not available yet";
}

bool dispatch_command(framework::AppHandle& app, framework::CommandCall& call, framework::Responder& reply,
                      const ShellServices& services) {
  const std::string_view name = call.name;

  if (name == "app_quit") {
    reply.resolve(nullptr);
    if (!app.request_exit(0)) {
      // The loop is gone: flush what is buffered and end at once.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    return true;
  }
  if (name == "frontend_log") {
    if (auto logged = frontend_log(call, services.write_error); !logged)
      reply.reject(logged.error());
    else
      reply.resolve(nullptr);
    return true;
  }
  if (name == "installer_language") {
    auto language = services.installer_language ? services.installer_language() : std::nullopt;
    reply.resolve(language ? nlohmann::json(*language) : nlohmann::json(nullptr));
    return true;
  }
  if (name == "list_printers") {
    auto spooler = app.state().get<platform::PrintSpooler>();  // registered at start-up
    if (!spooler) {
      reply.reject(not_available_yet(name));
      return true;
    }
    // The spooler may be slow to answer (within its time limit): never on the main thread.
    framework::spawn_blocking_command(std::move(reply), [spooler](framework::Responder& answer) {
      auto listed = print::list_printers(*spooler);
      if (!listed) return answer.reject(listed.error());
      answer.resolve(std::move(*listed));
    });
    return true;
  }
  if (name == "print_queue_report") {
    auto recovery = app.state().get<print::QueueRecovery>();
    if (!recovery) {
      reply.reject(not_available_yet(name));
      return true;
    }
    // Waits for this start's look at the jobs an earlier run left (each question within the
    // spooler's time limit).
    framework::spawn_blocking_command(std::move(reply), [recovery](framework::Responder& answer) {
      answer.resolve(print::to_json(recovery->report()));
    });
    return true;
  }
  if (name == "print_job_state" || name == "print_job_answer") {
    auto spooler = app.state().get<platform::PrintSpooler>();
    auto journal = app.state().get<print::JobJournal>();
    if (!spooler || !journal) {
      reply.reject(not_available_yet(name));
      return true;
    }
    auto query = print::read_part_query(call.args, name);
    if (!query) {
      reply.reject(query.error());
      return true;
    }
    if (name == "print_job_state") {
      // Each job's state within the spooler's time limit.
      framework::spawn_blocking_command(std::move(reply), [spooler, journal, query = *query](framework::Responder& answer) {
        auto states = print::part_states(*spooler, *journal, query);
        if (!states) return answer.reject(states.error());
        answer.resolve(print::to_json(*states));
      });
      return true;
    }
    auto said = print::read_part_answer(call.args);
    if (!said) {
      reply.reject(said.error());
      return true;
    }
    framework::spawn_blocking_command(std::move(reply), [spooler, journal, query = *query, said = *said](framework::Responder& answer) {
      auto answered = print::answer_parts(*spooler, *journal, query, said);
      if (!answered) return answer.reject(answered.error());
      answer.resolve(print::to_json(*answered));
    });
    return true;
  }
  if (name == "update_status" || name == "update_check") {
    auto host = app.state().get<updates::UpdatesHost>();  // registered by the setup hook
    if (!host)
      reply.reject(not_available_yet(name));
    else
      reply.resolve(name == "update_check" ? updates::update_check(*host) : updates::update_status(*host));
    return true;
  }
  // Tasks of the run time: reading and checking their request (a PDF body of up to 256 MiB) happens
  // there too; each keeps `reply` until the command ends.
  if (name == "print_native") {
    auto jobs = app.state().get<print::OpenPrintJobs>();  // registered at start-up
    if (!jobs) {
      reply.reject(not_available_yet(name));
      return true;
    }
    framework::spawn_command(std::move(reply), [call = std::move(call), jobs](framework::Responder& answer) mutable {
      print::print_native(std::move(call), std::move(answer), *jobs);
    });
    return true;
  }
  if (name == "save_pdf") {
    framework::spawn_command(std::move(reply), [call = std::move(call)](framework::Responder& answer) mutable {
      print::save_pdf(std::move(call), std::move(answer));
    });
    return true;
  }
  if (name == "update_install") {
    auto host = app.state().get<updates::UpdatesHost>();
    if (!host)
      reply.reject(not_available_yet(name));
    else
      updates::start_update_install(app, std::move(host), std::move(reply));  // keeps `reply` until it ends
    return true;
  }
  return false;
}

framework::CommandHandler make_command_handler(ShellServices services) {
  return [services = std::move(services)](framework::AppHandle& app, framework::CommandCall& call,
                                          framework::Responder& reply) {
    return dispatch_command(app, call, reply, services);
  };
}

}  // namespace tq::lib
