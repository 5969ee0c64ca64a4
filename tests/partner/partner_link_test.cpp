// The partner link between two games over real TCP: the handshake, the
// accept and close rules, the teardown, and the peers a game must not
// trust.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game/partner/partner_link.h"
#include "game/shell/main_loop.h"
#include "platform/audio/riff_wave.h"
#include "platform/registry.h"
#include "tests/partner/link_fixture.h"
#include "tests/support/sim_platform.h"

namespace {

using testing_support::LinkedGame;
using Strings = std::vector<std::string>;

// Adds helpers for the alert wave that a game plays when a connection arrives, and counts how
// often each game played it.
class PartnerLinkTest : public testing_support::LinkFixture {
 protected:
  // The alert file in the game's folder, `milliseconds` long.
  static void WriteAlert(LinkedGame& game, uint32_t milliseconds) {
    // The alert's length is what tests measure on the simulated clock to tell a blocking alert
    // from a non-blocking one.
    const auto bytes = platform::BuildRiffWave(
        testing_support::PcmFormat(22050, 1), testing_support::ToneSamples(22050, 1, milliseconds));
    // The directory is created first, because the ofstream below does not create directories.
    std::filesystem::create_directories(game.folder / "level3");
    std::ofstream(game.folder / "level3/reminder.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Scans the simulated audio device's calls for wave-file plays of this game's own reminder.wav.
  // The full path is compared, so the other game's alert never counts.
  static size_t AlertsPlayed(const LinkedGame& game) {
    size_t alerts = 0;
    for (const auto& call : game.audio.Calls()) {
      if (call.op == platform::SimAudioDevice::Op::WaveFile &&
          call.name == game.ctx->BasePath + "level3/reminder.wav")
        ++alerts;
    }
    return alerts;
  }
};

TEST_F(PartnerLinkTest, InvitationIsAskedAfterTheAlertHasPlayedToItsEnd) {
  // With a 400 ms alert, the elapsed virtual time shows whether receiving waited for it.
  WriteAlert(gameB, 400);
  OpenBothLinks();
  const uint64_t before = clock.NowMs();
  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  // Pumps B until its first route is recorded.
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));

  // The route carries the inviter's login and names, separated by bars.
  EXPECT_EQ(gameB.routes, Strings{"ReceiveInvitation ann|Ann|Lee"});
  EXPECT_EQ(AlertsPlayed(gameB), 1u);
  EXPECT_EQ(clock.NowMs() - before, 400u) << "the channel-7 alert holds the game until it ends";
  // Receiving an invitation marks B as the accepting side and channel 7 as busy.
  EXPECT_TRUE(gameB.ctx->AcceptedSide);
  EXPECT_TRUE(gameB.ctx->InvitationExchanged);
  EXPECT_TRUE(gameB.ctx->ChannelBusy[kInvitationChannel]);
  // The sender of an invitation plays no alert.
  EXPECT_EQ(AlertsPlayed(gameA), 0u);
}

TEST_F(PartnerLinkTest, YesConnectsTheGameChannelsAndTheHelloStartsTheInvitedMatch) {
  // Runs the whole invitation, answer and hello sequence of the link fixture.
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  EXPECT_EQ(gameB.ctx->PartnerLogin, "ann");
  EXPECT_EQ(gameA.ctx->PartnerLogin, "bob");
  EXPECT_EQ(gameB.ctx->Link.inviterAddress, gameA.address)
      << "connections leave from the link address";
  EXPECT_TRUE(gameB.ctx->AcceptedSide);
  EXPECT_FALSE(gameA.ctx->AcceptedSide);
  // B was invited, so it does not serve first.
  EXPECT_EQ(gameB.ctx->iServe, 0) << "the inviter serves first";
  // The game channels are the indices below kInvitationChannel; after the hello each is connected
  // on the inviter.
  for (int channel = 0; channel < kInvitationChannel; ++channel)
    EXPECT_TRUE(gameA.ctx->ChannelBusy[size_t(channel)]) << "channel " << channel;
  // The game-channel connections that follow the invitation do not raise alerts of their own.
  EXPECT_EQ(AlertsPlayed(gameB), 1u) << "only channel 7 alerts once an invitation arrived";

  // Both directions of every channel now carry messages.
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 3, "*3 from A"));
  ASSERT_TRUE(ChannelSend(*gameB.ctx, 3, "*3 from B"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  ASSERT_TRUE(PumpUntil(gameA, [&] { return !gameA.routes.empty(); }));
  // Channel 3's "*" messages are routed as ReceivePartnerEvent, with the raw text appended.
  EXPECT_EQ(gameB.routes, Strings{"ReceivePartnerEvent *3 from A"});
  EXPECT_EQ(gameA.routes, Strings{"ReceivePartnerEvent *3 from B"});
}

TEST_F(PartnerLinkTest, NoReachesTheInviterAsADecline) {
  OpenBothLinks();
  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  // "2" on the invitation channel is the invited game's refusal.
  ASSERT_TRUE(ChannelSend(*gameB.ctx, kInvitationChannel, "2"));
  ASSERT_TRUE(PumpUntil(gameA, [&] { return !gameA.routes.empty(); }));
  EXPECT_EQ(gameA.routes, Strings{"PartnerDeclined"});
}

// What the invited game does with the hello that follows its "yes".
struct HelloCase {
  const char* name;
  // The first field of the hello; the invited game checks it as a login before starting the match.
  std::string helloFirst;
  // The value B's StartPartnerMatch route reports back to the link.
  bool matchStarts;  // what StartPartnerMatch answers
  // Routes expected on B, in order.
  Strings routes;
  // B's PartnerLogin after the hello has been handled.
  std::string partnerLogin;  // afterwards
};

// Prints the case by name in gtest output.
void PrintTo(const HelloCase& c, std::ostream* os) {
  *os << c.name;
}

class HelloTest : public PartnerLinkTest, public ::testing::WithParamInterface<HelloCase> {};

TEST_P(HelloTest, OnlyAWellFormedHelloWithAValidLoginStartsTheMatch) {
  const HelloCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Invite());
  // Sets up B so that its StartPartnerMatch route reports whether the match could start.
  gameB.startPartnerMatchAnswer = c.matchStarts;
  // Preset to 1, so a reset to 0 shows that the match really started. "MatchCannotStart" leaves it
  // at 1 because LeaveLobby follows.
  gameB.ctx->iServe = 1;
  // Connects every game channel and sends the hello with c.helloFirst as its first field.
  ASSERT_TRUE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, c.helloFirst, "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  Settle();
  EXPECT_EQ(gameB.routes, c.routes);
  EXPECT_EQ(gameB.ctx->PartnerLogin, c.partnerLogin);
  EXPECT_EQ(gameB.ctx->iServe, c.routes == Strings{"StartPartnerMatch"} ? 0 : 1);
}

// Only "ann" is accepted. A path, upper case, 7 characters, empty and an inner blank are each
// rejected with LeaveLobby, and B's PartnerLogin stays empty.
INSTANTIATE_TEST_SUITE_P(
    Hellos, HelloTest,
    ::testing::Values(
        HelloCase{"Valid", "ann", true, {"StartPartnerMatch"}, "ann"},
        HelloCase{"MatchCannotStart", "ann", false, {"StartPartnerMatch", "LeaveLobby"}, "ann"},
        HelloCase{"PathInLogin", "../x", true, {"LeaveLobby"}, ""},
        HelloCase{"UpperCase", "Ann", true, {"LeaveLobby"}, ""},
        HelloCase{"TooLong", "annlee7", true, {"LeaveLobby"}, ""},
        HelloCase{"Empty", "", true, {"LeaveLobby"}, ""},
        HelloCase{"Spaced", "an n", true, {"LeaveLobby"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A hello without a bar, as only a foreign peer could send it.
TEST_F(PartnerLinkTest, HelloWithoutBarLeavesTheLobby) {
  ASSERT_NO_FATAL_FAILURE(Invite());
  // Preset, so it can be seen that a malformed hello writes nothing.
  gameB.ctx->PartnerLogin = "old";
  // Connects to channel 0 from A's address, so the connection is not refused as coming from a
  // stranger.
  const int game = RawConnect(gameB, 0, gameA.address);
  ASSERT_GE(game, 0);
  // Five bytes, including a trailing NUL, and no "|" separator.
  RawSend(game, std::string("!ann\0", 5));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  Settle();
  EXPECT_EQ(gameB.routes, Strings{"LeaveLobby"});
  EXPECT_EQ(gameB.ctx->PartnerLogin, "old");
}

TEST_F(PartnerLinkTest, AnInvalidPartnerLoginConnectsNothing) {
  ASSERT_NO_FATAL_FAILURE(Invite());
  // The login is checked before anything is connected.
  EXPECT_FALSE(ConnectGameChannels(*gameA.ctx, "../../x", gameB.address, "ann", "7"));
  EXPECT_TRUE(gameA.ctx->PartnerLogin.empty());
  Settle();
  EXPECT_TRUE(gameB.routes.empty());
  // B accepted no connection on channel 0.
  EXPECT_FALSE(gameB.ctx->ChannelBusy[0]);
}

TEST_F(PartnerLinkTest, TeardownClosesEverythingAndTwiceIsHarmless) {
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  // Set by hand, so that teardown can be seen clearing it.
  gameA.ctx->InvitationExchanged = true;
  NetworkTeardown(*gameA.ctx);
  // Each teardown records two routes, quitting the speech server and then removing the player from
  // the lobby.
  EXPECT_EQ(gameA.routes, (Strings{"QuitSpeechServer", "LobbyRemove"}));
  EXPECT_FALSE(gameA.ctx->InvitationExchanged);
  for (int channel = 0; channel < kLinkChannels; ++channel)
    EXPECT_FALSE(gameA.ctx->ChannelBusy[size_t(channel)]);
  EXPECT_FALSE(ChannelSend(*gameA.ctx, 0, "^1"));
  EXPECT_FALSE(ChannelSend(*gameA.ctx, kChatChannel, "hello"));

  // A second teardown repeats both routes and fails nothing.
  NetworkTeardown(*gameA.ctx);
  EXPECT_EQ(gameA.routes,
            (Strings{"QuitSpeechServer", "LobbyRemove", "QuitSpeechServer", "LobbyRemove"}));

  // The partner learns of it from the closed connections: every game channel
  // reports the lost partner, the invitation channel its close.
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() >= 8; }));
  Settle();
  EXPECT_EQ(std::count(gameB.routes.begin(), gameB.routes.end(), "PartnerLost"), 7);
  EXPECT_EQ(std::count(gameB.routes.begin(), gameB.routes.end(), "InvitationChannelClosed"), 1);
  EXPECT_FALSE(gameB.ctx->ChannelBusy[kInvitationChannel]);
  // B's side of the channels is gone too.
  EXPECT_FALSE(ChannelSend(*gameB.ctx, 3, "*3x"));
}

TEST_F(PartnerLinkTest, ListenersFailOnAPortAnotherProgramHolds) {
  platform::PosixNetwork other;
  // A different PosixNetwork takes the port of A's channel 4 before A's link opens.
  const int holder = other.Listen(gameA.address, kFirstLinkPort + 4, 5);
  ASSERT_GE(holder, 0);
  // Puts A in the lobby before its link is created.
  gameA.ctx->GameState = StateLobby;
  ASSERT_TRUE(NetworkCreate(*gameA.ctx));
  // Listening stops at the first port it cannot take.
  EXPECT_FALSE(NetworkListen(*gameA.ctx));
  other.Close(holder);
  // The listeners opened before the failure still listen.
  EXPECT_GE(RawConnect(gameA, 0, StrangerAddress()), 0);
}

TEST_F(PartnerLinkTest, NothingOpensBeforeTheLinkIsCreated) {
  // Without NetworkCreate every call fails instead of opening a socket.
  EXPECT_FALSE(NetworkListen(*gameA.ctx));
  EXPECT_FALSE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  EXPECT_FALSE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  EXPECT_FALSE(ChannelSend(*gameA.ctx, 0, "&"));
  // Removes the registered network service before trying again.
  platform::Registry().network = nullptr;
  EXPECT_FALSE(NetworkCreate(*gameA.ctx)) << "no network service, no link";
}

TEST_F(PartnerLinkTest, InvitationToAnAddressWhereNobodyListensFails) {
  gameA.ctx->GameState = StateLobby;
  ASSERT_TRUE(NetworkCreate(*gameA.ctx));
  ASSERT_TRUE(NetworkListen(*gameA.ctx));
  // B never listened, so nothing answers at its address.
  EXPECT_FALSE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  EXPECT_FALSE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, "ann", "7"));
}

// What ChannelSend and the handshakes refuse instead of cutting.
TEST_F(PartnerLinkTest, MessagesTooLongForTheirBufferAreRefusedWhole) {
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  // 999 characters is the largest chat message accepted: 1000 is refused whole rather than cut.
  EXPECT_FALSE(ChannelSend(*gameA.ctx, kChatChannel, std::string(1000, 'a')));
  // Channel indices outside 0 to kLinkChannels - 1 are refused.
  EXPECT_FALSE(ChannelSend(*gameA.ctx, 8, "*3"));
  EXPECT_FALSE(ChannelSend(*gameA.ctx, -1, "*3"));
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, std::string(999, 'a')));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  Settle();
  // The 999-character message arrives intact.
  EXPECT_EQ(gameB.routes, Strings{"ChatReceive " + std::string(999, 'a')});
}

TEST_F(PartnerLinkTest, HandshakesTooLongForTheirBufferAreRefusedWhole) {
  // Opens both games' links without any invitation yet.
  OpenBothLinks();
  // "!" + login + "|Ann|Lee": 199 characters fit, 200 do not.
  const std::string login(199 - 1 - std::string("|Ann|Lee").size(), 'a');
  // The login is 199 - 1 - 8 = 190 characters, so the invitation is 199 characters long; one more
  // letter makes 200, which is refused.
  EXPECT_FALSE(SendInvitation(*gameA.ctx, "bob", gameB.address, login + "a", "7"));
  // A 100-character address is refused too, and nothing reaches B.
  EXPECT_FALSE(SendInvitation(*gameA.ctx, "bob", std::string(100, '1'), "ann", "7"));
  Settle();
  EXPECT_TRUE(gameB.routes.empty());
  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, login, "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  EXPECT_EQ(gameB.routes, Strings{"ReceiveInvitation " + login + "|Ann|Lee"});
  // "!" + first + "|" + second.
  EXPECT_FALSE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, std::string(197, 'a'), "7"));
  // The hello "!" + 196 + "|" + "7" is 199 characters and fits; with 197 it is 200 and is refused.
  EXPECT_TRUE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, std::string(196, 'a'), "7"));
}

TEST_F(PartnerLinkTest, SendsBeforeConnectingFail) {
  // The links listen, but no channel is connected yet.
  OpenBothLinks();
  for (int channel = 0; channel < kLinkChannels; ++channel)
    EXPECT_FALSE(ChannelSend(*gameA.ctx, channel, "x")) << "channel " << channel;
}

// The invited game accepts one connection per channel; a second one to a
// busy channel waits in the listener's backlog, unread, until the channel
// is free again.
TEST_F(PartnerLinkTest, ASecondConnectionToABusyChannelWaitsInTheBacklog) {
  OpenBothLinks();
  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  gameB.routes.clear();

  // Channel 7 is already taken by A's invitation.
  const int third = RawConnect(gameB, kInvitationChannel, StrangerAddress());
  ASSERT_GE(third, 0) << "the connect succeeds: the kernel completes it in the backlog";
  // Thirteen bytes: the 12 characters of the literal plus its terminating NUL.
  RawSend(third, std::string("!eve|Eve|Sky", 13));
  // Gives the bytes time to arrive, so the check below would see any wake-up they caused.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  platform::WindowEvent event;
  // WaitEvent with a zero timeout only polls; it returns false when nothing is pending.
  EXPECT_FALSE(gameB.window.WaitEvent(event, 0))
      << "a connection it cannot take must not wake the game";
  Settle();
  EXPECT_TRUE(gameB.routes.empty());
  // Still open: the unaccepted connection waits rather than being refused.
  EXPECT_FALSE(RawClosedByPeer(third, 50));

  // Once the first inviter's channel 7 closes, the waiting one is accepted.
  gameA.ctx->LinkRoutes = LinkRoutes{};
  // A's route callbacks are emptied beforehand, so this teardown records nothing on A. It closes
  // A's channel 7, which frees B's.
  NetworkTeardown(*gameA.ctx);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() >= 2; }));
  // The close is routed first, then the connection that was waiting is accepted and its invitation
  // read.
  EXPECT_EQ(gameB.routes, (Strings{"InvitationChannelClosed", "ReceiveInvitation eve|Eve|Sky"}));
  EXPECT_TRUE(gameB.ctx->ChannelBusy[kInvitationChannel]);
}

TEST_F(PartnerLinkTest, ConnectionsWaitingInTheBacklogAreDroppedWithTheListener) {
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  // Channel 3 is busy with the match, so this connection stays queued on A's listener.
  const int waiting = RawConnect(gameA, 3, StrangerAddress());
  ASSERT_GE(waiting, 0);
  Settle();
  NetworkTeardown(*gameA.ctx);
  // Teardown closes the listener, and the queued connection with it.
  EXPECT_TRUE(RawClosedByPeer(waiting));
}

// Channel 7 closed by either game, in every situation of the lobby and the
// match: the other game hears of it once; the game channels are not lost.
struct ClosedInvitationCase {
  const char* name;
  // True runs the full match setup; false stops right after the invitation arrives.
  bool establishMatch;  // false: the answer is still due
  // Chooses which game shuts its end of channel 7.
  bool inviterCloses;
};

void PrintTo(const ClosedInvitationCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedInvitationTest : public PartnerLinkTest,
                             public ::testing::WithParamInterface<ClosedInvitationCase> {};

TEST_P(ClosedInvitationTest, TheOtherGameHearsTheInvitationChannelClose) {
  const ClosedInvitationCase& c = GetParam();
  // Sets up the situation the case asks for before channel 7 is shut.
  if (c.establishMatch) {
    ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  } else {
    OpenBothLinks();
    ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
    ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
    gameB.routes.clear();
  }
  LinkedGame& closer = c.inviterCloses ? gameA : gameB;
  LinkedGame& other = c.inviterCloses ? gameB : gameA;
  // The inviter's channel 7 is the connection it opened; the invited game's is the one it
  // accepted.
  const LinkConnection& ours = c.inviterCloses ? closer.ctx->Link.connecting[kInvitationChannel]
                                               : closer.ctx->Link.accepted[kInvitationChannel];
  ASSERT_GE(ours.descriptor, 0);
  ::shutdown(ours.descriptor, SHUT_RDWR);

  ASSERT_TRUE(PumpUntil(other, [&] { return !other.routes.empty(); }));
  Settle();
  EXPECT_EQ(other.routes, Strings{"InvitationChannelClosed"});
  // A shutdown on both directions also makes the closer's own socket read end-of-stream, so it
  // routes the close as well.
  EXPECT_EQ(closer.routes, Strings{"InvitationChannelClosed"}) << "its own end reads the close too";
  EXPECT_FALSE(gameB.ctx->ChannelBusy[kInvitationChannel])
      << "the invited game may be invited again";
  if (c.establishMatch) {
    // Channel 5's "#12" is routed on B as PlaceBall 1 2 1, its second route after the close.
    ASSERT_TRUE(ChannelSend(*gameA.ctx, 5, "#12"));
    ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() == 2; }));
    EXPECT_EQ(gameB.routes.back(), "PlaceBall 1 2 1") << "the match goes on";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Situations, ClosedInvitationTest,
    ::testing::Values(ClosedInvitationCase{"AnswerDueInviterCloses", false, true},
                      ClosedInvitationCase{"AnswerDueInvitedCloses", false, false},
                      ClosedInvitationCase{"MatchInviterCloses", true, true},
                      ClosedInvitationCase{"MatchInvitedCloses", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartnerLinkTest, AGameChannelClosingInTheLobbyLeavesTheLobby) {
  ASSERT_NO_FATAL_FAILURE(Invite());
  // B refuses to start the match, so it stays in the lobby with all channels connected.
  gameB.startPartnerMatchAnswer = false;
  ASSERT_TRUE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  // Waits until both routes of the failed start have arrived, then clears them.
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() >= 2; }));
  gameB.routes.clear();
  ::shutdown(gameA.ctx->Link.connecting[4].descriptor, SHUT_RDWR);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  Settle();
  // With no match running, a closed game channel leaves the lobby instead of reporting a lost
  // partner.
  EXPECT_EQ(gameB.routes, Strings{"LeaveLobby"}) << "no match to lose yet";
}

// A third game that connects while a match runs: its invitation is closed
// at once on either game, its game-channel connections are not taken, and
// the match's own connections go on.
TEST_F(PartnerLinkTest, AThirdGameDoesNotDisturbARunningMatch) {
  // Both games get alerts, so any alert that a connection from the third game caused would show up
  // in the counts.
  WriteAlert(gameA, 300);
  WriteAlert(gameB, 300);
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  const size_t alertsA = AlertsPlayed(gameA);
  const size_t alertsB = AlertsPlayed(gameB);

  for (LinkedGame* game : {&gameA, &gameB}) {
    // Recorded so the end of the loop can check it did not change.
    const bool acceptedSide = game->ctx->AcceptedSide;
    const int invitation = RawConnect(*game, kInvitationChannel, StrangerAddress());
    ASSERT_GE(invitation, 0);
    // A full invitation with its NUL: 13 bytes.
    RawSend(invitation, std::string("!eve|Eve|Sky\0", 13));
    // A second invitation during a match is closed at once on either side.
    EXPECT_TRUE(RawClosedByPeer(invitation)) << game->address;
    std::vector<int> gameChannels;
    for (int channel = 0; channel < kInvitationChannel; ++channel) {
      // These game channels are busy with the match, so the connections stay queued.
      gameChannels.push_back(RawConnect(*game, channel, StrangerAddress()));
      RawSend(gameChannels.back(), std::string("!eve|x\0", 7));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform::WindowEvent event;
    // WaitEvent with a zero timeout only polls, so false means nothing woke the game.
    EXPECT_FALSE(game->window.WaitEvent(event, 0)) << "connections it cannot take must not wake it";
    Settle();
    // They are neither accepted nor closed.
    for (int descriptor : gameChannels) EXPECT_FALSE(RawClosedByPeer(descriptor, 10));
    EXPECT_TRUE(game->routes.empty()) << game->address;
    EXPECT_EQ(game->ctx->AcceptedSide, acceptedSide);
  }
  // No alert played for any of the third game's connections.
  EXPECT_EQ(AlertsPlayed(gameA), alertsA);
  EXPECT_EQ(AlertsPlayed(gameB), alertsB);

  ASSERT_TRUE(ChannelSend(*gameB.ctx, 0, "^3"));
  ASSERT_TRUE(PumpUntil(gameA, [&] { return !gameA.routes.empty(); }));
  // Channel 0's "^" message still arrives, routed as ReceiveScore.
  EXPECT_EQ(gameA.routes, Strings{"ReceiveScore ^3"});
}

// Only the address the invitation came from may connect the game channels.
TEST_F(PartnerLinkTest, AStrangerOnTheGameChannelsIsClosedAtOnce) {
  // Any alert that a stranger's connection caused would show up in the count.
  WriteAlert(gameB, 300);
  OpenBothLinks();
  const int early = RawConnect(gameB, 0, StrangerAddress());
  ASSERT_GE(early, 0);
  // A game-channel connection with no invitation read yet is closed at once.
  EXPECT_TRUE(RawClosedByPeer(early)) << "before any invitation";

  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  gameB.routes.clear();
  // Taken after the invitation's alert, so only alerts caused by the stranger's connections would
  // change it.
  const size_t alerts = AlertsPlayed(gameB);
  for (int channel = 0; channel < kInvitationChannel; ++channel) {
    const int stranger = RawConnect(gameB, channel, StrangerAddress());
    ASSERT_GE(stranger, 0);
    RawSend(stranger, std::string("!eve|x\0", 7));
    // Closed even after the invitation, because the connection does not come from the inviter's
    // address.
    EXPECT_TRUE(RawClosedByPeer(stranger)) << "channel " << channel;
    // Closing a stranger's connection leaves the channel free for the inviter.
    EXPECT_FALSE(gameB.ctx->ChannelBusy[size_t(channel)]) << "channel " << channel;
  }
  EXPECT_TRUE(gameB.routes.empty());
  EXPECT_EQ(AlertsPlayed(gameB), alerts);

  // The inviter itself is still welcome.
  ASSERT_TRUE(ChannelSend(*gameB.ctx, kInvitationChannel, "1"));
  // Waits for A to route what B sent on channel 7.
  ASSERT_TRUE(PumpUntil(gameA, [&] { return !gameA.routes.empty(); }));
  // A's own game channels still connect, and the hello starts B's match.
  ASSERT_TRUE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  EXPECT_EQ(gameB.routes, Strings{"StartPartnerMatch"});
}

// A game-channel connection from the inviter before its invitation has been
// read alerts without holding the game (after the invitation it is silent:
// see the established match above).
TEST_F(PartnerLinkTest, GameChannelAlertPlaysWithoutWaitingBeforeAnInvitation) {
  WriteAlert(gameB, 400);
  OpenBothLinks();
  // Only a connection is made on channel 7; no invitation bytes follow.
  const int invitation = RawConnect(gameB, kInvitationChannel, gameA.address);
  ASSERT_GE(invitation, 0);
  // This connection's alert is counted as the first.
  ASSERT_TRUE(PumpUntil(gameB, [&] { return AlertsPlayed(gameB) == 1; }));
  // Marks the clock right before the channel-0 connection.
  const uint64_t before = clock.NowMs();
  ASSERT_GE(RawConnect(gameB, 0, gameA.address), 0);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return AlertsPlayed(gameB) == 2; }));
  // The simulated clock has not moved, although the alert lasts 400 ms.
  EXPECT_EQ(clock.NowMs(), before) << "the channel-0 alert does not wait";
  // The connection is accepted and the channel is marked busy.
  EXPECT_TRUE(gameB.ctx->ChannelBusy[0]);
}

// The main loop hands a readable link socket to the link.
TEST_F(PartnerLinkTest, TheMainLoopDeliversLinkMessages) {
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  // Channel 4's "*1" is routed as PausePartnerMatch, unlike the same prefix on channel 3.
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 4, "*1"));
  // Up to 100 passes of the main loop with a zero timeout, sleeping 1 ms of real time between them
  // while the bytes cross the real TCP connection.
  for (int i = 0; i < 100 && gameB.routes.empty(); ++i) {
    PumpOnce(*gameB.ctx, 0);
    if (gameB.routes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(gameB.routes, Strings{"PausePartnerMatch"});
}

}  // namespace
