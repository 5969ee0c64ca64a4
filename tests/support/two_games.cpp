/*
 * Builds two games in one process, each with its own context, scratch folder and simulated
 * devices, joined by the real partner link. A process-wide map from context to LinkedGame lets
 * capture-free route recorders log into the right game. The fixture points the registry at its own
 * clock and network when it is built. When it is destroyed, it empties both games' routes, tears
 * both links down and then resets the registry.
 */
#include "tests/support/two_games.h"

#include <chrono>
#include <map>
#include <thread>

#include "game/partner/partner_link.h"
#include "platform/registry.h"
#include "tests/support/loopback.h"

namespace testing_support {

namespace {

// The recording routes are plain functions: they find their game here.
std::map<const GameContext*, LinkedGame*>& Games() {
  // An entry lives from a LinkedGame's constructor to its destructor; at() throws for a context
  // that was never registered.
  static std::map<const GameContext*, LinkedGame*> games;
  return games;
}

void Note(GameContext& ctx, std::string line) {
  Games().at(&ctx)->routes.push_back(std::move(line));
}

// Joins the process id, the current test's name with each non-alphanumeric character turned into
// '_', and the game's name, so a test named "Pause/1" gives game A a folder ending in
// "-Pause_1-A".
std::string ScratchFolder(const std::string& name) {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : test) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return (std::filesystem::temp_directory_path() /
          ("courtwise-test-" + std::to_string(::getpid()) + "-" + test + "-" + name))
      .string();
}

}  // namespace

LinkedGame::LinkedGame(platform::SimClock& clock, const std::string& linkAddress,
                       const std::string& name)
    : window(clock), audio(clock), folder(ScratchFolder(name)), address(linkAddress) {
  // Removes anything already at this path before making the folder afresh and empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ctx->BasePath = folder.string() + "/";
  ctx->MainWindow = &window;
  ctx->SoundDevice = &audio;
  ctx->LinkAddress = address;
  Games()[ctx.get()] = this;
}

LinkedGame::~LinkedGame() {
  Games().erase(ctx.get());
  std::filesystem::remove_all(folder);
}

int LinkedGame::Pump() {
  int handled = 0;
  platform::WindowEvent event;
  // A zero timeout takes only events already queued, so the loop stops once the queue is empty;
  // events of other kinds are drained without counting toward the limit.
  while (handled < kPumpLimit && window.WaitEvent(event, 0)) {
    if (event.kind == platform::WindowEvent::Kind::Readable &&
        HandleLinkReadable(*ctx, event.descriptor))
      ++handled;
  }
  return handled;
}

TwoGamesTest::TwoGamesTest()
    : gameA(clock, LoopbackPair().first, "A"), gameB(clock, LoopbackPair().second, "B") {
  platform::Registry() = platform::Services{};
  platform::Registry().clock = &clock;
  platform::Registry().network = &network;
}

TwoGamesTest::~TwoGamesTest() {
  // Routes are emptied before teardown, so teardown runs with no recorder attached; the registry
  // is reset only after both teardowns.
  gameA.ctx->LinkRoutes = LinkRoutes{};
  gameB.ctx->LinkRoutes = LinkRoutes{};
  NetworkTeardown(*gameA.ctx);
  NetworkTeardown(*gameB.ctx);
  platform::Registry() = platform::Services{};
}

void TwoGamesTest::RecordRoutes(LinkedGame& game) {
  LinkRoutes& r = game.ctx->LinkRoutes;
  r.ReceiveInvitation = [](GameContext& c, std::string_view rest) {
    Note(c, "ReceiveInvitation " + std::string(rest));
  };
  r.PartnerAccepted = [](GameContext& c) { Note(c, "PartnerAccepted"); };
  r.PartnerDeclined = [](GameContext& c) { Note(c, "PartnerDeclined"); };
  r.InvitationChannelClosed = [](GameContext& c) { Note(c, "InvitationChannelClosed"); };
  r.StartPartnerMatch = [](GameContext& c) {
    Note(c, "StartPartnerMatch");
    // The answer is read at call time, so a test may change it between calls.
    const bool started = Games().at(&c)->startPartnerMatchAnswer;
    if (started) c.GameState = StateMatchPartner;
    return started;
  };
  r.LeaveLobby = [](GameContext& c) { Note(c, "LeaveLobby"); };
  r.LobbyRemove = [](GameContext& c) {
    Note(c, "LobbyRemove");
    return true;
  };
  r.QuitSpeechServer = [](GameContext& c) { Note(c, "QuitSpeechServer"); };
  r.PartnerLost = [](GameContext& c) { Note(c, "PartnerLost"); };
  r.ReceiveScore = [](GameContext& c, std::string_view text) {
    Note(c, "ReceiveScore " + std::string(text));
  };
  r.ReceivePartnerEvent = [](GameContext& c, std::string_view text) {
    Note(c, "ReceivePartnerEvent " + std::string(text));
  };
  r.PausePartnerMatch = [](GameContext& c) { Note(c, "PausePartnerMatch"); };
  r.ResumePartnerMatch = [](GameContext& c) { Note(c, "ResumePartnerMatch"); };
  r.PlaceBall = [](GameContext& c, int h, int p, bool fromPartner) {
    Note(c, "PlaceBall " + std::to_string(h) + " " + std::to_string(p) + " " +
                std::to_string(int(fromPartner)));
  };
  r.LoadPartnerRecord = [](GameContext& c) { Note(c, "LoadPartnerRecord"); };
  r.ChatOpen = [](GameContext& c) {
    Note(c, "ChatOpen");
    return Games().at(&c)->chatOpenAnswer;
  };
  r.ChatClose = [](GameContext& c) { Note(c, "ChatClose"); };
  r.ChatReceive = [](GameContext& c, std::string_view text) {
    Note(c, "ChatReceive " + std::string(text));
  };
  r.ChatPartnerWriting = [](GameContext& c, bool writing) {
    Note(c, "ChatPartnerWriting " + std::to_string(int(writing)));
  };
}

void TwoGamesTest::OpenBothLinks() {
  for (LinkedGame* game : {&gameA, &gameB}) {
    game->ctx->GameState = StateLobby;
    game->ctx->ChannelBusy.fill(false);
    // ASSERT_TRUE returns only from this helper: if game A fails, game B stays unopened, and the
    // test goes on unless it checks HasFatalFailure.
    ASSERT_TRUE(NetworkCreate(*game->ctx));
    ASSERT_TRUE(NetworkListen(*game->ctx)) << "listening on " << game->address;
  }
}

bool TwoGamesTest::PumpUntil(LinkedGame& game, const std::function<bool()>& done, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    // Pumps before testing done and checks the deadline only after done, so a condition met on the
    // last pump still counts.
    game.Pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TwoGamesTest::Settle(int quietMs) {
  const auto start = std::chrono::steady_clock::now();
  auto quietSince = start;
  while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(quietMs)) {
    // Either game handling anything restarts the quiet window; with the default 50 ms, the loop
    // ends 50 ms after the last busy pump.
    if (gameA.Pump() + gameB.Pump() > 0) quietSince = std::chrono::steady_clock::now();
    // Measured from the start, so games that keep each other busy fail after kSettleLimitSeconds
    // instead of hanging; ADD_FAILURE does not stop the test.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kSettleLimitSeconds)) {
      ADD_FAILURE() << "the games never fell quiet: a socket stays readable";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace testing_support
