#include "server/score_store.h"

#include <sqlite3.h>

namespace courtwise_server {
namespace {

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

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Counts at most `limit` rows of a query, so ranking stays cheap however long
// the table grows.
std::optional<int64_t> BoundedCount(sqlite3* db, const char* sql, int64_t score, int64_t seq) {
  Statement count(db, sql);
  if (!count.ok()) return std::nullopt;
  count.Bind(1, score);
  count.Bind(2, seq);
  count.Bind(3, static_cast<int64_t>(kTopTenSize));
  if (count.Step() != SQLITE_ROW) return std::nullopt;
  return count.Int(0);
}

}  // namespace

std::unique_ptr<ScoreStore> ScoreStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<ScoreStore>(new ScoreStore(db));
}

ScoreStore::~ScoreStore() {
  sqlite3_close(db_);
}

bool ScoreStore::Add(const ScoreSubmission& s) {
  // A single INSERT is a transaction of its own: it is on disk, or absent.
  Statement insert(db_,
                   "INSERT INTO scores (identifier, first_name, last_name, email, login, level,"
                   " difficulty, score, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!insert.ok()) return false;
  insert.Bind(1, s.identifier);
  insert.Bind(2, s.firstName);
  insert.Bind(3, s.lastName);
  insert.Bind(4, s.email);
  insert.Bind(5, s.login);
  insert.Bind(6, static_cast<int64_t>(s.level));
  insert.Bind(7, static_cast<int64_t>(s.difficulty));
  insert.Bind(8, static_cast<int64_t>(s.score));
  insert.Bind(9, s.receivedAt);
  return insert.Step() == SQLITE_DONE;
}

std::vector<TopTenEntry> ScoreStore::TopTen() {
  std::vector<TopTenEntry> entries;
  Statement select(db_,
                   "SELECT first_name, last_name, login, level, difficulty, score, received_at"
                   " FROM scores ORDER BY score DESC, seq LIMIT ?");
  if (!select.ok()) return entries;
  select.Bind(1, static_cast<int64_t>(kTopTenSize));
  while (select.Step() == SQLITE_ROW) {
    TopTenEntry entry;
    entry.place = static_cast<int>(entries.size()) + 1;
    entry.firstName = select.Text(0);
    entry.lastName = select.Text(1);
    entry.login = select.Text(2);
    entry.level = static_cast<int>(select.Int(3));
    entry.difficulty = static_cast<int>(select.Int(4));
    entry.score = static_cast<uint32_t>(select.Int(5));
    entry.receivedAt = select.Int(6);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<int> ScoreStore::PlaceOf(const std::string& identifier, uint32_t score) {
  Statement newest(db_, "SELECT max(seq) FROM scores WHERE identifier = ? AND score = ?");
  if (!newest.ok()) return std::nullopt;
  newest.Bind(1, identifier);
  newest.Bind(2, static_cast<int64_t>(score));
  if (newest.Step() != SQLITE_ROW || sqlite3_column_type(newest.get(), 0) == SQLITE_NULL) {
    return std::nullopt;
  }
  const int64_t seq = newest.Int(0);
  const auto higher = BoundedCount(
      db_, "SELECT count(*) FROM (SELECT 1 FROM scores WHERE score > ?1 LIMIT ?3)", score, seq);
  const auto earlierEqual = BoundedCount(
      db_, "SELECT count(*) FROM (SELECT 1 FROM scores WHERE score = ?1 AND seq < ?2 LIMIT ?3)",
      score, seq);
  if (!higher || !earlierEqual) return std::nullopt;
  const int64_t place = *higher + *earlierEqual + 1;
  if (place > kTopTenSize) return std::nullopt;
  return static_cast<int>(place);
}

}  // namespace courtwise_server
