#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/two_games.h"

namespace partner_test {

// Windows virtual-key codes the tests press.
enum Key : uint32_t {
  kTab = 9,
  kEnter = 13,
  kControl = 17,
  kEscape = 27,
  kSpace = 32,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kP = 80,
  kF1 = 112,
  kF3 = 114,
};

// Two games in a partner match over the real partner link: game A ("ann")
// invited game B ("bob") and serves first. Every clip of the partner match,
// the endings and the help are in both game folders; both games run the
// real routes of the link, and the tests drive them as their main loops
// would: keys, 50 ms ticks, and their sockets read only when pumped.
class PartnerMatchTest : public testing_support::TwoGamesTest {
 protected:
  void SetUp() override;

  // The invitation, the game channels and the hello: both games in the match.
  void StartMatch();
  // Lets both games' opening announcements run out.
  void SettleBoth();

  void Press(testing_support::LinkedGame& game, uint32_t key, bool repeat = false,
             bool leftSide = false);
  // One tick of the timer at each game that lets it through, after each has
  // read what arrived.
  void Tick(int count = 1);
  // Ticks of one game only; the other neither reads nor ticks.
  void TickOnly(testing_support::LinkedGame& game, int count = 1);
  // Reads until `game` has nothing more to read for a moment.
  void Deliver(testing_support::LinkedGame& game);

  // The clips started at `game` since `mark`, by name.
  std::vector<std::string> PlayedSince(const testing_support::LinkedGame& game, size_t mark) const;
  bool Heard(const testing_support::LinkedGame& game, size_t mark, const std::string& name) const;
  size_t Mark(const testing_support::LinkedGame& game) const { return game.audio.Calls().size(); }
  // The ball slot in flight at `game`, or -1.
  int BallSlotOf(const testing_support::LinkedGame& game) const;
  // Gives both games one score, seen from A: A's points, games and sets
  // against B's, the game number and sets played.
  void SetScore(int32_t aPoints, int32_t bPoints, int32_t aGames, int32_t bGames,
                int32_t gameNumber = 0);
  // The score messages each game received, in order.
  static std::vector<std::string>& ScoresReceived(const testing_support::LinkedGame& game);

  std::string RecordPath(const testing_support::LinkedGame& game) const;
};

// Length of every clip that speaks.
constexpr uint32_t kVoiceMs = 200;

}  // namespace partner_test
