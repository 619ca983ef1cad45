// The update state, its JSON form and event, the check loop's waits and the feed check, driven
// through a fake updater component.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "framework/command_channel.hpp"
#include "framework/event_hub.hpp"
#include "lib/dispatch.hpp"
#include "updates/check.hpp"
#include "updates/commands.hpp"
#include "updates/feed.hpp"
#include "updates/manifest.hpp"
#include "updates/versions.hpp"

namespace tq::updates {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The JSON of a default UpdateStatus, held as text because the tests compare bytes: key order,
// null against missing keys and spacing all count. A new status field changes this text and the
// other literals in the JSON test.
constexpr const char* kIdleManual =
    R"({"phase":"idle","version":null,"progress":null,"notesEn":null,"notesAr":null,"required":false,)"
    R"("error":null,"install":"manual","updatedFrom":null})";

// A host whose events and log lines are kept for the test.
struct Recorder {
  std::vector<nlohmann::ordered_json> events;
  std::string log;
  // Guards events and log inside the sinks. phases() and the tests read both without it, so they
  // do so only once the work under test has finished.
  std::mutex mutex;

  UpdateSinks sinks() {
    return {[this](const std::string& event, nlohmann::ordered_json payload) {
              std::lock_guard lock(mutex);
              // EXPECT does not leave the function, so a payload under a wrong event name still
              // lands in events and later counts stay right.
              EXPECT_EQ(event, "updates://changed");
              events.push_back(std::move(payload));
            },
            [this](std::string_view bytes) {
              std::lock_guard lock(mutex);
              log += bytes;
            }};
  }
  // Gives the phase of every event in the order they were sent, so a test can compare the whole
  // sequence, including repeats.
  std::vector<std::string> phases() {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e["phase"]);
    return out;
  }
};

// Everything but phase and install keeps its default. The default install mode matches that of a
// plain UpdateStatus, as kIdleManual shows.
UpdateStatus status_with(UpdatePhase phase, InstallMode install = InstallMode::manual) {
  UpdateStatus status;
  status.phase = phase;
  status.install = install;
  return status;
}

// ---------------------------------------------------------------------------------------------
// The status record, its JSON form, the event and the commands.

TEST(UpdateStatusJson, IsExactTextWithKeysInOrder) {
  UpdateStatus full;
  full.phase = UpdatePhase::error;
  full.version = "0.3.0";
  full.progress = 0.5;
  full.notes_en = "Faster \"printing\"";
  full.notes_ar = "طباعة أسرع";
  full.required = true;
  full.error = UpdateErrorStep::verify;
  full.install = InstallMode::automatic;
  full.updated_from = "0.2.1";
  // JSON has no form for NaN or infinity. Both rows expect null, the same as no progress at all,
  // so the page never gets text it cannot parse.
  UpdateStatus nan_progress = status_with(UpdatePhase::downloading);
  nan_progress.progress = std::numeric_limits<double>::quiet_NaN();
  UpdateStatus infinite_progress = status_with(UpdatePhase::downloading);
  infinite_progress.progress = std::numeric_limits<double>::infinity();
  UpdateStatus done = status_with(UpdatePhase::ready);
  // A whole number must still be written as 1.0, not 1, because progress is a floating-point
  // field.
  done.progress = 1.0;

  const struct {
    const char* label;
    UpdateStatus status;
    std::string text;
  } cases[] = {
      {"nothing to report", UpdateStatus{}, kIdleManual},
      {"every field set", full,
       R"({"phase":"error","version":"0.3.0","progress":0.5,"notesEn":"Faster \"printing\"","notesAr":"طباعة أسرع",)"
       R"("required":true,"error":"verify","install":"auto","updatedFrom":"0.2.1"})"},
      {"NaN progress", nan_progress,
       R"({"phase":"downloading","version":null,"progress":null,"notesEn":null,"notesAr":null,"required":false,)"
       R"("error":null,"install":"manual","updatedFrom":null})"},
      {"infinite progress", infinite_progress,
       R"({"phase":"downloading","version":null,"progress":null,"notesEn":null,"notesAr":null,"required":false,)"
       R"("error":null,"install":"manual","updatedFrom":null})"},
      {"whole progress", done,
       R"({"phase":"ready","version":null,"progress":1.0,"notesEn":null,"notesAr":null,"required":false,)"
       R"("error":null,"install":"manual","updatedFrom":null})"},
  };
  // dump() without an indent gives compact text, so the comparison is exact. A failing row prints
  // its label and the remaining rows still run.
  for (const auto& c : cases) EXPECT_EQ(update_status_to_json(c.status).dump(), c.text) << c.label;

  // The order survives the event message and the command's HTTP answer.
  EXPECT_EQ(framework::EventHub::message_text("updates://changed", update_status_to_json(UpdateStatus{})),
            std::string(R"({"event":"updates://changed","payload":)") + kIdleManual + "}");
  // The body is the bare status with nothing wrapped around it, unlike the event message, which
  // puts it under "payload".
  EXPECT_EQ(framework::reply_response({true, update_status_to_json(UpdateStatus{})}).body, kIdleManual);
}

// end_check_phase replaces the phase only while it is still checking. It sends an event in either
// case, so whoever listens hears that the check is over even when nothing changed.
TEST(UpdatesHost, EndCheckPhaseRestoresOnlyCheckingAndAlwaysEmits) {
  Recorder recorder;
  UpdatesHost host("0.2.2", status_with(UpdatePhase::checking), recorder.sinks());
  host.end_check_phase(UpdatePhase::error);
  EXPECT_EQ(host.snapshot().phase, UpdatePhase::error);

  // Plays the part of a check that has already set its own outcome, so that the next
  // end_check_phase finds a phase other than checking.
  host.change([](UpdateState& state) {
    state.status.phase = UpdatePhase::available;
    return true;
  });
  host.end_check_phase(UpdatePhase::idle);
  EXPECT_EQ(host.snapshot().phase, UpdatePhase::available) << "the check already set its outcome";
  // The first event comes from ending the check with error, the second from change, and the third
  // from the last end_check_phase, whose idle argument was ignored.
  EXPECT_EQ(recorder.phases(), (std::vector<std::string>{"error", "available", "available"}));
}

// Sending the event comes second to the change itself: a sink that throws must neither undo the
// new phase nor let the exception out of change.
TEST(UpdatesHost, AnEventThatCannotBeSentIsOneLineAndTheChangeStays) {
  // Declared before the host because the host's log sink writes to it by reference.
  std::string log;
  UpdatesHost host("0.2.2", UpdateStatus{},
                   {[](const std::string&, nlohmann::ordered_json) { throw std::runtime_error("no page"); },
                    [&log](std::string_view bytes) { log += bytes; }});
  host.change([](UpdateState& state) {
    state.status.phase = UpdatePhase::checking;
    return true;
  });
  EXPECT_EQ(log, "[updates] could not emit updates://changed: no page\n");
  EXPECT_EQ(host.snapshot().phase, UpdatePhase::checking);
}

TEST(UpdateCommands, AnswerTheStatusAndCheckWakesTheLoop) {
  Recorder recorder;
  auto host = std::make_shared<UpdatesHost>("0.2.2", UpdateStatus{}, recorder.sinks());
  framework::StateRegistry state;
  framework::AppHandle app(state, nullptr);
  // Sends a command by name through the real dispatcher and hands back its reply. The reply must
  // arrive before dispatch_command returns; otherwise the fallback "no answer" makes the caller's
  // comparison fail.
  auto send = [&](const char* name) {
    framework::CommandCall call;
    call.name = name;
    call.args = json::object();
    std::optional<framework::Reply> got;
    framework::Responder reply([&](framework::Reply r) { got = std::move(r); });
    // True means the name belongs to a known command. That holds even before a host is registered,
    // when the answer is only the "not available yet" value.
    EXPECT_TRUE(lib::dispatch_command(app, call, reply, {}));
    return got.value_or(framework::Reply{false, "no answer"});
  };
  EXPECT_EQ(send("update_status").value, lib::not_available_yet("update_status")) << "before setup registers it";

  // The registry gets the shared pointer while the test keeps its own, so the wake signal can be
  // inspected after each command.
  state.manage(host);
  const auto status = send("update_status");
  EXPECT_TRUE(status.ok);
  EXPECT_EQ(framework::reply_response(status).body, kIdleManual);
  // A wait of zero seconds polls: it tells at once whether a wake is pending, and takes it if
  // there is one.
  EXPECT_FALSE(host->wake().wait_for(0s)) << "update_status does not wake the loop";

  // update_check runs no check itself. It leaves a wake for the loop and answers with the status
  // as it stands, so the caller learns the outcome from later events.
  const auto checked = send("update_check");
  EXPECT_EQ(framework::reply_response(checked).body, kIdleManual) << "the status before the check";
  EXPECT_TRUE(host->wake().wait_for(0s));
  // Neither command changes the status, so neither may send an event.
  EXPECT_TRUE(recorder.events.empty());
}

// ---------------------------------------------------------------------------------------------
// The wake signal and the loop's waits.

TEST(WakeSignal, HoldsAtMostOnePendingWake) {
  WakeSignal wake;
  EXPECT_FALSE(wake.wait_for(0s));
  // No thread is waiting yet, so the signal has to remember the wake. The second give finds one
  // pending and adds nothing.
  wake.give();
  wake.give();
  EXPECT_TRUE(wake.wait_for(0s));
  EXPECT_FALSE(wake.wait_for(0s)) << "two wakes count as one";

  // The thread may give before or after the wait below begins. Both orders must work, because a
  // wake given early stays pending.
  std::thread giver([&wake] { wake.give(); });
  const auto started = std::chrono::steady_clock::now();
  // The hour is only an upper bound. A lost wake would make this wait run its full time and return
  // false.
  EXPECT_TRUE(wake.wait_for(1h));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1h);
  // The thread uses wake by reference and must end before wake does. Destroying a std::thread that
  // is still joinable would also end the program.
  giver.join();
}

// A clock whose waits pass at once, noting each wait and whether a pending wake ended it. It ends
// the loop at the wait after `passes` passes.
struct LoopRun {
  std::vector<std::chrono::seconds> waits;
  // One entry for each entry in waits: true if a wake was pending when that wait began.
  std::vector<bool> woken;
  std::size_t passes;

  explicit LoopRun(std::size_t passes) : passes(passes) {}
  // The returned clock points back at this object, so the LoopRun must outlive the loop.
  // update_check_loop runs on the test's own thread, which is why no lock is needed.
  LoopClock clock() {
    return [this](WakeSignal& wake, std::chrono::seconds duration) {
      waits.push_back(duration);
      // Polling takes the pending wake just as a real wait would, so one wake cannot be counted
      // for two waits.
      woken.push_back(wake.wait_for(0s));
      // False ends the loop. With passes = 3 the first three waits return true and the fourth
      // returns false, so a run records one wait more than it has passes.
      return waits.size() <= passes;
    };
  }
};

// The loop waits before its first check, and the result of each check picks the next wait.
TEST(CheckLoop, WaitsFirstThenBySuccessOrFailure) {
  Recorder recorder;
  UpdatesHost host("0.2.2", UpdateStatus{}, recorder.sinks());
  // One result for each of the three passes. Raising the pass count needs more entries here, since
  // checks++ is used as the index without a bounds check.
  std::vector<bool> results{true, false, true};
  std::size_t checks = 0;
  LoopRun run(3);
  update_check_loop(host, {run.clock(), [&](UpdatesHost& h) {
                             // The loop sets busy around the check, and the state can be read from
                             // inside it. After the loop the flag must be down again.
                             EXPECT_TRUE(h.locked([](UpdateState& s) { return s.busy; })) << "busy while checking";
                             return results[checks++];
                           }});
  // 45 s come before the first check. After true the loop waits 21600 s (6 hours), after false
  // 1800 s (30 minutes), and after the last true 21600 s again; that fourth wait ends the run.
  EXPECT_EQ(run.waits, (std::vector<std::chrono::seconds>{45s, 21600s, 1800s, 21600s}));
  EXPECT_EQ(checks, 3u);
  EXPECT_FALSE(host.locked([](UpdateState& s) { return s.busy; }));
}

// A skipped pass is not a failure, so it must lead to the long wait and not to the 30-minute
// retry.
TEST(CheckLoop, SkipsWhileBusyOrInstallingAndCountsThatAsSuccess) {
  for (const bool installing : {true, false}) {
    Recorder recorder;
    UpdatesHost host("0.2.2", status_with(installing ? UpdatePhase::installing : UpdatePhase::idle), recorder.sinks());
    // The two conditions are tried apart: the first round has only the installing phase, the
    // second only the busy flag with an idle phase.
    if (!installing) host.locked([](UpdateState& s) { s.busy = true; });
    std::size_t checks = 0;
    LoopRun run(2);
    // Should the check run after all, it is counted and reports failure, so both the count and the
    // waits below would give it away.
    update_check_loop(host, {run.clock(), [&](UpdatesHost&) { return ++checks, false; }});
    EXPECT_EQ(checks, 0u) << installing;
    EXPECT_EQ(run.waits, (std::vector<std::chrono::seconds>{45s, 21600s, 21600s})) << installing;
  }
}

TEST(CheckLoop, TwoUpdateChecksDuringACheckBringExactlyOneMoreCheck) {
  Recorder recorder;
  UpdatesHost host("0.2.2", UpdateStatus{}, recorder.sinks());
  std::size_t checks = 0;
  LoopRun run(2);
  update_check_loop(host, {run.clock(), [&](UpdatesHost& h) {
                             // Both requests arrive while the first check is still running. The
                             // loop is not waiting then, so the wake has to stay pending until its
                             // next wait.
                             if (++checks == 1) {
                               (void)update_check(h);
                               (void)update_check(h);
                             }
                             return true;
                           }});
  // The wait after the first check ends at once; the one after the second waits its full time.
  EXPECT_EQ(run.woken, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(checks, 2u);
}

// ---------------------------------------------------------------------------------------------
// Versions, feed addresses, the manifest section.

TEST(Versions, CompareAsTheUpdateCheckDoes) {
  using std::strong_ordering;
  // A valid version is three numbers, then an optional pre-release and build part. An invalid one
  // sorts below every valid one, and two invalid ones are equal, so "1.0" is less than "0.0.1" yet
  // equal to "x". Leading zeros and the build part are ignored. The row with 30-digit numbers
  // would overflow a 64-bit integer, so the comparison cannot rest on one.
  const struct {
    const char* a;
    const char* b;
    // Pre-release parts are compared one by one: numbers by value (rc.2 before rc.10), a number
    // before a word (alpha.1 before alpha.beta), and a list that runs out first is less (rc before
    // rc.1). A version without any pre-release beats the same version with one.
    strong_ordering expected;
  } cases[] = {
      {"1.10.0", "1.9.9", strong_ordering::greater},
      {"01.2.3", "1.2.3", strong_ordering::equal},
      {"1.0.0", "1.0.0-rc.1", strong_ordering::greater},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", strong_ordering::less},
      {"1.0.0-rc.2", "1.0.0-rc.10", strong_ordering::less},
      {"1.0.0-rc", "1.0.0-rc.1", strong_ordering::less},
      {"1.0.0+5", "1.0.0+9", strong_ordering::equal},
      {"1.0", "0.0.1", strong_ordering::less},
      {"0.0.1", "1.0", strong_ordering::greater},
      {"1.0", "x", strong_ordering::equal},
      {"123456789012345678901234567890.0.0", "123456789012345678901234567889.0.0", strong_ordering::greater},
      {"0.0.0", "00.000.0", strong_ordering::equal},
      {"1.0.0-1", "1.0.0-a", strong_ordering::less},
      {"1.0.0-a.b", "1.0.0-a", strong_ordering::greater},
      {"1.0.0-rc_1", "0.0.1", strong_ordering::less},  // "_" makes it invalid
      {"1..0", "0.0.1", strong_ordering::less},
      {"1.0.0.0", "0.0.1", strong_ordering::less},
      {"0.3.0", "0.2.2", strong_ordering::greater},
  };
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  // Newer is strict. The version already running is not an update, and neither is a pre-release of
  // it, so no check can offer the same version again or step back.
  EXPECT_TRUE(version_newer("0.2.3", "0.2.2"));
  EXPECT_FALSE(version_newer("0.2.2", "0.2.2"));
  EXPECT_FALSE(version_newer("0.2.2-rc.1", "0.2.2"));
}

TEST(Feed, BasesMergeInOrderWithoutTrailingSlashesOrRepeats) {
  // Slashes are cut before repeats are looked for. The first list gives a and b; of the second, b
  // and a are already there, so only c is added. The first list's order decides which feed is
  // tried first.
  EXPECT_EQ(merge_feed_bases({"https://a.example/", "https://a.example//", "https://b.example"},
                             {"https://b.example/", "https://c.example", "https://a.example"}),
            (std::vector<std::string>{"https://a.example", "https://b.example", "https://c.example"}));
  EXPECT_EQ(merge_feed_bases({}, {"https://x.example/feed"}), std::vector<std::string>{"https://x.example/feed"});
  // Letter case is not folded, although host names ignore it: two spellings of one host stay two
  // bases.
  EXPECT_EQ(merge_feed_bases({"https://A.example"}, {"https://a.example"}).size(), 2u) << "byte for byte";

  // The plus sign has to be escaped because servers commonly read a bare + in a query as a space,
  // which would turn 0.2.2+7 into another version.
  EXPECT_EQ(update_feed_url("https://a.example/", "linux-x86_64", "0.2.2+7"),
            "https://a.example/update?target=linux-x86_64&current_version=0.2.2%2B7");
  // A path in the base is kept and all of its trailing slashes go. Every plus is escaped, not just
  // the first, while dots and hyphens stay as they are.
  EXPECT_EQ(update_feed_url("https://a.example/u//", "windows-x86_64", "1.0.0-rc.1+a+b"),
            "https://a.example/u/update?target=windows-x86_64&current_version=1.0.0-rc.1%2Ba%2Bb");
  EXPECT_TRUE(built_in_feed_bases().empty()) << "no feed unless the program is built with one";
}

TEST(Manifest, ReadsOnlyWhatHasTheRightShape) {
  const std::string hash(64, 'a');
  // 6 + 58 = 64 digits, so only the letter case differs from a plain hash. It is accepted and
  // turned to lower case, the form in which sha256_hex writes its results.
  const std::string upper_hash = "ABCDEF" + std::string(58, '0');
  const struct {
    const char* label;
    // Kept as text and parsed in the loop, because the parser is what tells 1000 from 1000.0 and
    // 1e3: the first becomes an integer, the others floating-point numbers.
    std::string section;  // the JSON text under "tallyquill"
    // None means the field was missing or had the wrong shape; the two are not told apart. Zero is
    // a valid size and must not be confused with none.
    std::optional<std::uint64_t> size;
    // A hash of any length but 64, or with a character outside 0-9 and a-f in either case, is
    // dropped whole rather than cut or padded.
    std::optional<std::string> sha256;
  } cases[] = {
      {"integer size", R"({"size":1000})", 1000, std::nullopt},
      {"size with a fraction part", R"({"size":1000.0})", std::nullopt, std::nullopt},
      {"size with an exponent", R"({"size":1e3})", std::nullopt, std::nullopt},
      {"size as text", R"({"size":"1000"})", std::nullopt, std::nullopt},
      {"negative size", R"({"size":-1})", std::nullopt, std::nullopt},
      {"zero size", R"({"size":0})", 0, std::nullopt},
      {"hash", R"({"sha256":")" + hash + R"("})", std::nullopt, hash},
      {"upper-case hash", R"({"sha256":")" + upper_hash + R"("})", std::nullopt, "abcdef" + std::string(58, '0')},
      {"63 digits", R"({"sha256":")" + std::string(63, 'a') + R"("})", std::nullopt, std::nullopt},
      {"65 digits", R"({"sha256":")" + std::string(65, 'a') + R"("})", std::nullopt, std::nullopt},
      {"not hexadecimal", R"({"sha256":")" + std::string(63, 'a') + R"(g"})", std::nullopt, std::nullopt},
      {"hash as a number", R"({"sha256":12})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto section = read_manifest_section(json::parse(R"({"tallyquill":)" + c.section + "}"));
    EXPECT_EQ(section.size, c.size) << c.label;
    EXPECT_EQ(section.sha256, c.sha256) << c.label;
  }

  // Built by a lambda called on the spot so that the result can be const. Each letter takes two
  // bytes in UTF-8, so 5000 letters are 10000 bytes.
  const std::string long_arabic = [] {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "ب";
    return text;
  }();
  // The English note is wrapped in a no-break space, a newline and an ideographic space, which a
  // trim that knows only ASCII would leave partly in place.
  const auto notes = read_manifest_section(
      json{{"tallyquill",
            {{"notes_en", "\u00a0\n Faster printing.\u3000 "}, {"notes_ar", long_arabic}, {"required", true}}}});
  EXPECT_EQ(notes.notes_en, "Faster printing.") << "trimmed of Unicode white space";
  // An ASSERT, because the next line reads through the optional and must not run when it is empty.
  ASSERT_TRUE(notes.notes_ar);
  // 4000 letters of two bytes make 8000 bytes. A cut by bytes would keep half the letters, and at
  // an odd limit would split one.
  EXPECT_EQ(notes.notes_ar->size(), 4000u * 2) << "cut at 4000 characters, not bytes";
  EXPECT_TRUE(notes.required);

  const auto blank = read_manifest_section(
      json{{"tallyquill", {{"notes_en", std::string(5000, 'x')}, {"notes_ar", "   \t "}, {"required", "true"}}}});
  EXPECT_EQ(blank.notes_en, std::string(4000, 'x'));
  EXPECT_EQ(blank.notes_ar, std::nullopt) << "only spaces is none";
  EXPECT_FALSE(blank.required) << "only JSON true";

  // Four descriptions without a usable section: the key is missing, its value is not an object,
  // the document is an array, the document is null. Each must give an empty section and not throw.
  for (const json& description : {json{{"version", "1.0.0"}}, json{{"tallyquill", "x"}}, json::array(), json()}) {
    const auto empty = read_manifest_section(description);
    EXPECT_FALSE(empty.sha256 || empty.size || empty.notes_en || empty.notes_ar || empty.required) << description;
  }
}

// refuse_download answers with the reason for refusing, so an empty result means the bytes are
// accepted.
TEST(Manifest, RefusesDownloadsByHashAndSize) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string bytes = "installer";
  UpdateManifestSection good;
  good.sha256 = sha256_hex(bytes);
  good.size = bytes.size();
  // Each call changes a fresh copy of the good section in one place, so a refusal can only come
  // from that one change.
  auto with = [&](auto change) {
    auto section = good;
    change(section);
    return refuse_download(section, bytes);
  };
  EXPECT_EQ(refuse_download(good, bytes), std::nullopt);
  EXPECT_EQ(with([](auto& s) { s.size.reset(); }), std::nullopt) << "the size is optional";
  // A hash is required even when the size matches. Without one there is nothing to compare the
  // contents with.
  EXPECT_EQ(with([](auto& s) { s.sha256.reset(); }), DownloadRefusal::NoHash);
  // The text "installer" has 9 bytes, so 10 is off by one. The hash still matches here, which
  // shows that the size is checked in its own right.
  EXPECT_EQ(with([](auto& s) { s.size = 10; }), DownloadRefusal::WrongSize);
  EXPECT_EQ(with([](auto& s) { s.sha256 = std::string(64, '0'); }), DownloadRefusal::WrongHash);
  // This name is what the log lines for refused downloads end with, so renaming it changes their
  // text.
  EXPECT_EQ(refusal_name(DownloadRefusal::WrongSize), "WrongSize");
}

// ---------------------------------------------------------------------------------------------
// check_for_update over a fake updater component.

// What the fake installer download does: its bytes in pieces, then the error, if any.
struct FakeDownload {
  std::string bytes = "installer bytes";
  std::size_t piece = 0;  // 0: one piece
  // The total given to the observer with every piece. Without a value the download has no known
  // length, as when a server does not send one.
  std::optional<std::uint64_t> announced;
  std::optional<UpdaterError> error;  // returned after the pieces
  std::function<void()> during;       // runs after the first piece
};

// A download that succeeds. With only the bytes given, they come in one piece with no announced
// length.
FakeDownload pieces(std::string bytes, std::size_t piece = 0, std::optional<std::uint64_t> announced = std::nullopt) {
  FakeDownload plan;
  plan.bytes = std::move(bytes);
  plan.piece = piece;
  plan.announced = announced;
  return plan;
}

// The bytes are delivered first and the error comes at the end, like a transfer that breaks off.
// Empty bytes give an error before any piece.
FakeDownload failing(std::string bytes, UpdaterError::Kind kind, std::string text) {
  FakeDownload plan = pieces(std::move(bytes));
  plan.error = UpdaterError{kind, std::move(text)};
  return plan;
}

// Scripts the updater component and records how it was used. The checkers made by factory() refer
// back to this object, so it has to outlive them and stay where it is.
struct FakeFeeds {
  std::set<std::string> refused;  // bases whose checker cannot be built
  // An answer is a release, an empty optional for "nothing newer", or an error. A base with no
  // entry counts as unreachable.
  std::map<std::string, std::expected<std::optional<Release>, UpdaterError>> answers;  // by base
  FakeDownload download;
  std::vector<std::string> asked;  // feed addresses, in order
  // The settings of every checker asked for, including those refused afterwards.
  std::vector<CheckerSettings> built;
  // Counts calls to download, including ones that fail or are stopped, so zero proves that no
  // download was even tried.
  int downloads = 0;

  class Checker final : public UpdateChecker {
   public:
    Checker(FakeFeeds& feeds, std::string base) : feeds_(feeds), base_(std::move(base)) {}
    std::expected<std::optional<Release>, UpdaterError> check() override {
      // The last settings belong to this checker as long as each base's checker is asked before
      // the next is built, which is the order the feed walk follows.
      feeds_.asked.push_back(feeds_.built.back().feed_url);
      auto it = feeds_.answers.find(base_);
      // The transport kind matters: it lets the walk go on to the next base, while another kind of
      // error from a feed ends it.
      if (it == feeds_.answers.end()) return std::unexpected(UpdaterError{UpdaterError::Kind::transport, "refused"});
      return it->second;
    }
    // Reports each piece to the observer before keeping it, as a real transfer would, so the
    // limits and the progress of the check under test run unchanged. The deadline is not used; a
    // test that needs one passed returns that error instead.
    std::expected<std::string, UpdaterError> download(const Release&, const ChunkObserver& observer,
                                                      std::chrono::steady_clock::time_point) override {
      ++feeds_.downloads;
      const auto& plan = feeds_.download;
      // Zero means all bytes at once. The lower bound of 1 keeps the step from being zero when
      // there are no bytes.
      const std::size_t piece = plan.piece == 0 ? std::max<std::size_t>(plan.bytes.size(), 1) : plan.piece;
      std::string received;
      for (std::size_t at = 0; at < plan.bytes.size(); at += piece) {
        // substr shortens the last piece by itself: 15 bytes in pieces of 4 come as 4, 4, 4 and 3.
        const auto part = plan.bytes.substr(at, piece);
        // The observer's false stops the transfer at this piece. The caller has to remember why it
        // said so, because the error only says that it was stopped.
        if (!observer(part.size(), plan.announced))
          return std::unexpected(UpdaterError{UpdaterError::Kind::stopped, "stopped"});
        received += part;
        // Runs between the first piece and the second, which lets a test change the host in the
        // middle of a download.
        if (at == 0 && plan.during) plan.during();
      }
      if (plan.error) return std::unexpected(*plan.error);
      return received;
    }

   private:
    FakeFeeds& feeds_;
    std::string base_;
  };

  CheckerFactory factory() {
    return [this](const CheckerSettings& settings) -> std::expected<std::unique_ptr<UpdateChecker>, std::string> {
      built.push_back(settings);
      // Takes the base back out of the feed address: everything before "/update?". It has no
      // trailing slash, so the keys of answers and refused must be written without one.
      const std::string base = settings.feed_url.substr(0, settings.feed_url.find("/update?"));
      // Comes after the settings are recorded and before a checker exists, so a refused base shows
      // up in built but not in asked.
      if (refused.contains(base)) return std::unexpected(std::string("not https"));
      return std::make_unique<Checker>(*this, base);
    };
  }
};

Release release(const std::string& version, const json& section) {
  json description{{"version", version}, {"platforms", json::object()}};
  // A null section leaves the key out altogether, which stands for a feed that sends a plain
  // release description.
  if (!section.is_null()) description["tallyquill"] = section;
  return {version, "https://dl.example/" + version, "sig", description};
}

// Hash and size are taken from the given bytes, so a download of the same bytes passes and one of
// other bytes is refused. Callers that never download may pass anything.
json section_for(const std::string& bytes, bool with_size = true) {
  json section{
      {"sha256", sha256_hex(bytes)}, {"notes_en", "English notes"}, {"notes_ar", "ملاحظات"}, {"required", true}};
  if (with_size) section["size"] = bytes.size();
  return section;
}

// The order of the members matters: host keeps sinks that point to recorder, and options holds a
// factory that points to feeds. They are built after what they point to and destroyed before it,
// and the harness must not be copied or moved.
struct CheckHarness {
  Recorder recorder;
  FakeFeeds feeds;
  UpdatesHost host;
  CheckOptions options;

  // Runs as version 0.2.2, idle and manual unless told otherwise, with two bases of which
  // one.example is tried first. No answers are set, so both count as unreachable until a test adds
  // some.
  explicit CheckHarness(UpdateStatus initial = {}) : host("0.2.2", std::move(initial), recorder.sinks()) {
    options.preferred_bases = {"https://one.example"};
    options.built_in_bases = {"https://two.example/"};
    options.target = "linux-x86_64";
    options.pubkey = "key";
    options.make_checker = feeds.factory();
  }
  bool check() { return check_for_update(host, options); }
  // Copies the version out while the state is locked, so that no reference to the held release
  // leaves the lock.
  [[nodiscard]] std::optional<std::string> held_version() {
    return host.locked(
        [](UpdateState& s) { return s.held ? std::optional<std::string>(s.held->release.version) : std::nullopt; });
  }
  // Puts an earlier download in place directly. Its bytes differ from those of any new download,
  // and its description has no section.
  void hold(const std::string& version) {
    host.locked([&](UpdateState& s) { s.held = HeldUpdate{release(version, json()), "old bytes"}; });
  }
};

TEST(CheckForUpdate, ManualModeAnnouncesTheRelease) {
  UpdateStatus updated;
  updated.updated_from = "0.2.1";
  CheckHarness h(updated);
  // The hash is that of "x", but no bytes are ever compared with it: manual mode stops at
  // announcing.
  h.feeds.answers["https://one.example"] = release("0.3.0", section_for("x"));
  EXPECT_TRUE(h.check());
  EXPECT_EQ(h.recorder.phases(), (std::vector<std::string>{"checking", "available"}));
  const auto status = h.host.snapshot();
  EXPECT_EQ(status.version, "0.3.0");
  EXPECT_EQ(status.notes_en, "English notes");
  EXPECT_EQ(status.notes_ar, "ملاحظات");
  EXPECT_TRUE(status.required);
  EXPECT_EQ(status.updated_from, "0.2.1") << "kept through every change";
  EXPECT_EQ(h.feeds.downloads, 0);
  // Once the first base has answered, two.example is not asked.
  EXPECT_EQ(h.feeds.asked,
            std::vector<std::string>{"https://one.example/update?target=linux-x86_64&current_version=0.2.2"});
  ASSERT_EQ(h.feeds.built.size(), 1u);
  EXPECT_EQ(h.feeds.built[0].pubkey, "key");
  EXPECT_EQ(h.feeds.built[0].request_timeout, 30s);
  // The component gets the host's own version order rather than using one of its own, so both
  // agree on what counts as newer.
  EXPECT_TRUE(h.feeds.built[0].is_newer("0.2.3", "0.2.2"));
  EXPECT_EQ(h.recorder.log, "");
}

TEST(CheckForUpdate, AutoModeDownloadsPublishingEachWholePercentOnce) {
  const std::string bytes(1000, 'b');
  CheckHarness h(status_with(UpdatePhase::idle, InstallMode::automatic));
  h.feeds.answers["https://one.example"] = release("0.3.0", section_for(bytes));
  // No length is announced, so the total for the progress comes from the size in the release's
  // section.
  h.feeds.download = pieces(bytes, 1);
  EXPECT_TRUE(h.check());
  const auto& events = h.recorder.events;
  // checking, downloading without progress, one event for each percent from 0 to 100, and ready: 2
  // + 101 + 1 = 104 events for 1000 pieces.
  ASSERT_EQ(events.size(), 2u + 101u + 1u);
  EXPECT_EQ(events[0]["phase"], "checking");
  EXPECT_EQ(events[1]["phase"], "downloading");
  EXPECT_TRUE(events[1]["progress"].is_null());
  for (int percent = 0; percent <= 100; ++percent) {
    const auto& e = events[2 + percent];
    EXPECT_EQ(e["phase"], "downloading");
    // The first byte is 0.1 percent and counts as 0; the tenth gives 1. The small addition is
    // needed because 0.29 * 100 comes out just under 29 in floating point and floor would make it
    // 28.
    EXPECT_EQ(std::floor(e["progress"].get<double>() * 100 + 1e-9), percent);
  }
  EXPECT_EQ(events.back()["phase"], "ready");
  EXPECT_EQ(events.back()["progress"], 1.0);
  EXPECT_EQ(h.held_version(), "0.3.0");
  EXPECT_EQ(h.host.locked([](UpdateState& s) { return s.held->installer; }), bytes);
}

// With no total there is nothing to divide by, so progress stays out of the events. The hash is
// still present and the download still ends as ready.
TEST(CheckForUpdate, WithoutLengthOrSizeNoProgressIsPublished) {
  CheckHarness h(status_with(UpdatePhase::idle, InstallMode::automatic));
  h.feeds.answers["https://one.example"] = release("0.3.0", section_for("abcdef", false));
  h.feeds.download = pieces("abcdef", 1);
  EXPECT_TRUE(h.check());
  EXPECT_EQ(h.recorder.phases(), (std::vector<std::string>{"checking", "downloading", "ready"}));
}

TEST(CheckForUpdate, AReleaseAlreadyHeldIsReadyAtOnce) {
  // Starting from error shows that an earlier failure does not force a second download of a
  // release that is already held.
  CheckHarness h(status_with(UpdatePhase::error, InstallMode::automatic));
  h.hold("0.3.0");
  h.feeds.answers["https://one.example"] = release("0.3.0", section_for("x"));
  EXPECT_TRUE(h.check());
  EXPECT_EQ(h.recorder.phases(), (std::vector<std::string>{"checking", "ready"}));
  // Progress belongs to a download made in this check. None ran, so ready comes without one,
  // unlike the 1.0 after a real download.
  EXPECT_TRUE(h.recorder.events.back()["progress"].is_null());
  EXPECT_EQ(h.feeds.downloads, 0);
}

TEST(CheckForUpdate, NothingNewerGoesIdleAndDropsTheHeldRelease) {
  UpdateStatus ready = status_with(UpdatePhase::ready, InstallMode::automatic);
  ready.version = "0.3.0";
  ready.progress = 1.0;
  ready.notes_en = "notes";
  ready.updated_from = "0.2.1";
  CheckHarness h(ready);
  h.hold("0.3.0");
  // An empty optional is a successful answer, so the check returns true and the loop takes its
  // long wait.
  h.feeds.answers["https://one.example"] = std::optional<Release>{};
  EXPECT_TRUE(h.check());
  EXPECT_EQ(h.recorder.phases(), std::vector<std::string>{"idle"}) << "a check from ready shows no checking";
  UpdateStatus expected = status_with(UpdatePhase::idle, InstallMode::automatic);
  expected.updated_from = "0.2.1";
  // Compares the whole record: version, progress and notes must be cleared, while the install mode
  // and updated_from stay.
  EXPECT_EQ(h.host.snapshot(), expected);
  EXPECT_EQ(h.held_version(), std::nullopt);
}

TEST(CheckForUpdate, WalksTheBasesUntilOneAnswers) {
  CheckHarness h;
  // One base of each kind in turn: its checker cannot be built, it cannot be reached, it answers.
  // The first two each write a line and do not make the check fail.
  h.options.preferred_bases = {"http://plain.example", "https://down.example", "https://one.example"};
  h.feeds.refused = {"http://plain.example"};
  h.feeds.answers["https://one.example"] = std::optional<Release>{};
  EXPECT_TRUE(h.check());
  EXPECT_EQ(h.recorder.log,
            "[updates] the updater could not be set up for http://plain.example: not https\n"
            "[updates] https://down.example could not be reached: refused\n");
  EXPECT_EQ(h.feeds.asked.size(), 2u) << "two.example is never asked";
}

// Each failure of the check: the line it writes, the status it leaves, its result.
TEST(CheckForUpdate, FailuresWriteTheirLineAndLeaveTheirStatus) {
  const std::string bytes = "installer bytes";
  // Fits the 15 bytes exactly. Each variant below changes one field of it, so every row fails for
  // a single reason.
  const auto good = section_for(bytes);
  json no_hash = good;
  no_hash.erase("sha256");
  json wrong_hash = good;
  wrong_hash["sha256"] = std::string(64, '0');
  json small_size = good;
  // Unsigned on purpose, like the size() value it replaces, so the JSON number keeps its type.
  small_size["size"] = 4u;
  json big_size = good;
  big_size["size"] = 100u;

  struct Row {
    const char* label;
    UpdatePhase start;
    std::function<void(CheckHarness&)> arrange;
    std::string line;
    UpdatePhase phase;
    // The error step expected afterwards. None is for a check that ended before any release was
    // found: the phase the check started from comes back and no error is shown.
    std::optional<UpdateErrorStep> step;
  };
  const auto answer = [](json section, FakeDownload download) {
    // Captures by value because the returned function runs later, in the loop, when the parameters
    // of answer are gone.
    return [section, download](CheckHarness& h) {
      h.feeds.answers["https://one.example"] = release("0.3.0", section);
      h.feeds.download = download;
    };
  };
  // The observer's limits stop a transfer midway: with size 4 the fifth byte is too many, with 5
  // announced the sixth is. The first is logged as a refusal and counts as verify, the second as a
  // failed download. A missing size is the only bound that does not apply; the cap holds for every
  // download and is 536870912 bytes (512 MiB) by default.
  const Row rows[] = {
      {"no base at all", UpdatePhase::error,
       [](CheckHarness& h) {
         h.options.preferred_bases.clear();
         h.options.built_in_bases.clear();
       },
       "", UpdatePhase::error, std::nullopt},
      {"no base answered", UpdatePhase::idle, [](CheckHarness&) {},
       "[updates] https://one.example could not be reached: refused\n"
       "[updates] https://two.example could not be reached: refused\n",
       UpdatePhase::idle, std::nullopt},
      {"feed answered with an error", UpdatePhase::idle,
       [](CheckHarness& h) {
         h.feeds.answers["https://one.example"] =
             std::unexpected(UpdaterError{UpdaterError::Kind::other, "status 500"});
         // The second base would answer well, yet must not be asked: a feed that replied with an
         // error ends the walk and makes the check fail.
         h.feeds.answers["https://two.example"] = std::optional<Release>{};
       },
       "[updates] the update feed at https://one.example answered with an error: status 500\n", UpdatePhase::idle,
       std::nullopt},
      {"download took too long", UpdatePhase::idle, answer(good, failing(bytes, UpdaterError::Kind::deadline, "late")),
       "[updates] the download of 0.3.0 took too long\n", UpdatePhase::error, UpdateErrorStep::download},
      {"download failed", UpdatePhase::idle, answer(good, failing(bytes, UpdaterError::Kind::transport, "cut short")),
       "[updates] the download of 0.3.0 failed: cut short\n", UpdatePhase::error, UpdateErrorStep::download},
      {"download answered 404", UpdatePhase::idle, answer(good, failing("", UpdaterError::Kind::other, "status 404")),
       "[updates] the download of 0.3.0 failed: status 404\n", UpdatePhase::error, UpdateErrorStep::download},
      {"signature refused", UpdatePhase::idle,
       answer(good, failing(bytes, UpdaterError::Kind::signature, "the signature names no version")),
       "[updates] the download of 0.3.0 failed: the signature names no version\n", UpdatePhase::error,
       UpdateErrorStep::verify},
      {"no hash, even with a good signature", UpdatePhase::idle, answer(no_hash, pieces(bytes)),
       "[updates] the download of 0.3.0 was refused: NoHash\n", UpdatePhase::error, UpdateErrorStep::verify},
      {"wrong hash", UpdatePhase::idle, answer(wrong_hash, pieces(bytes)),
       "[updates] the download of 0.3.0 was refused: WrongHash\n", UpdatePhase::error, UpdateErrorStep::verify},
      {"fewer bytes than the size", UpdatePhase::idle, answer(big_size, pieces(bytes)),
       "[updates] the download of 0.3.0 was refused: WrongSize\n", UpdatePhase::error, UpdateErrorStep::verify},
      {"more bytes than the size: stopped there", UpdatePhase::idle, answer(small_size, pieces(bytes, 1)),
       "[updates] the download of 0.3.0 was refused: WrongSize\n", UpdatePhase::error, UpdateErrorStep::verify},
      {"more bytes than announced: stopped there", UpdatePhase::idle, answer(good, pieces(bytes, 1, 5)),
       "[updates] the download of 0.3.0 failed: more than the announced 5 bytes arrived\n", UpdatePhase::error,
       UpdateErrorStep::download},
      {"past the hard cap", UpdatePhase::idle,
       [&](CheckHarness& h) {
         // Applies the setup at once and then lowers the cap. In pieces of 4 the running total is
         // 4, 8, then 12, which is past 8.
         answer(good, pieces(bytes, 4))(h);
         h.options.max_download_bytes = 8;
       },
       "[updates] the download of 0.3.0 failed: the installer is larger than 8 bytes\n", UpdatePhase::error,
       UpdateErrorStep::download},
      {"announced past the hard cap: stopped at once", UpdatePhase::idle,
       [&](CheckHarness& h) { answer(good, pieces(bytes, 1, 1ull << 40))(h); },
       "[updates] the download of 0.3.0 failed: the installer is larger than 536870912 bytes\n", UpdatePhase::error,
       UpdateErrorStep::download},
  };
  for (const auto& row : rows) {
    // A fresh harness for each row, so no log line, event or held release carries over from the
    // row before.
    CheckHarness h(status_with(row.start, InstallMode::automatic));
    row.arrange(h);
    // False is what sends the loop to its shorter wait, so every failure is tried again sooner.
    EXPECT_FALSE(h.check()) << row.label;
    EXPECT_EQ(h.recorder.log, row.line) << row.label;
    const auto status = h.host.snapshot();
    EXPECT_EQ(status.phase, row.phase) << row.label;
    // The step separates bytes that did not arrive (download) from bytes that arrived but were not
    // accepted (verify).
    EXPECT_EQ(status.error, row.step) << row.label;
    EXPECT_EQ(status.progress, std::nullopt) << row.label;
    // Only the rows that got as far as a download have a release to describe.
    if (row.step) {
      EXPECT_EQ(status.version, "0.3.0") << row.label << ": the page can still name the version";
      EXPECT_EQ(status.notes_en, "English notes") << row.label;
    }
    EXPECT_EQ(h.held_version(), std::nullopt) << row.label << ": nothing held after a failure";
    EXPECT_FALSE(h.recorder.events.empty()) << row.label << ": the page hears the outcome";
  }
}

TEST(CheckForUpdate, AFailedDownloadLeavesAnEarlierHeldReleaseInPlace) {
  CheckHarness h(status_with(UpdatePhase::ready, InstallMode::automatic));
  h.hold("0.3.0");
  h.feeds.answers["https://one.example"] = release("0.4.0", section_for("x"));
  // One byte, like the "x" the section describes, so the size fits and the hash alone refuses it.
  h.feeds.download = pieces("y");
  EXPECT_FALSE(h.check());
  // The new release replaces the held one only after it has passed every test, so an installer
  // that was ready stays usable.
  EXPECT_EQ(h.held_version(), "0.3.0");
  EXPECT_EQ(h.host.snapshot().phase, UpdatePhase::error);
}

TEST(CheckForUpdate, AnInstallThatBeginsMidCheckKeepsItsStatusAndRelease) {
  const std::string bytes(10, 'z');
  CheckHarness h(status_with(UpdatePhase::ready, InstallMode::automatic));
  h.hold("0.3.0");
  h.feeds.answers["https://one.example"] = release("0.4.0", section_for(bytes));
  h.feeds.download = pieces(bytes, 1);
  // The install begins on the same thread, after the first of ten pieces. The check then goes on
  // with a good download and has to notice the new phase before it publishes or stores anything.
  h.feeds.download.during = [&h] {
    h.host.change([](UpdateState& s) {
      s.status.phase = UpdatePhase::installing;
      return true;
    });
  };
  h.check();
  // The last event is the one sent by the install itself; neither further progress nor ready may
  // follow it.
  EXPECT_EQ(h.recorder.phases().back(), "installing") << "nothing after the install began";
  EXPECT_EQ(h.host.snapshot().phase, UpdatePhase::installing);
  EXPECT_EQ(h.held_version(), "0.3.0");

  // Nor does a check that finds nothing newer, or fails.
  h.feeds.answers["https://one.example"] = std::optional<Release>{};
  // Finding nothing newer would normally set idle and drop the held release. During an install
  // both must stay, since that release is the one being installed.
  h.check();
  // Without answers both bases are unreachable, which covers the failing check.
  h.feeds.answers.clear();
  h.check();
  EXPECT_EQ(h.host.snapshot().phase, UpdatePhase::installing);
  EXPECT_EQ(h.held_version(), "0.3.0");
}

TEST(CheckForUpdate, AComponentThatThrowsIsAnErrorNotACrash) {
  // Both methods throw, but only check is reached, because a download needs a release from it
  // first.
  struct Throwing final : UpdateChecker {
    std::expected<std::optional<Release>, UpdaterError> check() override { throw std::runtime_error("boom"); }
    std::expected<std::string, UpdaterError> download(const Release&, const ChunkObserver&,
                                                      std::chrono::steady_clock::time_point) override {
      throw std::runtime_error("boom");
    }
  };
  CheckHarness h;
  h.options.make_checker = [](const CheckerSettings&) -> std::expected<std::unique_ptr<UpdateChecker>, std::string> {
    return std::make_unique<Throwing>();
  };
  EXPECT_FALSE(h.check());
  // The exception is handled like an error answered by the feed: its text ends the line and the
  // walk stops, so two.example has no line of its own.
  EXPECT_EQ(h.recorder.log, "[updates] the update feed at https://one.example answered with an error: boom\n");
  // The phase is idle again and not stuck at checking, although the check was left by an
  // exception.
  EXPECT_EQ(h.host.snapshot().phase, UpdatePhase::idle);
}

}  // namespace
}  // namespace tq::updates
