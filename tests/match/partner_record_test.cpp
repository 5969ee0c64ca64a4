/*
 * Checks the record each linked game keeps of a partner match, in which 17 text fields of ten
 * bytes hold one game's view of the score and court. The fixture starts a match and settles both
 * games, and PointToA makes game B lose a point, runs B's tick and delivers the result to A, so
 * both games rewrite their record. Further tests cover the serving game's F3, which loads both
 * records and deletes them, and the refusal of damaged or short files. The rest check that a
 * failed write keeps the old record, that links and odd logins are not followed, and that nothing
 * is kept without the invitation flag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/context/game_context.h"
#include "game/match/partner_match.h"
#include "game/match/partner_record.h"
#include "tests/match/partner_fixture.h"

namespace partner_test {
namespace {

namespace fs = std::filesystem;
using testing_support::LinkedGame;

// A missing file leaves the stream failed, so the iterator range is empty and an empty string
// comes back.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  // The parent folders are created first so a record can be planted before the game has made its
  // own folder.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// 17 fields of ten bytes: the text, a zero byte, zero bytes after it.
std::string RecordOf(const std::vector<std::string>& fields) {
  std::string bytes;
  for (const std::string& field : fields) {
    std::string padded = field;
    // resize pads short texts with zero bytes and cuts longer ones to ten, so a ten-character text
    // keeps no terminator.
    padded.resize(10, '\0');
    bytes += padded;
  }
  return bytes;
}

class PartnerRecordTest : public PartnerMatchTest {
 protected:
  void SetUp() override {
    PartnerMatchTest::SetUp();
    // Stops SetUp if the match failed to start, so SettleBoth never runs on a half-started pair.
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    SettleBoth();
  }

  // B loses the first point of the match: 15:0 for A.
  void PointToA() {
    PartnerLosePoint(*gameB.ctx);
    TickOnly(gameB);
    Deliver(gameA);
  }
};

TEST_F(PartnerRecordTest, AfterAPointEachGameHoldsItsViewInTheExactFormat) {
  // These three values appear in fields 2, 3 and 7 of A's record below, tying each field to its
  // context member.
  gameA.ctx->playerX = -750;
  gameA.ctx->fatigueLimit = 300;
  gameA.ctx->fatigueCount = 12;
  PointToA();
  EXPECT_EQ(RecordPath(gameA), gameA.ctx->BasePath + "from/s_ann_bob.dat");
  EXPECT_EQ(RecordPath(gameB), gameB.ctx->BasePath + "from/s_bob_ann.dat");
  EXPECT_EQ(ReadAll(RecordPath(gameA)), RecordOf({"2", "-750", "300", "0", "0", "0", "12", "-1",
                                                  "1", "0", "0", "0", "0", "0", "0", "100", "1"}));
  const std::string b = ReadAll(RecordPath(gameB));
  // 17 fields of 10 bytes give 170.
  ASSERT_EQ(b.size(), 170u);
  EXPECT_EQ(b.substr(80, 20), RecordOf({"0", "1"})) << "B's points, then A's";
  EXPECT_EQ(b.substr(70, 10), RecordOf({"0"})) << "B does not serve";
  EXPECT_EQ(b.substr(160, 10), RecordOf({"0"}));
  // No leftover .tmp shows the record is written beside the target and then moved into place.
  EXPECT_FALSE(fs::exists(RecordPath(gameA) + ".tmp"));
  const auto perms = fs::status(gameA.ctx->BasePath + "from").permissions();
  // Only the permission bits are compared, and the folder the game created is expected to be 0755.
  EXPECT_EQ(perms & fs::perms::all, fs::perms(0755)) << "the folder is made when missing";
}

TEST_F(PartnerRecordTest, TheServersF3BringsBackBothRecordsOnceAndTheReceiversDoesNothing) {
  WriteAll(RecordPath(gameA), RecordOf({"2", "0", "200", "3", "1", "1", "0", "-1", "2", "1", "2",
                                        "1", "1", "0", "-300", "200", "1"}));
  WriteAll(RecordPath(gameB), RecordOf({"2", "0", "200", "3", "1", "0", "0", "0", "1", "2", "1",
                                        "2", "0", "1", "0", "100", "0"}));
  // The delivery to A after B's F3 shows that nothing sent from B changes A or removes either
  // file.
  Press(gameB, kF3);  // B does not serve: nothing
  Deliver(gameA);
  EXPECT_TRUE(fs::exists(RecordPath(gameA)));
  EXPECT_TRUE(fs::exists(RecordPath(gameB)));
  EXPECT_EQ(gameB.ctx->Match.playerPoints, 0);

  // Mark saves A's position in the clip log, so Heard looks only at clips played after it.
  const size_t mark = Mark(gameA);
  Press(gameA, kF3);
  Deliver(gameB);
  for (LinkedGame* game : {&gameA, &gameB}) {
    EXPECT_FALSE(fs::exists(RecordPath(*game))) << "loading deletes the file";
    // Field 4 holds "3" and field 5 holds "1" in both records, and both games show these values
    // after loading.
    EXPECT_EQ(game->ctx->Match.gameNumber, 3);
    EXPECT_EQ(game->ctx->Match.setsPlayed, 1);
    EXPECT_EQ(game->ctx->TimerActive, 1u);
    EXPECT_EQ(game->ctx->EndingKind, 3u);
    EXPECT_EQ(game->ctx->OnlineScore, 0u);
  }
  const MatchScore& a = gameA.ctx->Match;
  // A's fields 9 and 10 hold 2 and 1, its own points and then the opponent's, as B's record in the
  // first test shows.
  EXPECT_EQ(a.playerPoints, 2);
  EXPECT_EQ(a.opponentPoints, 1);
  EXPECT_EQ(a.playerGames, 2);
  EXPECT_EQ(a.playerSets, 1);
  // Fields 15, 16, 8 and 17 of A's record carry -300, 200, -1 and 1, and they reach the volume,
  // echo delay, serveReady and iServe.
  EXPECT_EQ(gameA.ctx->PartnerBackgroundVolume, -300);
  EXPECT_EQ(gameA.ctx->EchoDelay, 200);
  EXPECT_EQ(gameA.ctx->iServe, 1);
  EXPECT_EQ(gameA.ctx->serveReady, -1);
  EXPECT_EQ(gameB.ctx->Match.opponentSets, 1);
  EXPECT_EQ(gameB.ctx->iServe, 0);
  EXPECT_TRUE(Heard(gameA, mark, "level1\\s2.vgz")) << "the restored set is voiced";

  const size_t again = Mark(gameA);
  // Both files were deleted by the first load, so nothing is voiced and the score stays at 2.
  Press(gameA, kF3);  // a second F3 finds nothing
  Deliver(gameB);
  EXPECT_FALSE(Heard(gameA, again, "level1\\s2.vgz"));
  EXPECT_EQ(gameA.ctx->Match.playerPoints, 2);
}

// Damaged records: each refuses the whole record, which stays where it was.
TEST_F(PartnerRecordTest, ADamagedRecordIsRefused) {
  // Indices below are 0-based, and the messages print them 1-based to match the field numbers.
  const std::vector<std::string> good = {"2", "0", "200", "3", "1", "1", "0",   "-1", "2",
                                         "1", "2", "1",   "1", "0", "0", "100", "1"};
  struct Damage {
    size_t field;
    const char* value;
  };
  const Damage damages[] = {{1, "9000"}, {2, "0"},  {3, "12"}, {4, "3"},  {7, "5"},   {8, "4"},
                            {9, "-1"},   {10, "8"}, {12, "4"}, {14, "1"}, {15, "450"}};
  for (const Damage& damage : damages) {
    std::vector<std::string> fields = good;
    fields[damage.field] = damage.value;
    // Each case rewrites the whole record from the good fields, so a single field is damaged at a
    // time.
    WriteAll(RecordPath(gameA), RecordOf(fields));
    Press(gameA, kF3);
    EXPECT_TRUE(fs::exists(RecordPath(gameA))) << "field " << damage.field + 1;
    // A game number still at 0 shows that no part of the damaged record was applied.
    EXPECT_EQ(gameA.ctx->Match.gameNumber, 0) << "field " << damage.field + 1;
  }
  // 169 bytes, one short of a full record.
  WriteAll(RecordPath(gameA), RecordOf(good).substr(0, 169));
  Press(gameA, kF3);
  EXPECT_EQ(gameA.ctx->Match.gameNumber, 0) << "a short file";
  WriteAll(RecordPath(gameA), RecordOf(good));
  Press(gameA, kF3);
  // The undamaged record loads, so each refusal above came from the damaged field alone.
  EXPECT_EQ(gameA.ctx->Match.gameNumber, 3) << "the same record undamaged";
}

TEST_F(PartnerRecordTest, AFailedWriteKeepsThePreviousRecord) {
  PointToA();
  const std::string before = ReadAll(RecordPath(gameA));
  ASSERT_EQ(before.size(), 170u);
  // Something the game cannot remove stands where the new record is written first.
  fs::create_directories(RecordPath(gameA) + ".tmp");
  PointToA();
  // The point is still scored although its record could not be written.
  EXPECT_EQ(gameA.ctx->Match.playerPoints, 2);
  EXPECT_EQ(ReadAll(RecordPath(gameA)), before);
}

TEST_F(PartnerRecordTest, NothingIsWrittenOutsideTheFolderOrWithoutAFolderOfItsOwn) {
  const fs::path elsewhere = gameA.folder / "elsewhere";
  fs::create_directories(elsewhere);
  // The game's folder is replaced by a link that points elsewhere.
  fs::create_directory_symlink(elsewhere, gameA.ctx->BasePath + "from");
  PointToA();
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "a link in place of the folder is not followed";

  // The link is removed so the second half checks that a missing folder is not created for a bad
  // login.
  fs::remove(gameA.ctx->BasePath + "from");
  gameA.ctx->PartnerLogin = "../x";
  // A login that climbs out of the folder gives no record path at all.
  EXPECT_EQ(RecordPath(gameA), "");
  PointToA();
  EXPECT_FALSE(fs::exists(gameA.ctx->BasePath + "from"));
  EXPECT_FALSE(fs::exists(gameA.ctx->BasePath + "x.dat"));
}

TEST_F(PartnerRecordTest, WithoutTheInvitationExchangedNoRecordIsKept) {
  gameA.ctx->InvitationExchanged = false;
  PointToA();
  // The point still counts.
  EXPECT_EQ(gameA.ctx->Match.playerPoints, 1);
  EXPECT_FALSE(fs::exists(RecordPath(gameA)));
}

}  // namespace
}  // namespace partner_test
