/*
 * Pins down which SQL requests a page may send and what a refused one gets back. A single table of
 * requests with expected verdicts is run twice: through the bare decision function, then through a
 * guard wrapped around a recording plugin, which shows whether a request got past. Further tests
 * probe the caps on statement lists at their edges, the limit the guard announces to the channel,
 * and the word scanner that finds forbidden SQL. The guard owns the plugin it wraps, so the tests
 * keep a raw pointer to read the record, valid as long as the guard lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sql/forbidden_words.hpp"
#include "sql/sql_guard.hpp"
#include "support/plugin_call.hpp"

namespace {

using nlohmann::json;
using tq::sql::sql_has_forbidden_word;
using tq::sql::sql_invoke_admitted;

// One request with the verdict expected for it. Two tests share these rows, so a new row checks
// both the decision and the wrapper that acts on it.
struct GuardCase {
  const char* label;
  const char* command;
  // Null here means a call without JSON arguments. That differs from json::object(), which is a
  // call whose arguments are present but empty, so the rows must spell out which one they mean.
  json args;
  bool admitted;
};

// Held as a JSON value so that it can be a member of the arguments and also, in one row, the whole
// of the arguments.
const json kDb = "sqlite:tallyquill.db";

// The nested braces follow the JSON library's rule: a list made up of pairs that start with a
// string becomes an object, and other lists become arrays. So {{"db", kDb}} is an object, while
// {"values", {1, 2}} gives the member "values" the array [1, 2]. The db name must match to the
// byte: one trailing space or a change of case turns an admitted load into a refused one. For
// close, a missing or null db is admitted, but a number is not.
std::vector<GuardCase> guard_cases() {
  return {
      {"load of the database", "load", {{"db", kDb}}, true},
      {"load of another database file", "load", {{"db", "sqlite:other.db"}}, false},
      {"load of the name in capitals", "load", {{"db", "SQLITE:TALLYQUILL.DB"}}, false},
      {"load with a longer name", "load", {{"db", "sqlite:tallyquill.db "}}, false},
      {"load with a shorter name", "load", {{"db", "sqlite:tallyquill.d"}}, false},
      {"load with no db", "load", json::object(), false},
      {"load with db null", "load", {{"db", nullptr}}, false},
      {"close with no db", "close", json::object(), true},
      {"close with db null", "close", {{"db", nullptr}}, true},
      {"close of the database", "close", {{"db", kDb}}, true},
      {"close with a number as db", "close", {{"db", 1}}, false},
      {"close of another database", "close", {{"db", "sqlite:other.db"}}, false},
      {"execute VACUUM alone", "execute", {{"db", kDb}, {"query", "VACUUM"}}, false},
      {"execute vacuum; in lower case", "execute", {{"db", kDb}, {"query", "vacuum;"}}, false},
      {"execute PRAGMA then a mixed-case ATTACH", "execute",
       {{"db", kDb}, {"query", "PRAGMA foreign_keys=ON; AtTaCh DATABASE 'x.db' AS x"}}, false},
      {"execute a SELECT calling load_extension", "execute",
       {{"db", kDb}, {"query", "SELECT load_extension('/tmp/evil.so')"}}, false},
      {"execute with attach only in a string literal", "execute",
       {{"db", kDb}, {"query", "SELECT 'attach' AS word"}}, false},
      {"execute DETACH", "execute", {{"db", kDb}, {"query", "DETACH DATABASE x"}}, false},
      {"execute PRAGMA temp_store_directory", "execute",
       {{"db", kDb}, {"query", "PRAGMA temp_store_directory = '/tmp/elsewhere'"}}, false},
      {"select PRAGMA data_store_directory", "select", {{"db", kDb}, {"query", "PRAGMA data_store_directory"}}, false},
      {"execute a SELECT of a column named attached", "execute",
       {{"db", kDb}, {"query", "SELECT attached FROM t"}}, true},
      {"execute an UPDATE of a column named vacuums", "execute",
       {{"db", kDb}, {"query", "UPDATE t SET vacuums = ? WHERE id = ?"}, {"values", {1, 2}}}, true},
      {"values are not examined", "execute",
       {{"db", kDb}, {"query", "INSERT INTO t VALUES (?)"}, {"values", {"ATTACH"}}}, true},
      {"execute on another database", "execute", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}, false},
      {"execute with no db", "execute", {{"query", "SELECT 1"}}, false},
      {"select of the database", "select", {{"db", kDb}, {"query", "SELECT 1"}}, true},
      {"select whose query is a number", "select", {{"db", kDb}, {"query", 1}}, false},
      {"select with no query", "select", {{"db", kDb}}, false},
      {"arguments as a JSON list", "select", json::array({kDb, "SELECT 1"}), false},
      {"arguments as a JSON string", "load", kDb, false},
      {"a raw byte body (no JSON arguments)", "load", nullptr, false},
      {"execute with a capital E", "Execute", {{"db", kDb}, {"query", "SELECT 1"}}, false},
      {"a sixth command name", "batch", {{"db", kDb}, {"query", "SELECT 1"}}, false},
      {"execute_many of clean statements", "execute_many",
       {{"db", kDb}, {"statements", {{{"query", "BEGIN"}}, {{"query", "INSERT INTO t VALUES (?)"}, {"values", {"ATTACH"}}}}}},
       true},
      {"execute_many with ATTACH in its last statement", "execute_many",
       {{"db", kDb}, {"statements", {{{"query", "SELECT 1"}}, {{"query", "ATTACH DATABASE 'x.db' AS x"}}}}}, false},
      {"execute_many with a statement that has no query", "execute_many",
       {{"db", kDb}, {"statements", {{{"query", "SELECT 1"}}, {{"values", json::array()}}}}}, false},
      {"execute_many with a statement as bare text", "execute_many",
       {{"db", kDb}, {"statements", {"SELECT 1"}}}, false},
      {"execute_many of no statements", "execute_many", {{"db", kDb}, {"statements", json::array()}}, false},
      {"execute_many with a query instead of statements", "execute_many", {{"db", kDb}, {"query", "SELECT 1"}}, false},
      {"execute_many on another database", "execute_many",
       {{"db", "sqlite:other.db"}, {"statements", {{{"query", "SELECT 1"}}}}}, false},
      // The pragmas the program's own statements depend on may be read, never set.
      {"reading the journal mode", "select", {{"db", kDb}, {"query", "PRAGMA journal_mode"}}, true},
      {"reading it with a schema", "select", {{"db", kDb}, {"query", "PRAGMA main.journal_mode;"}}, true},
      {"reading it as a table", "select", {{"db", kDb}, {"query", "SELECT * FROM pragma_journal_mode"}}, true},
      {"journal_mode=DELETE", "execute", {{"db", kDb}, {"query", "PRAGMA journal_mode=DELETE"}}, false},
      {"journal mode set as a select", "select", {{"db", kDb}, {"query", "PRAGMA journal_mode = 'delete'"}}, false},
      {"journal mode with a schema, in mixed case", "execute",
       {{"db", kDb}, {"query", "pragma MAIN.Journal_Mode = truncate"}}, false},
      {"journal mode in brackets", "execute", {{"db", kDb}, {"query", "PRAGMA temp.journal_mode(memory)"}}, false},
      {"journal mode behind comments", "execute",
       {{"db", kDb}, {"query", "PRAGMA/**/journal_mode -- set\n/*x*/=/**/persist"}}, false},
      {"journal mode quoted", "execute", {{"db", kDb}, {"query", "PRAGMA \"journal_mode\"='delete'"}}, false},
      {"journal mode bound", "execute", {{"db", kDb}, {"query", "PRAGMA journal_mode = ?"}, {"values", {"delete"}}}, false},
      {"even the mode it has", "execute", {{"db", kDb}, {"query", "PRAGMA journal_mode=WAL"}}, false},
      {"an exclusive lock", "execute", {{"db", kDb}, {"query", "PRAGMA locking_mode = EXCLUSIVE"}}, false},
      {"a read-only connection", "execute", {{"db", kDb}, {"query", "PRAGMA query_only(1)"}}, false},
      {"a page count cap", "execute", {{"db", kDb}, {"query", "PRAGMA max_page_count=1"}}, false},
      {"a heap cap", "execute", {{"db", kDb}, {"query", "PRAGMA hard_heap_limit = 1"}}, false},
      {"reading query_only", "select", {{"db", kDb}, {"query", "PRAGMA query_only"}}, true},
      {"a pragma whose name only starts alike", "execute",
       {{"db", kDb}, {"query", "PRAGMA journal_size_limit = 1048576"}}, true},
      {"execute_many setting the journal mode last", "execute_many",
       {{"db", kDb}, {"statements", {{{"query", "SELECT 1"}}, {{"query", "PRAGMA journal_mode=off"}}}}}, false},
  };
}

// Asks the decision function directly, with no plugin involved. EXPECT lets the loop go on after a
// mismatch, and the label tells which row failed.
TEST(SqlGuard, AdmitsExactlyTheRulesOfTheGuard) {
  for (const auto& c : guard_cases()) EXPECT_EQ(sql_invoke_admitted(c.command, c.args), c.admitted) << c.label;
}

// Records what reaches the wrapped plugin.
class RecordingPlugin final : public tq::framework::Plugin {
 public:
  // Command names in order of arrival. Public because the tests read and clear it from outside.
  std::vector<std::string> seen;
  [[nodiscard]] std::string_view name() const override { return "sql"; }
  void handle(const tq::framework::CommandCall&, std::string_view command, const tq::framework::Grant&,
              tq::framework::Responder reply) override {
    // Stored as a string of its own, since the view is not guaranteed to outlive the call.
    seen.emplace_back(command);
    // "inner" marks an answer as coming from the wrapped plugin, so it cannot be mistaken for a
    // refusal made by the guard.
    reply.resolve("inner");
  }
};

// Runs the same rows through the whole guard. An admitted row must get the inner answer, and a
// refused one must leave no trace in the recorder.
TEST(SqlGuard, RefusedRequestsAnswerSqlRefusedAndNeverReachThePlugin) {
  auto inner = std::make_unique<RecordingPlugin>();
  // Taken before the move, because afterwards the local pointer is empty and the guard holds the
  // plugin.
  auto* recorder = inner.get();
  tq::sql::SqlGuard guard(std::move(inner));
  EXPECT_EQ(guard.name(), "sql");

  for (const auto& c : guard_cases()) {
    // One guard serves the whole table, so what the row before left behind has to go first.
    recorder->seen.clear();
    auto call = tq::testing::plugin_call("sql", c.command, c.args);
    // Gives the row with null arguments a body that is not JSON, the shape of a raw byte request.
    if (c.args.is_null()) call.body = "raw bytes";
    const auto reply = tq::testing::invoke(guard, call);
    if (c.admitted) {
      EXPECT_TRUE(reply.ok) << c.label;
      EXPECT_EQ(reply.value, "inner") << c.label;
      // Comparing the whole vector also rules out a command forwarded twice or under another name.
      EXPECT_EQ(recorder->seen, std::vector<std::string>{c.command}) << c.label;
    } else {
      EXPECT_FALSE(reply.ok) << c.label;
      // A JSON string, not an object wrapping one.
      EXPECT_EQ(reply.value, json("SqlRefused")) << c.label;
      EXPECT_TRUE(reply.value.is_string()) << c.label;
      EXPECT_TRUE(recorder->seen.empty()) << c.label;
    }
  }
}

// A list of `count` copies of `query`, as the page's bridge sends it (the body is its JSON text).
tq::framework::CommandCall statement_list(std::size_t count, const std::string& query = "SELECT 1") {
  // Starts as an explicit array, so a count of zero would still give a list and not null.
  json statements = json::array();
  for (std::size_t i = 0; i < count; ++i) statements.push_back({{"query", query}, {"values", json::array()}});
  auto call = tq::testing::plugin_call("sql", "execute_many", {{"db", kDb}, {"statements", std::move(statements)}});
  // The byte cap is measured on the body and the statement cap on the parsed arguments, so the two
  // have to describe the same request.
  call.body = call.args.dump();
  return call;
}

// Each cap is tried at its exact value, which must pass, and at one more, which must not. Both
// caps answer with the same refusal text.
TEST(SqlGuard, AStatementListPastItsCapsIsRefusedBeforeAnyStatementIsRead) {
  using tq::sql::kMaxListBodyBytes;
  using tq::sql::kMaxListStatements;
  const std::string refused(tq::sql::kStatementListRefused);
  // The refusal of an oversized list begins with the word the other refusals consist of, so a
  // caller that looks at the start of the text recognises both.
  EXPECT_TRUE(refused.starts_with("SqlRefused"));

  // Changes the size of the body and leaves the parsed arguments at one statement, so the byte cap
  // alone decides. The size asked for has to exceed the JSON text, or the resize would cut it
  // short.
  auto padded = [](std::size_t body_bytes) {
    auto call = statement_list(1);
    call.body.resize(body_bytes, ' ');  // white space after the JSON: what the channel measures
    return call;
  };
  // Holds a finished call, not a command with arguments, because the body length matters here as
  // much as the content.
  struct CapCase {
    const char* label;
    tq::framework::CommandCall call;
    bool reaches_plugin;
  };
  const CapCase cases[] = {
      {"as many statements as the cap", statement_list(kMaxListStatements), true},
      {"one statement more", statement_list(kMaxListStatements + 1), false},
      // The caps come first: a forbidden word further in is never looked for.
      {"too many, one of them forbidden", statement_list(kMaxListStatements + 1, "VACUUM"), false},
      {"a body as large as the cap", padded(kMaxListBodyBytes), true},
      {"one byte more", padded(kMaxListBodyBytes + 1), false},
  };
  for (const auto& c : cases) {
    // A new guard and recorder for each case, so an empty record means that this very call was
    // stopped.
    auto inner = std::make_unique<RecordingPlugin>();
    auto* recorder = inner.get();
    tq::sql::SqlGuard guard(std::move(inner));
    const auto reply = tq::testing::invoke(guard, c.call);
    EXPECT_EQ(!recorder->seen.empty(), c.reaches_plugin) << c.label;
    // A single comparison covers both outcomes: the inner plugin's answer or the full refusal
    // text.
    EXPECT_EQ(reply.value, c.reaches_plugin ? json("inner") : json(refused)) << c.label;
  }

  // The channel is told the body cap, so it stops reading a larger body instead of holding it.
  tq::sql::SqlGuard guard(std::make_unique<RecordingPlugin>());
  const auto limit = guard.body_limit("execute_many");
  // An assertion that ends the test, since the next lines dereference the limit.
  ASSERT_TRUE(limit);
  EXPECT_EQ(limit->max_bytes, kMaxListBodyBytes);
  // The channel gets the same words the guard uses, so the sender sees one answer whichever of
  // them stops the list.
  EXPECT_EQ(limit->refusal, refused);
  // The other four commands announce no limit of their own.
  for (const char* command : {"execute", "select", "load", "close"}) EXPECT_FALSE(guard.body_limit(command)) << command;
}

TEST(SqlGuard, FindQueryArgumentReadsOnlyTheQueryMember) {
  // A named object, so it is still alive when the pointer found for it is dereferenced below.
  const json args = {{"db", kDb}, {"query", "SELECT 1"}};
  ASSERT_NE(tq::sql::find_query_argument(args), nullptr);
  EXPECT_EQ(*tq::sql::find_query_argument(args), "SELECT 1");
  EXPECT_EQ(tq::sql::find_query_argument(json{{"db", kDb}}), nullptr);
  // A list that contains the text "query" has no member of that name, so the answer is null, as it
  // is for an object without a query.
  EXPECT_EQ(tq::sql::find_query_argument(json::array({"query"})), nullptr);
}

// The text is a plain C string, which ends at its first NUL; queries with a NUL inside are
// therefore checked separately, after the table.
struct WordCase {
  const char* query;
  bool forbidden;
};

// Fixes what counts as a word: a run of ASCII letters, digits, "_", "$" and bytes outside ASCII,
// compared without regard to case. "SELECT t.attach FROM t" splits into SELECT, t, attach, FROM, t
// and is forbidden, while "detach1" is one longer word and passes. The scanner does not understand
// SQL, so comments, literals and quoted names count like the rest.
TEST(SqlHasForbiddenWord, ScansWholeWords) {
  // Some literals are written in two pieces because a hex escape takes in as many hex digits as
  // follow it: in "\xA9attach" the first "a" would become part of the escape.
  const WordCase cases[] = {
      {"", false},
      {"SELECT 1", false},
      {"ATTACH", true},
      {"attach database 'x' as y", true},
      {"DeTaCh x", true},
      {"vacuum", true},
      {"VACUUM INTO '/tmp/copy.db'", true},
      {"SELECT load_extension('x')", true},
      {"SELECT LOAD_EXTENSION('x')", true},
      {"SELECT 1 -- vacuum", true},              // comments are scanned too
      {"/*attach*/ SELECT 1", true},
      {"SELECT \"attach\" FROM t", true},        // quoted identifier
      {"SELECT [detach] FROM t", true},
      {"SELECT t.attach FROM t", true},          // "." ends a word
      {"SELECT 1;attach", true},                 // the last word of the text counts
      {"ATT/**/ACH x", false},                   // split across a comment: two short words
      {"VAC--\nUUM", false},
      {"LOAD_/**/EXTENSION('x')", false},
      {"attached", false},
      {"vacuums", false},
      {"detach1", false},
      {"_attach", false},
      {"attach_", false},
      {"$attach", false},                        // "$" is a word character
      {"load_extensions", false},
      {"loadextension", false},
      {"load extension", false},
      {"\xC3\xA9" "attach", false},              // é joined before: an 8-byte word
      {"attach\xC3\xA9", false},                 // é joined after
      {"\xC2\xAB" "attach\xC2\xBB", false},      // «attach»: the guillemets are word characters too
      {"\xC3\xA9 attach", true},                 // a space between: "attach" stands alone
      {"\xC3\xA9\xC3\xA9\xC3\xA9", false},       // six bytes, but not a forbidden word
      {"\xD9\x85" "attach", false},                 // Arabic letter joined
      // The pragmas that would make SQLite write files outside the data folder.
      {"PRAGMA temp_store_directory = '/tmp/elsewhere'", true},
      {"pragma main.DATA_STORE_DIRECTORY='/tmp'", true},
      {"PRAGMA \"Temp_Store_Directory\"", true},
      {"PRAGMA temp_store = FILE", false},
      {"SELECT temp_store_directory_x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sql_has_forbidden_word(c.query), c.forbidden) << c.query;

  // A NUL is an ASCII character that ends a word.
  EXPECT_TRUE(sql_has_forbidden_word(std::string_view("x\0attach", 8)));
  // The length of 8 is six letters, the NUL and the "x". Without it the view would end at the NUL
  // and the test would see plain "attach".
  EXPECT_TRUE(sql_has_forbidden_word(std::string_view("attach\0x", 8)));
}

}  // namespace
