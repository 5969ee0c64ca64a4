#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "platform/audio/sim_audio_device.h"
#include "platform/clock/clock.h"
#include "platform/network/posix_network.h"
#include "platform/window/sim_window.h"

// Two games in one test, joined by the real partner link over TCP on the
// process's own loopback pair (tests/support/loopback.h). Each game has its
// own context, simulated window and sound device, game folder and link
// address; they share the virtual clock. Nothing runs by itself: a game
// reads its sockets only when the test pumps it, so a message is held on
// its way simply by not pumping the game it goes to.
//
//   class MyTest : public testing_support::TwoGamesTest {};
//   TEST_F(MyTest, Something) {
//     RecordRoutes(gameA);  // or fill gameA.ctx->LinkRoutes with real modules
//     ASSERT_TRUE(NetworkCreate(*gameA.ctx) && NetworkListen(*gameA.ctx));
//     ...
//     ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
//   }

namespace testing_support {

struct LinkedGame {
  LinkedGame(platform::SimClock& clock, const std::string& address, const std::string& name);
  ~LinkedGame();

  // Handles every readable socket of this game, the way the main loop
  // would, until none is left (or kPumpLimit, so that a socket that stays
  // readable fails a test instead of hanging it); virtual time does not
  // move. Returns how many were handled.
  int Pump();
  static constexpr int kPumpLimit = 10000;

  platform::SimWindow window;
  platform::SimAudioDevice audio;
  std::unique_ptr<GameContext> ctx = std::make_unique<GameContext>();
  std::filesystem::path folder;
  std::string address;
  // What RecordRoutes saw arrive, one line per route call, in order:
  // "PartnerLost", "ReceiveScore ^12", "PlaceBall 3 4 1", "ChatPartnerWriting 1"...
  std::vector<std::string> routes;
  // What the routes that answer return while recorded.
  bool startPartnerMatchAnswer = true;
  bool chatOpenAnswer = true;
};

class TwoGamesTest : public ::testing::Test {
 protected:
  TwoGamesTest();
  ~TwoGamesTest() override;

  // Fills every route of the game with a recorder into game.routes.
  // StartPartnerMatch also sets the state to StateMatchPartner when it
  // answers true, as the real one does.
  static void RecordRoutes(LinkedGame& game);
  // Both games into the lobby state with a link that listens: what the
  // lobby does on entry.
  void OpenBothLinks();
  // Pumps `game` until `done` holds, for at most `limitMs` of real time
  // (the kernel, not the game, decides when bytes arrive). False on time-out.
  bool PumpUntil(LinkedGame& game, const std::function<bool()>& done, int limitMs = 5000);
  // Pumps both games until neither has had anything to read for `quietMs`;
  // a failure when they never fall quiet.
  void Settle(int quietMs = 50);
  static constexpr int kSettleLimitSeconds = 3;

  platform::SimClock clock;
  platform::PosixNetwork network;
  LinkedGame gameA;
  LinkedGame gameB;
};

}  // namespace testing_support
