/*
 * Tests ScoreStore, the SQLite-backed score table, on a fresh database file in a ScratchFolder for
 * each test. Add stores a submission. TopTen returns at most ten entries ordered by score, highest
 * first, with equal scores in arrival order and places numbered from 1. PlaceOf gives the place of
 * an identifier's score with a given value, or nothing when that score is outside the ten or does
 * not exist. One test opens the file with the sqlite3 API to read a column that TopTen does not
 * return.
 */
#include "server/score_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/server/scratch_folder.h"

namespace courtwise_server {
namespace {

ScoreSubmission Score(std::string identifier, uint32_t score, std::string first = "F") {
  ScoreSubmission s;
  // The identifier is copied before it is moved into login; reversing these two lines would leave
  // identifier empty.
  s.identifier = identifier;
  s.login = std::move(identifier);
  s.firstName = std::move(first);
  s.lastName = "L";
  s.email = "keeper-only@example.org";
  s.level = 3;
  s.difficulty = 2;
  s.score = score;
  s.receivedAt = 1700000000;
  return s;
}

class ScoreStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Open reports failure through the error string, which the assertion prints.
    store_ = ScoreStore::Open(path_, error);
    ASSERT_TRUE(store_) << error;
  }

  std::vector<std::pair<std::string, uint32_t>> Ranking() {
    std::vector<std::pair<std::string, uint32_t>> ranking;
    for (const auto& entry : store_->TopTen()) ranking.emplace_back(entry.firstName, entry.score);
    return ranking;
  }

  // Members are initialised in declaration order, so the folder exists before path_ is built.
  // store_ is destroyed first, closing the database before the folder is removed.
  ScratchFolder folder_;
  std::string path_ = folder_.File("scores.db");
  std::unique_ptr<ScoreStore> store_;
};

TEST_F(ScoreStoreTest, HigherFirstAndEqualScoresInArrivalOrder) {
  ASSERT_TRUE(store_->Add(Score("a", 50, "first50")));
  ASSERT_TRUE(store_->Add(Score("b", 70, "only70")));
  ASSERT_TRUE(store_->Add(Score("c", 50, "second50")));
  // The largest 32-bit score is stored and read back unchanged.
  ASSERT_TRUE(store_->Add(Score("d", 4294967295u, "max")));
  using Row = std::pair<std::string, uint32_t>;
  EXPECT_EQ(
      Ranking(),
      (std::vector<Row>{{"max", 4294967295u}, {"only70", 70}, {"first50", 50}, {"second50", 50}}));
  // first50 and second50 tie at 50 and take places 3 and 4 in arrival order.
  EXPECT_EQ(store_->PlaceOf("a", 50), 3);
  EXPECT_EQ(store_->PlaceOf("c", 50), 4);
  EXPECT_EQ(store_->PlaceOf("d", 4294967295u), 1);
}

TEST_F(ScoreStoreTest, OnlyTenAreListedAndPlacesStopAtTen) {
  // Twelve players score 1 to 12, so the ten listed run from 12 down to 3.
  for (uint32_t i = 1; i <= 12; ++i) ASSERT_TRUE(store_->Add(Score("p" + std::to_string(i), i)));
  const auto top = store_->TopTen();
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top.front().score, 12u);
  EXPECT_EQ(top.front().place, 1);
  EXPECT_EQ(top.back().score, 3u);
  EXPECT_EQ(top.back().place, 10);
  EXPECT_EQ(store_->PlaceOf("p3", 3), 10);
  // p2 is eleventh and has no place. p12 is asked with a value it never sent, which also gives
  // nothing.
  EXPECT_EQ(store_->PlaceOf("p2", 2), std::nullopt);
  EXPECT_EQ(store_->PlaceOf("p12", 11), std::nullopt);  // wrong value
  EXPECT_EQ(store_->PlaceOf("nobody", 12), std::nullopt);
}

// A player who sends the same score twice is placed by the newer one, which
// sits below the older equal score.
TEST_F(ScoreStoreTest, PlaceIsOfTheNewestScoreOfThatIdentifierAndValue) {
  ASSERT_TRUE(store_->Add(Score("ann", 40)));
  ASSERT_TRUE(store_->Add(Score("bob", 40)));
  EXPECT_EQ(store_->PlaceOf("ann", 40), 1);
  ASSERT_TRUE(store_->Add(Score("ann", 40)));
  // The second 40 from Ann arrives after Bob's, so it sits at place 3, and PlaceOf reports that
  // newest entry, not her first one at place 1.
  EXPECT_EQ(store_->PlaceOf("ann", 40), 3);
}

TEST_F(ScoreStoreTest, TextIsStoredAsTextAndEmailKeptForTheKeeper) {
  auto tricky = Score("ann", 9, "Robert'); DROP TABLE scores;--");
  ASSERT_TRUE(store_->Add(tricky));
  ASSERT_TRUE(store_->Add(Score("bob", 8)));
  EXPECT_EQ(store_->TopTen().front().firstName, tricky.firstName);
  // Two rows after storing the SQL-like name show the table is still there and the name was kept
  // as plain text.
  EXPECT_EQ(store_->TopTen().size(), 2u);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // The email is not part of TopTen's entries, so it is read straight from the file.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT email FROM scores WHERE identifier = 'ann'", -1, &stmt,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
               "keeper-only@example.org");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(ScoreStoreTest, ReopenedDatabaseKeepsEverything) {
  ASSERT_TRUE(store_->Add(Score("ann", 5)));
  // Resetting the pointer closes the store before the same file is opened again.
  store_.reset();
  std::string error;
  store_ = ScoreStore::Open(path_, error);
  ASSERT_TRUE(store_) << error;
  EXPECT_EQ(store_->PlaceOf("ann", 5), 1);
}

TEST(ScoreStoreOpen, UnwritablePlaceIsReportedNotThrown) {
  std::string error;
  // /dev/null is not a folder, so a file beneath it cannot be created. Open returns null with an
  // error message instead of throwing.
  EXPECT_FALSE(ScoreStore::Open("/dev/null/scores.db", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace courtwise_server
