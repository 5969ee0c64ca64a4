#pragma once

#include <string>
#include <vector>

#include "tests/support/two_games.h"

namespace testing_support {

// The partner link between game A (the inviter) and game B (the invited
// game), every route recorded, plus a raw TCP peer for what a game would
// never send.
class LinkFixture : public TwoGamesTest {
 protected:
  LinkFixture();

  // A invites B, B's "1" reaches A's lobby. Routes are cleared afterwards.
  void Invite();
  // Invite(), then A connects the game channels and both are in the match.
  void EstablishMatch();
  // A third address of this process's own loopback block, for a stranger.
  static std::string StrangerAddress();

  // A raw connection to `game`'s port of `channel`, from `source`.
  int RawConnect(const LinkedGame& game, int channel, const std::string& source);
  void RawSend(int descriptor, std::string_view bytes);
  // True once the game has closed the raw connection (within `limitMs`).
  bool RawClosedByPeer(int descriptor, int limitMs = 3000);

  std::vector<int> rawSockets;
  ~LinkFixture() override;
};

}  // namespace testing_support
