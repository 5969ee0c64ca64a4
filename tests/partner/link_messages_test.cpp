// What every message does at the game it reaches, over a real match link,
// and how messages are cut from what TCP delivers.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

#include "game/partner/partner_link.h"
#include "tests/partner/link_fixture.h"

namespace {

using testing_support::LinkedGame;
using Strings = std::vector<std::string>;

enum class Sender { Inviter, Invited };

struct RuleCase {
  const char* name;
  Sender sender;
  int channel;
  std::string text;
  uint32_t receiverState;
  Strings routes;
  std::optional<int> iServe;         // afterwards, from 7
  std::optional<int> serveReady;     // afterwards, from 7
  std::optional<bool> acceptedSide;  // afterwards, from false
};

void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr uint32_t kMatch = StateMatchPartner;
constexpr uint32_t kLobby = StateLobby;

class LinkRulesTest : public testing_support::LinkFixture,
                      public ::testing::WithParamInterface<RuleCase> {};

// The message goes out on the sender's socket of the channel; the receiving
// game reads it with the rules of its own socket of that channel.
TEST_P(LinkRulesTest, MessageReachesItsRouteAndNothingElse) {
  const RuleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  LinkedGame& sender = c.sender == Sender::Inviter ? gameA : gameB;
  LinkedGame& receiver = c.sender == Sender::Inviter ? gameB : gameA;
  receiver.ctx->GameState = c.receiverState;
  receiver.ctx->iServe = 7;
  receiver.ctx->serveReady = 7;
  if (c.acceptedSide) receiver.ctx->AcceptedSide = false;

  ASSERT_TRUE(ChannelSend(*sender.ctx, c.channel, c.text));
  // A closing marker on the event channel, which every test case leaves
  // alone: once it is in, the message has been read.
  ASSERT_TRUE(ChannelSend(*sender.ctx, 3, "*3 end"));
  ASSERT_TRUE(PumpUntil(receiver, [&] {
    return std::ranges::count(receiver.routes, "ReceivePartnerEvent *3 end") == 1;
  }));
  Settle();
  // Channels are read in no fixed order: the marker may come before the message.
  std::erase(receiver.routes, "ReceivePartnerEvent *3 end");
  EXPECT_EQ(receiver.routes, c.routes);
  EXPECT_EQ(receiver.ctx->iServe, c.iServe.value_or(7));
  EXPECT_EQ(receiver.ctx->serveReady, c.serveReady.value_or(7));
  if (c.acceptedSide) {
    EXPECT_EQ(receiver.ctx->AcceptedSide, *c.acceptedSide);
  }
  EXPECT_TRUE(sender.routes.empty());
}

const Sender kA = Sender::Inviter;
const Sender kB = Sender::Invited;

INSTANTIATE_TEST_SUITE_P(
    Rules, LinkRulesTest,
    ::testing::Values(
        // Channel 0 at the inviter: serve, score, quit.
        RuleCase{"InviterServes", kB, 0, "@", kMatch, {}, 1, {}, {}},
        RuleCase{"InviterScore", kB, 0, "^2|1|3", kMatch, {"ReceiveScore ^2|1|3"}, {}, {}, {}},
        RuleCase{"InviterQuit", kB, 0, "&", kMatch, {"PartnerLost"}, {}, {}, {}},
        RuleCase{"InviterHasNoHelloRule", kB, 0, "!bob|7", kLobby, {}, {}, {}, {}},
        RuleCase{"InviterEmptyGameMessage", kB, 0, "", kMatch, {}, {}, {}, {}},
        // Channel 0 at the invited game: the hello, then the same three.
        RuleCase{"InvitedServes", kA, 0, "@", kMatch, {}, 1, {}, {}},
        RuleCase{"InvitedScore", kA, 0, "^0", kMatch, {"ReceiveScore ^0"}, {}, {}, {}},
        RuleCase{"InvitedQuit", kA, 0, "&", kMatch, {"PartnerLost"}, {}, {}, {}},
        RuleCase{"HelloInLobby", kA, 0, "!ann|7", kLobby, {"StartPartnerMatch"}, 0, {}, {}},
        RuleCase{"HelloDuringMatchIgnored", kA, 0, "!ann|7", kMatch, {}, {}, {}, {}},
        // Chat, each way on its own connection.
        RuleCase{
            "ChatToInvited", kA, 2, "hello, Bob", kMatch, {"ChatReceive hello, Bob"}, {}, {}, {}},
        RuleCase{
            "ChatToInviter", kB, 1, "hello, Ann", kMatch, {"ChatReceive hello, Ann"}, {}, {}, {}},
        RuleCase{"ChatEmptyLine", kA, kChatChannel, "", kMatch, {"ChatReceive "}, {}, {}, {}},
        RuleCase{"ChatOpens", kB, kChatChannel, "#", kMatch, {"ChatOpen"}, {}, {}, {}},
        RuleCase{"ChatCloses", kA, kChatChannel, "~", kMatch, {"ChatClose"}, {}, {}, {}},
        RuleCase{
            "PartnerWrites", kA, kChatChannel, "$1", kMatch, {"ChatPartnerWriting 1"}, {}, {}, {}},
        RuleCase{"PartnerStopsWriting",
                 kB,
                 kChatChannel,
                 "$2",
                 kMatch,
                 {"ChatPartnerWriting 0"},
                 {},
                 {},
                 {}},
        RuleCase{"DollarOtherIsNoChat", kB, kChatChannel, "$9", kMatch, {}, {}, {}, {}},
        // Channels 3 to 6, the same both ways.
        RuleCase{"Event", kA, 3, "*3a7", kMatch, {"ReceivePartnerEvent *3a7"}, {}, {}, {}},
        RuleCase{"EventOtherStar", kB, 3, "*1", kMatch, {}, {}, {}, {}},
        RuleCase{"Pause", kB, 4, "*1", kMatch, {"PausePartnerMatch"}, {}, {}, {}},
        RuleCase{"Resume", kA, 4, "*2", kMatch, {"ResumePartnerMatch"}, {}, {}, {}},
        RuleCase{"PauseOther", kA, 4, "*3", kMatch, {}, {}, {}, {}},
        RuleCase{"Stroke", kA, 5, "#34", kMatch, {"PlaceBall 3 4 1"}, {}, {}, {}},
        RuleCase{"StrokeBack", kB, 5, "#90x", kMatch, {"PlaceBall 9 0 1"}, {}, {}, {}},
        RuleCase{"StrokeOneDigit", kA, 5, "#3", kMatch, {}, {}, {}, {}},
        RuleCase{"StrokeNoDigit", kB, 5, "#", kMatch, {}, {}, {}, {}},
        RuleCase{"StrokeWithoutHash", kB, 5, "34", kMatch, {}, {}, {}, {}},
        RuleCase{"ServeMine", kA, 6, "$1", kMatch, {}, 1, -1, {}},
        RuleCase{"ServeYours", kB, 6, "$2", kMatch, {}, 0, 0, {}},
        RuleCase{"ServeOther", kB, 6, "$3", kMatch, {}, {}, {}, {}},
        // Channel 7 at the inviter: the answer only in the lobby.
        RuleCase{"Yes", kB, 7, "1", kLobby, {"PartnerAccepted"}, {}, {}, {}},
        RuleCase{"LateYesIgnored", kB, 7, "1", kMatch, {}, {}, {}, {}},
        RuleCase{"No", kB, 7, "2", kLobby, {"PartnerDeclined"}, {}, {}, {}},
        RuleCase{"LateNoIgnored", kB, 7, "2", kMatch, {}, {}, {}, {}},
        RuleCase{"RecordToInviter", kB, 7, "#", kMatch, {"LoadPartnerRecord"}, {}, {}, {}},
        // Channel 7 at the invited game.
        RuleCase{"Invitation",
                 kA,
                 7,
                 "!eve|Eve|Sky",
                 kLobby,
                 {"ReceiveInvitation eve|Eve|Sky"},
                 {},
                 {},
                 true},
        RuleCase{"InvitationAndRecord",
                 kA,
                 7,
                 "!#x",
                 kLobby,
                 {"ReceiveInvitation #x", "LoadPartnerRecord"},
                 {},
                 {},
                 true},
        RuleCase{"AnyMessageInLobbyMarksAccepted", kA, 7, "z", kLobby, {}, {}, {}, true},
        RuleCase{"RecordToInvited", kA, 7, "#", kMatch, {"LoadPartnerRecord"}, {}, {}, false},
        RuleCase{"InvitationDuringMatchIgnored", kA, 7, "!eve|Eve|Sky", kMatch, {}, {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

class LinkChatTest : public testing_support::LinkFixture {};

TEST_F(LinkChatTest, ChatThatCannotOpenIsClosedAtThePartner) {
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  gameB.chatOpenAnswer = false;
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "#"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  ASSERT_TRUE(PumpUntil(gameA, [&] { return !gameA.routes.empty(); }));
  EXPECT_EQ(gameB.routes, Strings{"ChatOpen"});
  EXPECT_EQ(gameA.routes, Strings{"ChatClose"});
}

// Framing: every message ends in a NUL byte, however TCP cuts or joins them.
class LinkFramingTest : public testing_support::LinkFixture {
 protected:
  // Game B, invited by a raw inviter at game A's address, with the raw
  // channel 7 and channel 3 open; B is in the match.
  void RawInvite() {
    OpenBothLinks();
    invitation = RawConnect(gameB, kInvitationChannel, gameA.address);
    ASSERT_GE(invitation, 0);
    RawSend(invitation, std::string("!ann|Ann|Lee\0", 13));
    ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
    events = RawConnect(gameB, 3, gameA.address);
    ASSERT_GE(events, 0);
    ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->ChannelBusy[3]; }));
    gameB.ctx->GameState = StateMatchPartner;
    gameB.routes.clear();
  }

  int invitation = -1;
  int events = -1;
};

TEST_F(LinkFramingTest, MessagesJoinedInOneWriteArriveOneByOneInOrder) {
  ASSERT_NO_FATAL_FAILURE(RawInvite());
  RawSend(events, std::string("*31\0*32\0*33\0", 12));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() >= 3; }));
  Settle();
  EXPECT_EQ(gameB.routes, (Strings{"ReceivePartnerEvent *31", "ReceivePartnerEvent *32",
                                   "ReceivePartnerEvent *33"}));
}

// Once a connection has carried one terminated message, a message cut into
// single bytes is put together again.
TEST_F(LinkFramingTest, MessagesSplitIntoSingleBytesArriveWholeAndInOrder) {
  ASSERT_NO_FATAL_FAILURE(RawInvite());
  RawSend(events, std::string("*30\0", 4));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() == 1; }));
  const std::string bytes("*3first\0*3second\0", 17);
  for (char byte : bytes) {
    RawSend(events, std::string_view(&byte, 1));
    Settle(2);
  }
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() >= 3; }));
  Settle();
  EXPECT_EQ(gameB.routes, (Strings{"ReceivePartnerEvent *30", "ReceivePartnerEvent *3first",
                                   "ReceivePartnerEvent *3second"}));
}

TEST_F(LinkFramingTest, TheLinkItselfSendsWholeMessagesThatArriveInOrder) {
  ASSERT_NO_FATAL_FAILURE(EstablishMatch());
  Strings sent;
  for (int i = 0; i < 200; ++i) {
    sent.push_back("ReceivePartnerEvent *3 number " + std::to_string(i));
    ASSERT_TRUE(ChannelSend(*gameA.ctx, 3, "*3 number " + std::to_string(i)));
  }
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() >= sent.size(); }));
  EXPECT_EQ(gameB.routes, sent);
}

// An older peer sends no terminator: each read is one message.
TEST_F(LinkFramingTest, APeerWithoutTerminatorsIsReadOneMessagePerRead) {
  OpenBothLinks();
  invitation = RawConnect(gameB, kInvitationChannel, gameA.address);
  ASSERT_GE(invitation, 0);
  RawSend(invitation, "!ann|Ann|Lee");
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty(); }));
  EXPECT_EQ(gameB.routes, Strings{"ReceiveInvitation ann|Ann|Lee"});
  events = RawConnect(gameB, 3, gameA.address);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->ChannelBusy[3]; }));
  gameB.routes.clear();
  for (const char* text : {"*3a", "*3b"}) {
    RawSend(events, text);
    ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() == 1; }));
    EXPECT_EQ(gameB.routes.front(), std::string("ReceivePartnerEvent ") + text);
    gameB.routes.clear();
  }
}

// A peer that sends on without ever ending its message is a lost partner
// once it has sent more than the longest message; up to that it is waited for.
TEST_F(LinkFramingTest, APeerThatFloodsIsClosedAsALostPartner) {
  ASSERT_NO_FATAL_FAILURE(RawInvite());
  RawSend(events, std::string("*30\0", 4) + std::string(kMaxMessageLength, 'x'));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.routes.size() == 1; }));
  Settle();
  EXPECT_FALSE(RawClosedByPeer(events, 20)) << "an unfinished message of the longest length waits";
  EXPECT_EQ(gameB.routes, Strings{"ReceivePartnerEvent *30"});

  RawSend(events, std::string(20000, 'y'));
  EXPECT_TRUE(RawClosedByPeer(events));
  EXPECT_EQ(gameB.routes, (Strings{"ReceivePartnerEvent *30", "PartnerLost"}));
  EXPECT_EQ(gameB.ctx->Link.accepted[3].descriptor, -1);
}

// The invitation channel's flood closes it as a closed invitation channel.
TEST_F(LinkFramingTest, AFloodOnTheInvitationChannelClosesIt) {
  ASSERT_NO_FATAL_FAILURE(RawInvite());
  gameB.ctx->GameState = StateLobby;
  RawSend(invitation, std::string(kMaxMessageLength + 1, 'z'));
  EXPECT_TRUE(RawClosedByPeer(invitation));
  EXPECT_EQ(gameB.routes, Strings{"InvitationChannelClosed"});
  EXPECT_FALSE(gameB.ctx->ChannelBusy[kInvitationChannel]);
}

}  // namespace
