/*
 * Drives two in-process games through the partner invitation and the match setup, and gives tests
 * raw TCP connections for traffic a game would not produce. The constructor starts recording
 * routes for both games and gives each player a name. Invite must succeed before EstablishMatch
 * can: EstablishMatch calls it, then connects the game channels. The raw helpers record each
 * opened descriptor in rawSockets, and the destructor closes them.
 */
#include "tests/partner/link_fixture.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "game/partner/partner_link.h"
#include "tests/support/loopback.h"

namespace testing_support {

LinkFixture::LinkFixture() {
  RecordRoutes(gameA);
  RecordRoutes(gameB);
  gameA.ctx->PlayerFirstName = "Ann";
  gameA.ctx->PlayerLastName = "Lee";
  gameB.ctx->PlayerFirstName = "Bob";
  gameB.ctx->PlayerLastName = "Ray";
}

LinkFixture::~LinkFixture() {
  // Only descriptors that RawConnect opened successfully are in rawSockets, so every one here is
  // open.
  for (int descriptor : rawSockets) network.Close(descriptor);
}

void LinkFixture::Invite() {
  OpenBothLinks();
  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  ASSERT_TRUE(ChannelSend(*gameB.ctx, kInvitationChannel, "1"));
  ASSERT_TRUE(PumpUntil(gameA, [&] { return !gameA.routes.empty(); }));
  // A must route exactly one thing, the acceptance, and nothing else.
  ASSERT_EQ(gameA.routes, std::vector<std::string>{"PartnerAccepted"});
  // Both route lists are emptied so each test starts from a clean record.
  gameA.routes.clear();
  gameB.routes.clear();
}

void LinkFixture::EstablishMatch() {
  ASSERT_NO_FATAL_FAILURE(Invite());
  ASSERT_TRUE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  gameA.ctx->GameState = StateMatchPartner;
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  // Settle runs after B's first route so that any further routes arrive before the exact match
  // below.
  Settle();
  ASSERT_EQ(gameB.routes, std::vector<std::string>{"StartPartnerMatch"});
  // Each of the kLinkChannels channels must be busy at B, not just the first one connected.
  for (int channel = 0; channel < kLinkChannels; ++channel)
    ASSERT_TRUE(gameB.ctx->ChannelBusy[size_t(channel)]) << "channel " << channel;
  gameA.routes.clear();
  gameB.routes.clear();
}

std::string LinkFixture::StrangerAddress() {
  // The address keeps the first loopback address of the pair and changes only its final character,
  // so it stays in the same block.
  std::string address = LoopbackPair().first;
  address.back() = '4';
  return address;
}

int LinkFixture::RawConnect(const LinkedGame& game, int channel, const std::string& source) {
  // Each channel has its own port: channel 3 connects to kFirstLinkPort + 3.
  const int descriptor =
      network.Connect(game.address, uint16_t(kFirstLinkPort + channel), source, 1000);
  if (descriptor >= 0) rawSockets.push_back(descriptor);
  return descriptor;
}

void LinkFixture::RawSend(int descriptor, std::string_view bytes) {
  ASSERT_TRUE(network.SendAll(descriptor, bytes, 1000));
}

bool LinkFixture::RawClosedByPeer(int descriptor, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  char byte;
  while (std::chrono::steady_clock::now() < deadline) {
    // Both games are pumped on every turn, so the game can read the raw bytes and close the
    // connection.
    gameA.Pump();
    gameB.Pump();
    // Reads one byte at a time; any data bytes that arrive are discarded until the peer closes.
    const platform::Received got = network.Receive(descriptor, std::span(&byte, 1));
    if (got.kind == platform::Received::Kind::Closed) return true;
    pollfd fd{descriptor, POLLIN, 0};
    // Waits at most 1 ms for input, so the loop does not spin.
    poll(&fd, 1, 1);
  }
  return false;
}

}  // namespace testing_support
