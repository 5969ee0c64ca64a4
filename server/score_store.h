#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Every score ever sent, in SQLite. Each insert is its own transaction in a
// WAL journal with full synchronisation, so a score is on disk before the
// sender hears "0". The e-mail address is stored for the list's keeper and is
// never part of anything read back for an answer or a page. Safe to use from
// several threads: writes and reads go through separate connections, so a
// write waiting for the disk holds up no reader.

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
  ScoreStore() = default;

  sqlite3* writer_ = nullptr;
  sqlite3* reader_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* topTen_ = nullptr;
  sqlite3_stmt* place_ = nullptr;
  std::mutex writeMutex_;
  std::mutex readMutex_;
};

}  // namespace courtwise_server
