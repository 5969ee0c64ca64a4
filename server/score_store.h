#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// Every score ever sent, in SQLite. Each insert is its own transaction in a
// WAL journal with full synchronisation, so a score is on disk before the
// sender hears "0". The e-mail address is stored for the list's keeper and is
// never part of anything read back for an answer or a page.

namespace courtwise_server {

struct ScoreSubmission {
  std::string identifier;
  std::string firstName;
  std::string lastName;
  std::string email;
  std::string login;
  int level = 0;
  int difficulty = 0;
  uint32_t score = 0;
  int64_t receivedAt = 0;  // seconds since 1970, UTC
};

// What the public may see of a stored score.
struct TopTenEntry {
  int place = 0;
  std::string firstName;
  std::string lastName;
  std::string login;
  int level = 0;
  int difficulty = 0;
  uint32_t score = 0;
  int64_t receivedAt = 0;
};

constexpr int kTopTenSize = 10;

class ScoreStore {
 public:
  // Opens or creates the database; nullptr with a message when that fails.
  static std::unique_ptr<ScoreStore> Open(const std::string& path, std::string& error);
  ~ScoreStore();
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;

  bool Add(const ScoreSubmission& submission);

  // Higher score first; equal scores in the order they arrived.
  std::vector<TopTenEntry> TopTen();

  // The place (1 to 10) of the newest stored score of this identifier and
  // value; nullopt when there is none or it is not among the ten best.
  std::optional<int> PlaceOf(const std::string& identifier, uint32_t score);

 private:
  explicit ScoreStore(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace courtwise_server
