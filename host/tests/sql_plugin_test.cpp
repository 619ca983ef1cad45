/*
 * Drives the SQL plugin against real SQLite files in a temporary folder, mostly through its guard
 * and in places without it. Calls go in as commands and come back as replies; one helper waits for
 * the reply, while another hands out a future so that several calls can be under way together. A
 * database has to be loaded before statements run, and closing it ends that until the next load.
 * The tests cover results and their types, order, locking between two connections, stopping
 * endless statements, and what is reported when the file is gone or damaged.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "sql/sql_guard.hpp"
#include "sql/sql_plugin.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_folder.hpp"

namespace {

using nlohmann::json;
using tq::testing::invoke;
using tq::testing::plugin_call;

const std::string kDb = "sqlite:tallyquill.db";

// Gives each test its own folder and its own guarded plugin, with nothing loaded yet, so a test
// normally begins with load.
class SqlPluginTest : public ::testing::Test {
 protected:
  // The order of these members matters. The path is built from the folder and the plugin from the
  // path, and destruction runs the other way, so the plugin is gone before the folder object is.
  tq::testing::TempFolder temp;
  std::filesystem::path data = temp.path() / "config" / "com.tallyquill.app";  // made by load
  std::unique_ptr<tq::framework::Plugin> sql = tq::sql::make_guarded_sql_plugin(data);

  // The helpers take the plugin as a parameter, so a test can address a second one on the same
  // file or one without a guard.
  tq::framework::Reply load(tq::framework::Plugin& p) { return invoke(p, plugin_call("sql", "load", {{"db", kDb}})); }
  tq::framework::Reply execute(tq::framework::Plugin& p, const std::string& query, json values = json::array()) {
    return invoke(p, plugin_call("sql", "execute", {{"db", kDb}, {"query", query}, {"values", values}}));
  }
  tq::framework::Reply select(tq::framework::Plugin& p, const std::string& query, json values = json::array()) {
    return invoke(p, plugin_call("sql", "select", {{"db", kDb}, {"query", query}, {"values", values}}));
  }
  // Unwraps a reply that should have succeeded. It returns a value, so it cannot use the ASSERT
  // macros; after a failure the test goes on with the error text in place of the result.
  json ok(tq::framework::Reply reply) {
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    return reply.value;
  }
  // The answer to execute is a pair: rows changed, then the last inserted row id. An error text in
  // place of the pair makes at(0) throw, which fails the test.
  json rows_affected(tq::framework::Reply reply) { return ok(std::move(reply)).at(0); }
};

// Checks what load leaves on disk and how it sets up the connection.
TEST_F(SqlPluginTest, LoadCreatesFolderAndFileInWriteAheadLogMode) {
  // Mode 0755, deliberately wider than the owner-only mode expected of the new folders, so the two
  // cannot be confused.
  const auto shared = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec;
  std::filesystem::permissions(temp.path(), shared);
  // A successful load answers with the URL it was given.
  EXPECT_EQ(ok(load(*sql)), kDb);
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "tallyquill.db"));
  // Every folder load made is the user's alone; the one that was there keeps its mode.
  for (const auto& made : {data, data.parent_path()})
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all) << made;
  EXPECT_EQ(std::filesystem::status(temp.path()).permissions(), shared);
  EXPECT_EQ(ok(select(*sql, "PRAGMA journal_mode")), json::parse(R"([{"journal_mode":"wal"}])"));
  // SQLite leaves foreign keys off on a new connection unless it is built otherwise, so the
  // setting is checked as well as the journal mode.
  EXPECT_EQ(ok(select(*sql, "PRAGMA foreign_keys")), json::parse(R"([{"foreign_keys":1}])"));
}

// The count must belong to the statement just run, so statements that change rows alternate here
// with ones that change none.
TEST_F(SqlPluginTest, RowsAffectedCountsOnlyTheStatementItself) {
  ok(load(*sql));
  EXPECT_EQ(rows_affected(execute(*sql, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")), 0);
  // Three rows go into an empty table, so the pair is three changed rows and last row id 3.
  EXPECT_EQ(ok(execute(*sql, "INSERT INTO t (name) VALUES (?), (?), (?)", {"a", "b", "c"})), json::array({3, 3}));
  // DDL right after DML: SQLite's own "changes" still says 3 here.
  EXPECT_EQ(rows_affected(execute(*sql, "CREATE INDEX t_name ON t (name)")), 0);
  // The ids are 1, 2 and 3, so "id > 1" matches two rows.
  EXPECT_EQ(rows_affected(execute(*sql, "UPDATE t SET name = ? WHERE id > ?", {"z", 1})), 2);
  EXPECT_EQ(rows_affected(execute(*sql, "UPDATE t SET name = 'none' WHERE id > 99")), 0);
  EXPECT_EQ(rows_affected(execute(*sql, "DROP INDEX t_name")), 0);
  // Rows a trigger changes are not the statement's own.
  ok(execute(*sql, "CREATE TABLE log (n INTEGER)"));
  // The semicolons inside the trigger body belong to the one CREATE TRIGGER statement, so the call
  // is not taken for several.
  ok(execute(*sql, "CREATE TRIGGER t_del AFTER DELETE ON t BEGIN INSERT INTO log VALUES (1); INSERT INTO log VALUES (2); END"));
  // One row leaves t while the trigger adds two to log; the answer is 1, not 3.
  EXPECT_EQ(rows_affected(execute(*sql, "DELETE FROM t WHERE id = 1")), 1);
  // Two rows are still in the table, yet dropping it counts none.
  EXPECT_EQ(rows_affected(execute(*sql, "DROP TABLE t")), 0);
}

TEST_F(SqlPluginTest, ExactlyOneStatementPerCall) {
  ok(load(*sql));
  // Both halves are valid on their own, so the refusal can come from nothing but their number.
  auto two = execute(*sql, "CREATE TABLE a (x); CREATE TABLE b (x)");
  EXPECT_FALSE(two.ok);
  EXPECT_EQ(two.value, "only one statement per call is allowed");
  EXPECT_FALSE(select(*sql, "SELECT 1; SELECT 2").ok);
  // What follows the first statement need not be valid SQL to have the call refused.
  EXPECT_FALSE(execute(*sql, "SELECT 1; garbage").ok);
  // Nothing of a refused call ran.
  EXPECT_EQ(ok(select(*sql, "SELECT count(*) AS n FROM sqlite_master")), json::parse(R"([{"n":0}])"));
  // A trailing semicolon, white space and comments are not a second statement.
  EXPECT_TRUE(execute(*sql, "CREATE TABLE c (x);  -- done\n /* really */ ;").ok);
  // White space alone is an error too: the rule is exactly one statement, not at most one.
  EXPECT_FALSE(execute(*sql, "   ").ok);
}

// Checks two layers in turn: the guard, which refuses by word, and then the connection itself,
// reached through a plugin that has no guard around it.
TEST_F(SqlPluginTest, ExtensionsCannotBeLoadedAndOtherFilesCannotBeAttached) {
  ok(load(*sql));
  EXPECT_EQ(execute(*sql, "SELECT load_extension('/nonexistent/x.so')").value, "SqlRefused");

  // Even past the guard, SQLite itself refuses.
  tq::sql::SqlPlugin bare(data);
  // The unguarded plugin opens its own connection, so it needs its own load.
  ok(load(bare));
  auto loaded = select(bare, "SELECT load_extension('/nonexistent/x.so')");
  EXPECT_FALSE(loaded.ok);
  EXPECT_NE(loaded.value.get<std::string>().find("not authorized"), std::string::npos) << loaded.value;
  auto attached = execute(bare, "ATTACH DATABASE ? AS other", {(temp.path() / "other.db").string()});
  EXPECT_FALSE(attached.ok);
  // The refusal has to come before SQLite touches the path, so no file may appear there.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "other.db"));
  // Defensive mode: the schema cannot be written directly.
  ok(execute(bare, "CREATE TABLE t (x)"));
  ok(execute(bare, "PRAGMA writable_schema = ON"));
  EXPECT_FALSE(execute(bare, "UPDATE sqlite_master SET sql = 'CREATE TABLE t (y)' WHERE name = 't'").ok);
}

// The columns have no declared type, so SQLite stores values as they are bound and converts none
// to suit a column. The last check sends the bytes C3 28: C3 opens a two-byte character that 28
// cannot finish, so it turns into the replacement mark, and 28 stays as "(".
TEST_F(SqlPluginTest, ValuesRoundTripWithTheirTypes) {
  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE v (a, b, c, d, e, f)"));
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; a detour through
  // floating point would give back ...992. -1.25 is exact in binary, so it can be compared with
  // equality.
  const json values = {nullptr, 9007199254740993LL, -1.25, "نص عربي é", true, json::object({{"k", 1}})};
  EXPECT_EQ(rows_affected(execute(*sql, "INSERT INTO v VALUES (?, ?, ?, ?, ?, ?)", values)), 1);
  const auto rows = ok(select(*sql, "SELECT a, b, c, d, e, f, typeof(b) AS tb, typeof(c) AS tc FROM v"));
  // Ends the test if the row is missing, since the lines below index into it.
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_TRUE(row["a"].is_null());
  EXPECT_TRUE(row["b"].is_number_integer());
  EXPECT_EQ(row["b"].get<std::int64_t>(), 9007199254740993LL);
  EXPECT_TRUE(row["c"].is_number_float());
  EXPECT_EQ(row["c"].get<double>(), -1.25);
  EXPECT_EQ(row["d"], "نص عربي é");
  // SQLite has no boolean type, so true comes back as the number 1.
  EXPECT_EQ(row["e"], 1);
  // An object is stored as its compact JSON text and comes back as a string, not as an object.
  EXPECT_EQ(row["f"], R"({"k":1})");
  EXPECT_EQ(row["tb"], "integer");
  EXPECT_EQ(row["tc"], "real");
  // Aliases name the keys; text that is not UTF-8 still answers.
  EXPECT_EQ(ok(select(*sql, "SELECT CAST(x'C328' AS TEXT) AS broken"))[0]["broken"], "\xEF\xBF\xBD(");
}

TEST_F(SqlPluginTest, ParametersAreBoundNeverSpliced) {
  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE p (name TEXT)"));
  // Pasted into the statement, this text would close the literal and drop the table; bound, it is
  // just a name.
  ok(execute(*sql, "INSERT INTO p VALUES (?)", {"x'); DROP TABLE p; --"}));
  EXPECT_EQ(ok(select(*sql, "SELECT name FROM p"))[0]["name"], "x'); DROP TABLE p; --");
  // The number of values must equal the number of placeholders, so an unbound one is an error and
  // does not become NULL.
  EXPECT_FALSE(execute(*sql, "INSERT INTO p VALUES (?)", json::array()).ok);      // too few values
  EXPECT_FALSE(execute(*sql, "INSERT INTO p VALUES (?)", {"a", "b"}).ok);       // too many
}

// Covers the answer of a list, what remains after a failure inside one, and the rules for its
// single statements.
TEST_F(SqlPluginTest, ExecuteManyRunsInOrderAndStopsAtTheFirstFailure) {
  ok(load(*sql));
  const auto many = [&](json statements) {
    return invoke(*sql, plugin_call("sql", "execute_many", {{"db", kDb}, {"statements", std::move(statements)}}));
  };
  // One pair comes back for each statement. Creating the table gives [0, 0] and the two inserts
  // [2, 2]. The delete gives [1, 2], because removing a row leaves the last inserted id at 2.
  EXPECT_EQ(ok(many({{{"query", "CREATE TABLE p (name TEXT UNIQUE)"}},
                     {{"query", "INSERT INTO p VALUES (?), (?)"}, {"values", {"x'); DROP TABLE p; --", "b"}}},
                     {{"query", "DELETE FROM p WHERE name = ?"}, {"values", {"b"}}}})),
            json::parse("[[0, 0], [2, 2], [1, 2]]"));
  // The second statement fails: the first stays (no transaction was opened), the third never runs.
  auto failed = many({{{"query", "INSERT INTO p VALUES ('c')"}},
                      {{"query", "INSERT INTO p VALUES (?)"}, {"values", {"c"}}},
                      {{"query", "INSERT INTO p VALUES ('d')"}}});
  EXPECT_FALSE(failed.ok);
  // SQLite's own message comes through, naming the kind of constraint that failed.
  EXPECT_NE(failed.value.get<std::string>().find("UNIQUE"), std::string::npos) << failed.value.dump();
  // Each statement is held to the rules of execute: one statement, every value it takes.
  EXPECT_FALSE(many({{{"query", "INSERT INTO p VALUES ('e'); INSERT INTO p VALUES ('f')"}}}).ok);
  EXPECT_FALSE(many({{{"query", "INSERT INTO p VALUES (?)"}}}).ok);
  // "b" was deleted, "d" was never reached, and "e" and "f" came in a refused call, which leaves
  // "c" and the quoted text.
  EXPECT_EQ(ok(select(*sql, "SELECT name FROM p ORDER BY name")),
            json::parse(R"([{"name":"c"},{"name":"x'); DROP TABLE p; --"}])"));
}

TEST_F(SqlPluginTest, ARefusedListLeavesTheConnectionAsItWas) {
  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE l (v INTEGER)"));
  json statements = json::array();
  // Counting up to and including the cap makes one statement more than allowed. Each would be
  // admitted alone, so the number is the sole reason for the refusal.
  for (std::size_t i = 0; i <= tq::sql::kMaxListStatements; ++i)
    statements.push_back({{"query", "INSERT INTO l VALUES (?)"}, {"values", {i}}});
  auto call = plugin_call("sql", "execute_many", {{"db", kDb}, {"statements", std::move(statements)}});
  // Keeps the body in step with the arguments, as it would be in a call from the page.
  call.body = call.args.dump();
  const auto refused = invoke(*sql, call);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, tq::sql::kStatementListRefused);
  // None of it ran, and the next statements run as before.
  EXPECT_EQ(ok(select(*sql, "SELECT count(*) AS n FROM l")), json::parse(R"([{"n":0}])"));
  // Shows that the connection still accepts writes and that no half-run list is left behind.
  EXPECT_EQ(rows_affected(execute(*sql, "INSERT INTO l VALUES (1)")), 1);
}

// Each setting is tried, and then the work it would have disturbed is done: a write on this
// connection and a read on the other.
TEST_F(SqlPluginTest, ThePragmasTheProgramDependsOnCannotBeChanged) {
  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE s (v TEXT)"));
  // Another copy of the program on the same data.
  auto other = tq::sql::make_guarded_sql_plugin(data);
  ok(load(*other));
  for (const char* setting : {"PRAGMA journal_mode=DELETE", "PRAGMA main.journal_mode = 'truncate'",
                              "PRAGMA locking_mode=EXCLUSIVE", "PRAGMA query_only=1", "PRAGMA max_page_count=1"}) {
    EXPECT_EQ(execute(*sql, setting).value, "SqlRefused") << setting;
    // Had it run, this write (a page more) or the other copy's read would fail until a restart.
    EXPECT_EQ(rows_affected(execute(*sql, "INSERT INTO s VALUES (?)", {std::string(8192, 'x')})), 1) << setting;
    EXPECT_TRUE(select(*other, "SELECT count(*) AS n FROM s").ok) << setting;
  }
  // The mode is also read back at the end, since the writes and reads above could succeed in
  // another journal mode too.
  EXPECT_EQ(ok(select(*sql, "PRAGMA journal_mode")), json::parse(R"([{"journal_mode":"wal"}])"));
}

TEST_F(SqlPluginTest, ForeignKeysAreEnforced) {
  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE parent (id TEXT PRIMARY KEY)"));
  ok(execute(*sql, "CREATE TABLE child (pid TEXT REFERENCES parent (id))"));
  // The parent table is empty, so a child row pointing to 'missing' has nothing to refer to.
  EXPECT_FALSE(execute(*sql, "INSERT INTO child VALUES ('missing')").ok);
}

// Sharing within one plugin is checked first, then two plugins writing to one file at the same
// time.
TEST_F(SqlPluginTest, TwoConnectionsToTheSameUrl) {
  // A second load of the same URL shares the open connection.
  EXPECT_EQ(ok(load(*sql)), kDb);
  EXPECT_EQ(ok(load(*sql)), kDb);
  ok(execute(*sql, "CREATE TABLE n (v INTEGER)"));

  // A second plugin (another connection on its own worker) on the same file sees the same data, and
  // writes from both interleave without "database is locked".
  auto other = tq::sql::make_guarded_sql_plugin(data);
  ok(load(*other));
  std::vector<std::thread> writers;
  // Both threads may count a failure at the same moment, so the counter is atomic.
  std::atomic<int> failures{0};
  // The pointer is captured by value because the loop variable changes, and then ends, while the
  // threads are still running.
  for (auto* p : {sql.get(), other.get()})
    writers.emplace_back([&, p] {
      for (int i = 0; i < 50; ++i)
        if (!execute(*p, "INSERT INTO n VALUES (?)", {i}).ok) ++failures;
    });
  // Both writers must be done before the failures and the rows are counted.
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures, 0);
  // Two writers with 50 rows each make 100, and both connections must see the full number.
  EXPECT_EQ(ok(select(*other, "SELECT count(*) AS c FROM n")), json::parse(R"([{"c":100}])"));
  EXPECT_EQ(ok(select(*sql, "SELECT count(*) AS c FROM n")), json::parse(R"([{"c":100}])"));
}

TEST_F(SqlPluginTest, CloseEndsTheConnectionUntilTheNextLoad) {
  // Asked before any load: the plugin reports the database as not loaded and does not open it on
  // demand.
  auto not_loaded = select(*sql, "SELECT 1");
  EXPECT_FALSE(not_loaded.ok);
  EXPECT_EQ(not_loaded.value, "database sqlite:tallyquill.db not loaded");

  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE k (v)"));
  // Without a db, close ends whatever is open; the last line of this test names the database
  // instead.
  EXPECT_EQ(ok(invoke(*sql, plugin_call("sql", "close", json::object()))), true);
  EXPECT_FALSE(select(*sql, "SELECT 1").ok);
  EXPECT_EQ(ok(invoke(*sql, plugin_call("sql", "close", json::object()))), true);  // nothing open: fine

  ok(load(*sql));
  // The table was made before the close, so finding it shows that load reopened the same file and
  // did not start a new one.
  EXPECT_EQ(ok(select(*sql, "SELECT count(*) AS c FROM k")), json::parse(R"([{"c":0}])"));
  EXPECT_EQ(ok(invoke(*sql, plugin_call("sql", "close", {{"db", kDb}}))), true);
}

// Order is a promise to callers who do not wait between calls, so 200 are posted before the first
// reply is looked at.
TEST_F(SqlPluginTest, StatementsRunInTheOrderTheyArrive) {
  ok(load(*sql));
  ok(execute(*sql, "CREATE TABLE o (v INTEGER)"));
  // Post many calls without waiting; the replies and the stored order follow the call order.
  std::vector<std::future<tq::framework::Reply>> replies;
  for (int i = 0; i < 200; ++i) {
    // Shared with the callback, which may run after this turn of the loop has ended.
    auto promise = std::make_shared<std::promise<tq::framework::Reply>>();
    replies.push_back(promise->get_future());
    auto call = plugin_call("sql", "execute", {{"db", kDb}, {"query", "INSERT INTO o VALUES (?)"}, {"values", {i}}});
    // Goes straight to handle, because the invoke helper would wait for each reply and so hide a
    // change of order.
    sql->handle(call, "execute", {}, tq::framework::Responder([promise](tq::framework::Reply r) { promise->set_value(std::move(r)); }));
  }
  // Waits for every insert, so the select below finds the table complete.
  for (auto& r : replies) EXPECT_TRUE(r.get().ok);
  // With no row deleted, SQLite gives each new row an id one above the largest, so sorting by
  // rowid gives the order in which the inserts ran.
  const auto rows = ok(select(*sql, "SELECT v FROM o ORDER BY rowid"));
  ASSERT_EQ(rows.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)]["v"], i);
}

TEST_F(SqlPluginTest, ADatabaseThatCannotBeOpenedIsReportedAndRetried) {
  // The data folder's place is taken by a file: no folder, no database.
  std::filesystem::create_directories(data.parent_path());
  { std::ofstream(data) << "not a folder"; }
  // Creating the folder fails because a file already has its name.
  EXPECT_FALSE(load(*sql).ok);
  std::filesystem::remove(data);
  // The same plugin succeeds once the obstacle is gone, so a failed load must not be remembered.
  EXPECT_EQ(ok(load(*sql)), kDb);
}

}  // namespace

namespace {

// A statement that never ends on its own.
const std::string kRunaway = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r";

// Sends a call without waiting; the future gets its reply.
std::future<tq::framework::Reply> send(tq::framework::Plugin& plugin, const std::string& command, json args) {
  // The callback holds a share of the promise, so the reply has somewhere to go even after this
  // function has returned.
  auto promise = std::make_shared<std::promise<tq::framework::Reply>>();
  auto reply = promise->get_future();
  plugin.handle(plugin_call("sql", command, std::move(args)), command, {},
                tq::framework::Responder([promise](tq::framework::Reply r) { promise->set_value(std::move(r)); }));
  return reply;
}

// The values are kept apart from the query because some cases hide the argument in a bound value,
// where a look at the statement text would not find it.
struct NativeCase {
  const char* label;
  const char* query;
  json values;
};

TEST_F(SqlPluginTest, PageStatementsNeverReachNativeCodeThroughTheTokenizer) {
  ok(load(*sql));
  // A bound value passes SQLite's own FTS3 tokenizer switch; the function must be refused whatever
  // its arguments, or the last statement below would jump to the address 0x4141414141414141.
  const NativeCase cases[] = {
      {"the built-in tokenizer's address", "SELECT fts3_tokenizer('simple') AS p", json::array()},
      {"the same, the name bound", "SELECT fts3_tokenizer(?) AS p", json::array({"simple"})},
      {"an address as a literal", "SELECT fts3_tokenizer('x', X'4141414141414141') AS p", json::array()},
      {"an address bound and cast", "SELECT fts3_tokenizer('x', CAST(? AS BLOB)) AS p", json::array({"AAAAAAAA"})},
      {"in another letter case", "SELECT FTS3_Tokenizer(?) AS p", json::array({"simple"})},
  };
  for (const auto& c : cases) {
    const auto reply = select(*sql, c.query, c.values);
    EXPECT_FALSE(reply.ok) << c.label << ": " << reply.value.dump();
    // The text tells who refused: "not authorized" comes from SQLite, whereas the guard would have
    // answered "SqlRefused". These queries therefore pass the guard and are stopped at the
    // connection.
    EXPECT_NE(reply.value.dump().find("not authorized"), std::string::npos) << c.label << ": " << reply.value.dump();
  }
  // No tokenizer "x" was ever registered, and the program is alive to say so.
  const auto made = execute(*sql, "CREATE VIRTUAL TABLE temp.t USING fts3(x, tokenize=x)");
  EXPECT_FALSE(made.ok);
  // The message matters here: the table fails for want of a tokenizer named x, which shows that
  // the calls above registered nothing.
  EXPECT_NE(made.value.dump().find("unknown tokenizer"), std::string::npos) << made.value.dump();
  EXPECT_EQ(ok(select(*sql, "SELECT 1 AS alive")), json::parse(R"([{"alive":1}])"));
}

// The close must not line up behind the statement it is meant to stop, and the stopped statement
// still owes its caller a reply.
TEST_F(SqlPluginTest, CloseStopsARunawayStatementAndTheNextLoadWorks) {
  ok(load(*sql));
  auto runaway = send(*sql, "select", {{"db", kDb}, {"query", kRunaway}, {"values", json::array()}});
  // Taken before the close is sent, so the limit below covers its whole course.
  const auto started = std::chrono::steady_clock::now();
  auto closed = send(*sql, "close", json::object());
  // A bounded wait, since a plain get would hang the test if close did wait for the statement.
  ASSERT_EQ(closed.wait_for(std::chrono::seconds(1)), std::future_status::ready) << "close waited for the statement";
  EXPECT_EQ(closed.get().value, true);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  ASSERT_EQ(runaway.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  const auto stopped = runaway.get();
  EXPECT_FALSE(stopped.ok);
  // The word comes from SQLite's interrupt error. It tells a stopped statement apart from one that
  // failed for another reason.
  EXPECT_NE(stopped.value.dump().find("interrupted"), std::string::npos) << stopped.value.dump();

  // The interruption must end with the old connection; a new load has to give one that runs
  // statements normally.
  ok(load(*sql));
  EXPECT_EQ(ok(select(*sql, "SELECT 2 AS n")), json::parse(R"([{"n":2}])"));
}

TEST_F(SqlPluginTest, EndingTheProgramStopsRunawayStatements) {
  ok(load(*sql));
  // Two runaways, the second still queued: neither may hold the program when it ends.
  auto first = send(*sql, "select", {{"db", kDb}, {"query", kRunaway}, {"values", json::array()}});
  // Sent at once after the first, so stopping only the statement in progress would not be enough:
  // this one would then start and run on.
  auto second = send(*sql, "select", {{"db", kDb}, {"query", kRunaway}, {"values", json::array()}});
  // Destroys the plugin on another thread so that this one can put a limit on the wait. The
  // fixture's pointer is empty afterwards.
  auto ended = std::async(std::launch::async, [&] { sql.reset(); });
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "the plugin's end waited";
  for (auto* reply : {&first, &second}) {
    // The callers are not left without an answer: both futures must be filled, and with a failure.
    ASSERT_EQ(reply->wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_FALSE(reply->get().ok);
  }
}

}  // namespace

namespace {

// The gentle counterpart of the close command: close_all lets work already handed in finish before
// it reports back, where the command interrupts it.
TEST_F(SqlPluginTest, AnUpdatesCloseLetsTheQueuedStatementsFinish) {
  // The test keeps its own share of this object, and through it closes the plugin's connections
  // from outside, without sending a command.
  auto connections = std::make_shared<tq::sql::SqlConnections>();
  auto plugin = tq::sql::make_guarded_sql_plugin(data, connections);
  ok(load(*plugin));
  // Long enough to be running when the close is asked for; it must still answer its count.
  auto counted = send(*plugin, "select",
                      {{"db", kDb},
                       {"query", "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 300000) "
                                 "SELECT count(*) AS n FROM r"},
                       {"values", json::array()}});
  std::promise<void> closed;
  // The callback signals the end of the closing; the test waits for that first and then reads the
  // answer.
  connections->close_all([&] { closed.set_value(); });
  closed.get_future().wait();
  const auto answer = counted.get();
  EXPECT_TRUE(answer.ok) << answer.value.dump();
  // The recursion starts at 1 and adds a row while x is below 300000, so the last row is 300000
  // and so is the count.
  EXPECT_EQ(answer.value, json::parse(R"([{"n":300000}])"));
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Makes a database with a small table and a table of many pages, outside the plugin.
void make_database(const fs::path& file) {
  // SQLite creates a missing file but not a missing folder.
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // 400 rows of 500 characters are about 200,000 bytes, some 50 pages of 4096 bytes, so the big
  // table reaches far past the first few pages.
  const char* script =
      "PRAGMA journal_mode=WAL; CREATE TABLE small (v TEXT); INSERT INTO small VALUES ('kept');"
      "CREATE TABLE big (v TEXT);"
      "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 400) "
      "INSERT INTO big SELECT printf('%0500d', x) FROM r;";
  EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Closing the last connection moves the write-ahead log into the main file. The test that
  // overwrites bytes there relies on the data being in that file.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// Once the name on disk no longer leads to the open database, a write would go into files nobody
// finds again, so it must fail; reads from the open connection may go on.
TEST_F(SqlPluginTest, WritesAreRefusedOnceTheFileIsDeletedOrReplacedAndReadsGoOn) {
  struct Case {
    const char* label;
    // File names relative to the folder of the case, removed while the plugin still has the
    // database open.
    std::vector<const char*> deleted;
    bool replaced;
  };
  const Case cases[] = {
      {"the database file", {"tallyquill.db"}, false},
      {"the write-ahead log", {"tallyquill.db-wal"}, false},
      {"all three files", {"tallyquill.db", "tallyquill.db-wal", "tallyquill.db-shm"}, false},
      {"the file replaced by another", {}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case has its own numbered folder, so files missing from one cannot affect the next.
    const fs::path folder = temp.path() / std::to_string(n++) / "com.tallyquill.app";
    auto plugin = tq::sql::make_guarded_sql_plugin(folder);
    ok(load(*plugin));
    ok(execute(*plugin, "CREATE TABLE t (v TEXT)"));
    ok(execute(*plugin, "INSERT INTO t VALUES ('before')"));
    for (const char* name : c.deleted) fs::remove(folder / name);
    if (c.replaced) {
      fs::copy_file(folder / "tallyquill.db", folder / "copy.db");
      // The rename puts a different file under the old name while the connection keeps the earlier
      // one open. Overwriting the contents in place would leave it the same file.
      fs::rename(folder / "copy.db", folder / "tallyquill.db");
    }

    const auto refused = execute(*plugin, "INSERT INTO t VALUES ('after')");
    EXPECT_FALSE(refused.ok) << c.label;
    EXPECT_EQ(refused.value, "DatabaseGone: " + (folder / "tallyquill.db").string()) << c.label;
    // A write that arrives by way of select is refused too, so the check has to depend on what the
    // statement does and not on the command name.
    EXPECT_FALSE(select(*plugin, "INSERT INTO t VALUES ('after') RETURNING v").ok) << c.label;
    // The one row shows both that reading still works and that neither refused insert was stored.
    EXPECT_EQ(ok(select(*plugin, "SELECT v FROM t")), json::parse(R"([{"v":"before"}])")) << c.label;
  }
}

TEST_F(SqlPluginTest, ADamagedFileIsNamedWithWhereItLies) {
  const fs::path file = data / "tallyquill.db";
  // The reply carries the full path, so the user can be told which file is meant.
  const std::string named = "DatabaseDamaged: " + file.string();

  // Pages past the first overwritten: the file opens, the small table on its own page still
  // reads, and whatever meets the damage is named.
  make_database(file);
  {
    const auto size = fs::file_size(file);
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // Starts at byte 12288, after three pages of 4096 bytes. The header and the schema on the
    // first page stay whole, which is why the load below still succeeds.
    bytes.seekp(3 * 4096);
    // Sized to end exactly where the file ends, so the length stays right and the contents alone
    // are wrong.
    const std::string garbage(static_cast<std::size_t>(size) - 3 * 4096, '\xA5');
    bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  ok(load(*sql));
  // The table has no index, so finding the largest v means reading its rows, and with them the
  // overwritten pages.
  const auto damaged = select(*sql, "SELECT count(*) AS n, max(v) AS m FROM big");
  EXPECT_FALSE(damaged.ok);
  EXPECT_EQ(damaged.value, named);
  // Closed before the file is exchanged; otherwise the next load would share the open connection
  // and not look at the new contents.
  ok(invoke(*sql, plugin_call("sql", "close", json::object())));

  // A file that is no database at all is refused at load, named the same way.
  fs::remove(data / "tallyquill.db-wal");
  // Removed together with the log, so nothing of the former database lies beside the new bytes.
  // Removing a file that is already gone is not an error.
  fs::remove(data / "tallyquill.db-shm");
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); }
  // The 8192 letters do not begin with the header SQLite expects, so this time the load itself
  // fails and no statement is needed to find the damage.
  const auto refused = load(*sql);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, named);
}

}  // namespace
