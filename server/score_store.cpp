/*
 * Keeps every submitted score in one SQLite table, reached through two connections to the same
 * file: a writer that only inserts, and a reader that serves the top ten and the place query. Open
 * creates the schema on the writer before the reader exists, and prepares each statement once on
 * the connection that runs it. Each public method takes the mutex of its connection, binds, steps,
 * and relies on StatementUse to reset the statement on every return path. The destructor finalizes
 * the statements before it closes the connections.
 */
#include "server/score_store.h"

#include <sqlite3.h>

namespace courtwise_server {
namespace {

// WAL mode is recorded in the database file, so the reader can read while the writer commits;
// synchronous applies only to the connection that ran it, the writer. scores_by_rank serves the
// score ordering and the count of higher scores; scores_by_identity serves the lookup of one
// identifier's newest score of a value.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
CREATE TABLE IF NOT EXISTS scores (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  identifier TEXT NOT NULL,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  email TEXT NOT NULL,
  login TEXT NOT NULL,
  level INTEGER NOT NULL,
  difficulty INTEGER NOT NULL,
  score INTEGER NOT NULL,
  received_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, seq);
CREATE INDEX IF NOT EXISTS scores_by_identity ON scores (identifier, score, seq);
)sql";

constexpr const char* kInsert =
    "INSERT INTO scores (identifier, first_name, last_name, email, login, level, difficulty,"
    " score, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// seq breaks ties in the order of insertion, because AUTOINCREMENT never hands out a value twice.
constexpr const char* kTopTen =
    "SELECT first_name, last_name, login, level, difficulty, score, received_at"
    " FROM scores ORDER BY score DESC, seq LIMIT ?1";

// The place of the newest score of ?1 with value ?2: the higher scores and the
// earlier equal ones, each counted no further than ?3 so that the query stays
// cheap however long the table grows. No row when there is no such score.
constexpr const char* kPlace =
    "SELECT (SELECT count(*) FROM (SELECT 1 FROM scores WHERE score > ?2 LIMIT ?3))"
    " + (SELECT count(*) FROM (SELECT 1 FROM scores WHERE score = ?2 AND seq < newest.seq"
    " LIMIT ?3)) + 1"
    " FROM (SELECT max(seq) AS seq FROM scores WHERE identifier = ?1 AND score = ?2) AS newest"
    " WHERE newest.seq IS NOT NULL";

bool OpenConnection(const std::string& path, sqlite3*& db, std::string& error) {
  // NOMUTEX turns off SQLite's own locking of each connection, so the store's two mutexes have to
  // keep each connection to one thread at a time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle that carries the message. It stays in the
    // caller's pointer and is closed by the destructor.
    error = db ? sqlite3_errmsg(db) : "out of memory";
    return false;
  }
  // Waits up to 5000 ms for a lock held by the other connection before the call fails as busy.
  sqlite3_busy_timeout(db, 5000);
  return true;
}

bool Execute(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // sqlite3_exec hands back its message in memory that only sqlite3_free may release; freeing a
  // null pointer does nothing.
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt*& stmt, std::string& error) {
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK) {
    return true;
  }
  error = sqlite3_errmsg(db);
  return false;
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, and the explicit length means no
  // terminator is needed.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  // A NULL column gives an empty string; the text is read only up to its first NUL byte.
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Leaves a statement ready for its next use, whatever happened in this one.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    // reset returns the statement to its start and ends its read, and clearing the bindings keeps
    // one call's values out of the next.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

}  // namespace

std::unique_ptr<ScoreStore> ScoreStore::Open(const std::string& path, std::string& error) {
  std::unique_ptr<ScoreStore> store(new ScoreStore());
  // The reader statements are prepared only after the writer has run the schema, because preparing
  // against a table that does not exist fails. On any failure the half-built store is destroyed,
  // and finalizing or closing a null pointer does nothing in SQLite, so the destructor copes with
  // whatever was opened.
  if (!OpenConnection(path, store->writer_, error) || !Execute(store->writer_, kSchema, error) ||
      !OpenConnection(path, store->reader_, error) ||
      !Prepare(store->writer_, kInsert, store->insert_, error) ||
      !Prepare(store->reader_, kTopTen, store->topTen_, error) ||
      !Prepare(store->reader_, kPlace, store->place_, error)) {
    return nullptr;
  }
  return store;
}

ScoreStore::~ScoreStore() {
  sqlite3_finalize(insert_);
  sqlite3_finalize(topTen_);
  sqlite3_finalize(place_);
  sqlite3_close(reader_);
  sqlite3_close(writer_);
}

bool ScoreStore::Add(const ScoreSubmission& s) {
  // The writer connection is only ever used under this lock.
  std::lock_guard lock(writeMutex_);
  StatementUse use(insert_);
  // A single INSERT is a transaction of its own: it is on disk, or absent.
  BindText(insert_, 1, s.identifier);
  BindText(insert_, 2, s.firstName);
  BindText(insert_, 3, s.lastName);
  BindText(insert_, 4, s.email);
  BindText(insert_, 5, s.login);
  sqlite3_bind_int64(insert_, 6, s.level);
  sqlite3_bind_int64(insert_, 7, s.difficulty);
  sqlite3_bind_int64(insert_, 8, s.score);
  sqlite3_bind_int64(insert_, 9, s.receivedAt);
  // False when the database stays busy past the timeout or on any other error; the service then
  // answers 503.
  return sqlite3_step(insert_) == SQLITE_DONE;
}

std::vector<TopTenEntry> ScoreStore::TopTen() {
  std::lock_guard lock(readMutex_);
  StatementUse use(topTen_);
  std::vector<TopTenEntry> entries;
  sqlite3_bind_int64(topTen_, 1, kTopTenSize);
  while (sqlite3_step(topTen_) == SQLITE_ROW) {
    TopTenEntry entry;
    // Places follow row order, so equal scores get consecutive places, the earlier one first.
    entry.place = static_cast<int>(entries.size()) + 1;
    entry.firstName = ColumnText(topTen_, 0);
    entry.lastName = ColumnText(topTen_, 1);
    entry.login = ColumnText(topTen_, 2);
    entry.level = sqlite3_column_int(topTen_, 3);
    entry.difficulty = sqlite3_column_int(topTen_, 4);
    // Only unsigned 32-bit values are ever inserted, so the stored number fits back into one.
    entry.score = static_cast<uint32_t>(sqlite3_column_int64(topTen_, 5));
    entry.receivedAt = sqlite3_column_int64(topTen_, 6);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Example: stored scores 90, 80 at seq 5 and 80 at seq 7, the newest of this identifier, give 1
// higher + 1 earlier equal + 1 = place 3. Each count stops at 10, so the sum can reach 21, and
// anything past 10 is turned into nullopt below.
std::optional<int> ScoreStore::PlaceOf(const std::string& identifier, uint32_t score) {
  // Shares readMutex_ with TopTen, because both run on the one reader connection.
  std::lock_guard lock(readMutex_);
  StatementUse use(place_);
  BindText(place_, 1, identifier);
  sqlite3_bind_int64(place_, 2, score);
  sqlite3_bind_int64(place_, 3, kTopTenSize);
  if (sqlite3_step(place_) != SQLITE_ROW) return std::nullopt;
  const int64_t place = sqlite3_column_int64(place_, 0);
  if (place > kTopTenSize) return std::nullopt;
  return static_cast<int>(place);
}

}  // namespace courtwise_server
