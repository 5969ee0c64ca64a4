// One partner-link message from ChannelSend at one game to its route at the
// other, over real TCP on loopback: the time a stroke or an event takes to
// reach the partner's game. Each game reads its sockets as the main loop
// does, through its window, polling without waiting.
//
//   link_message_benchmark --benchmark_counters_tabular=true
//
// reports the median, the 99th percentile and the slowest of single messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/context/game_context.h"
#include "game/partner/partner_link.h"
#include "platform/clock/clock.h"
#include "platform/network/posix_network.h"
#include "platform/registry.h"
#include "platform/window/sim_window.h"
#include "tests/support/loopback.h"

namespace {

// Bumped by the ReceivePartnerEvent route of both games. The timed loop snapshots it before each
// send, so any rise means the message reached a route.
int gEventsReceived = 0;

// One side of the link: a simulated window on the shared SimClock and a context whose routes are
// replaced. A partner event only counts, and a partner match start only sets StateMatchPartner and
// reports success.
struct Game {
  explicit Game(platform::SimClock& clock, const std::string& address) : window(clock) {
    ctx->MainWindow = &window;
    ctx->LinkAddress = address;
    ctx->GameState = StateLobby;
    ctx->LinkRoutes.ReceivePartnerEvent = [](GameContext&, std::string_view) { ++gEventsReceived; };
    ctx->LinkRoutes.StartPartnerMatch = [](GameContext& c) {
      c.GameState = StateMatchPartner;
      return true;
    };
  }

  // Drains every event that is ready with a zero wait and passes its descriptor to
  // HandleLinkReadable. It returns as soon as nothing is ready, so it never blocks.
  void Pump() {
    platform::WindowEvent event;
    while (window.WaitEvent(event, 0)) HandleLinkReadable(*ctx, event.descriptor);
  }

  platform::SimWindow window;
  std::unique_ptr<GameContext> ctx = std::make_unique<GameContext>();
};

// Only marks the run as skipped; the caller goes on with its own steps.
void Require(bool condition, benchmark::State& state, const char* what) {
  if (!condition) state.SkipWithError(what);
}

// Pumps until `done`, for at most a second of real time.
template <typename Done>
bool PumpUntil(Game& game, Done done) {
  // Real steady time rather than the SimClock, because the wait is for real sockets.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    game.Pump();
  }
  return true;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

void BM_LinkMessageToPartnerRoute(benchmark::State& state) {
  platform::SimClock clock;
  platform::PosixNetwork network;
  // The Registry is reset before it points at these locals, and reset again at the end so no later
  // code sees pointers to them.
  platform::Registry() = platform::Services{};
  platform::Registry().clock = &clock;
  platform::Registry().network = &network;
  const auto [inviterAddress, invitedAddress] = testing_support::LoopbackPair();
  Game inviter(clock, inviterAddress);
  Game invited(clock, invitedAddress);
  bool linked = true;
  for (Game* game : {&inviter, &invited})
    linked = linked && NetworkCreate(*game->ctx) && NetworkListen(*game->ctx);
  // The && chain stops at the first failing step. The inviter sends the invitation, the invited
  // side is pumped until the exchange is marked, the channels are connected, and it is pumped
  // until its StartPartnerMatch route has run.
  linked = linked && SendInvitation(*inviter.ctx, "bob", invitedAddress, "ann", "7") &&
           PumpUntil(invited, [&] { return invited.ctx->InvitationExchanged; }) &&
           ConnectGameChannels(*inviter.ctx, "bob", invitedAddress, "ann", "7") &&
           PumpUntil(invited, [&] { return invited.ctx->GameState == StateMatchPartner; });
  Require(linked, state, "the two games could not be linked");

  std::vector<double> microseconds;
  for (auto _ : state) {
    const int before = gEventsReceived;
    const auto start = std::chrono::steady_clock::now();
    // The timed span covers the send and the pumping of the invited game until its route has
    // counted the message.
    const bool sent = ChannelSend(*inviter.ctx, 3, "*3 event");
    const bool arrived = sent && PumpUntil(invited, [&] { return gEventsReceived > before; });
    const auto end = std::chrono::steady_clock::now();
    if (!arrived) {
      state.SkipWithError("a message was lost");
      break;
    }
    const double elapsed = std::chrono::duration<double>(end - start).count();
    // With UseManualTime this is the only time reported, so setup and the counters' bookkeeping
    // are left out.
    state.SetIterationTime(elapsed);
    microseconds.push_back(elapsed * 1e6);
  }
  if (!microseconds.empty()) {
    state.counters["median_us"] = Percentile(microseconds, 0.5);
    state.counters["p99_us"] = Percentile(microseconds, 0.99);
    state.counters["max_us"] = Percentile(microseconds, 1.0);
  }
  NetworkTeardown(*inviter.ctx);
  NetworkTeardown(*invited.ctx);
  platform::Registry() = platform::Services{};
}
BENCHMARK(BM_LinkMessageToPartnerRoute)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
