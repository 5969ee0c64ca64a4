// The game's side of the speech link on the simulated platform: the test
// plays the server through SimSpeechChannel and drives the real main loop.

#include "game/speech/speech_link.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "platform/registry.h"
#include "platform/speech/sim_speech_channel.h"
#include "platform/speech/speech_wire.h"
#include "tests/shell/game_harness.h"

namespace {

namespace wire = platform::speech;
using Request = platform::SimSpeechChannel::Request;
using Requests = std::vector<Request>;

// Routes the platform's speech channel to a SimSpeechChannel on the harness clock, so the test
// plays the server: codes it queues reach the game through the main loop, and requests the game
// sends are recorded.
class SpeechLinkTest : public testing_support::GameHarness {
 protected:
  SpeechLinkTest() { platform::Registry().speech = &speech; }

  // The game in its main menu with a server that has said ready.
  void StartWithServer() {
    StartInMainMenu();
    ASSERT_TRUE(StartSpeechServer(*ctx));
    // StartSpeechServer alone leaves SpeechWindow empty; only a queued kReady handled during the
    // 50 ms of loop sets it.
    speech.Queue(wire::kReady);
    RunFor(50);
    ASSERT_EQ(ctx->SpeechWindow, platform::SimSpeechChannel::kServerAddress);
  }
  std::string MessageList() { return window.ControlText(ctx->ChatList); }

  // Shares the harness clock, so any time the game spends waiting on the channel shows up in
  // clock.NowMs().
  platform::SimSpeechChannel speech{clock};
};

TEST_F(SpeechLinkTest, StartingOpensTheGamesSocketOnceAndStartsVoxrelayEachTime) {
  StartInMainMenu();
  EXPECT_EQ(ctx->SpeechMessage, 0u);
  EXPECT_TRUE(StartSpeechServer(*ctx));
  EXPECT_NE(ctx->SpeechMessage, 0u);
  EXPECT_TRUE(ctx->SpeechWindow.empty());  // until the server says ready
  EXPECT_TRUE(StartSpeechServer(*ctx));
  EXPECT_EQ(speech.OpenedFolders(), std::vector<std::string>{ctx->BasePath});
  // BasePath has to end with a separator, since the program path is BasePath with the bare name
  // appended.
  const std::string program = ctx->BasePath + "Voxrelay";
  EXPECT_EQ(speech.Started(), (std::vector<std::string>{program, program}));
}

TEST_F(SpeechLinkTest, ASocketThatCannotBeOpenedLeavesTheLinkDownAndStartsNothing) {
  StartInMainMenu();
  speech.failOpen = true;
  EXPECT_FALSE(StartSpeechServer(*ctx));
  // A failed open leaves SpeechMessage at 0, the same value it has before any start.
  EXPECT_EQ(ctx->SpeechMessage, 0u);
  EXPECT_TRUE(speech.Started().empty());
  SpeakText(*ctx, "nobody hears this");
  EXPECT_TRUE(speech.Requests().empty());
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(SpeechLinkTest, AMissingServerProgramIsNotReportedAndTheLinkStaysDown) {
  StartInMainMenu();
  speech.failStart = true;
  EXPECT_FALSE(StartSpeechServer(*ctx));
  // A full second of loop time gives any late report the chance to appear before messageBoxes is
  // checked.
  RunFor(1000);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
  EXPECT_TRUE(messageBoxes.shown.empty());
}

TEST_F(SpeechLinkTest, ReadyAndGoneArriveThroughTheMainLoop) {
  StartWithServer();
  speech.Queue(wire::kGone);
  RunFor(50);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
  // A ready from a server whose socket has gone again finds nobody.
  speech.serverBound = false;
  speech.Queue(wire::kReady);
  RunFor(50);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
}

TEST_F(SpeechLinkTest, CodesOtherThanReadyAndGoneChangeNothing) {
  StartWithServer();
  // Neighbouring codes, an arbitrary one and the largest uint32_t are fed straight to
  // HandleSpeechMessage, without the loop.
  for (const uint32_t code : {2u, 3u, 0xC0DEu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    HandleSpeechMessage(*ctx, code);
    EXPECT_EQ(ctx->SpeechWindow, platform::SimSpeechChannel::kServerAddress);
  }
}

TEST_F(SpeechLinkTest, TheReadableHandlerTakesOnlyTheSpeechSocket) {
  StartWithServer();
  // False means the descriptor was not the speech socket; only the channel's own descriptor is
  // taken.
  EXPECT_FALSE(HandleSpeechReadable(*ctx, -1));
  EXPECT_FALSE(HandleSpeechReadable(*ctx, speech.Descriptor() + 100));
  EXPECT_TRUE(HandleSpeechReadable(*ctx, speech.Descriptor()));
}

TEST_F(SpeechLinkTest, SpeakTextShowsTheTextInTheMessageListAndSendsItInTheRequest) {
  StartWithServer();
  window.SetControlText(ctx->ChatInput, "typed");
  SpeakText(*ctx, "ann7 Ann Lee");
  EXPECT_EQ(MessageList(), "ann7 Ann Lee");
  EXPECT_TRUE(window.Controls().at(ctx->ChatList).fromStart) << "seen from where the voice begins";
  // An empty text is still sent as a kSpeak request, and it empties the list.
  SpeakText(*ctx, "");
  EXPECT_EQ(MessageList(), "");
  EXPECT_EQ(speech.Requests(),
            (Requests{{wire::kSpeak, "ann7 Ann Lee", false}, {wire::kSpeak, "", false}}));
  // SpeakText leaves whatever the player has typed in ChatInput untouched.
  EXPECT_EQ(window.ControlText(ctx->ChatInput), "typed");
}

TEST_F(SpeechLinkTest, SpeakInputSendsWhatThePlayerTypedAndLeavesTheListAlone) {
  StartWithServer();
  window.SetControlText(ctx->ChatList, "history");
  window.SetControlText(ctx->ChatInput, "good shot!");
  SpeakInput(*ctx);
  // The Request's third field is false for ordinary speaks; in these tests only the blank sent by
  // CutSpeech carries true.
  EXPECT_EQ(speech.Requests(), (Requests{{wire::kSpeak, "good shot!", false}}));
  EXPECT_EQ(MessageList(), "history");
}

TEST_F(SpeechLinkTest, WhileTheLinkIsDownNothingIsSentButTheListStillChanges) {
  StartInMainMenu();
  SpeakText(*ctx, "before any server");
  EXPECT_EQ(MessageList(), "before any server");
  ASSERT_TRUE(StartSpeechServer(*ctx));
  // Between start and ready SpeechWindow is still empty, so these speaks send nothing either.
  SpeakText(*ctx, "before ready");
  SpeakInput(*ctx);
  QuitSpeechServer(*ctx);
  // Quit and cut are silent too while the link is down.
  CutSpeech(*ctx);
  EXPECT_TRUE(speech.Requests().empty());
}

TEST_F(SpeechLinkTest, CutSpeechWaitsForTheServerWithABlank) {
  StartWithServer();
  const uint64_t before = clock.NowMs();
  CutSpeech(*ctx);
  // Only the cut's request carries true, and with an answering simulated server its wait ends at
  // once, so the clock does not move.
  EXPECT_EQ(speech.Requests(), (Requests{{wire::kSpeak, " ", true}}));
  EXPECT_EQ(MessageList(), " ");
  EXPECT_EQ(clock.NowMs(), before);
}

TEST_F(SpeechLinkTest, AHungServerHoldsCutSpeechForOneSecondAtMost) {
  StartWithServer();
  speech.serverAnswers = false;
  const uint64_t before = clock.NowMs();
  CutSpeech(*ctx);
  // With no answer the wait lasts exactly kCutSpeechTimeoutMs of simulated time, no more.
  EXPECT_EQ(clock.NowMs() - before, kCutSpeechTimeoutMs);
  // The game goes on: keys and ticks still work.
  RunFor(100);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(SpeechLinkTest, AGoneThatArrivesWhileCutSpeechWaitsIsHandled) {
  StartWithServer();
  // The gone is delivered while CutSpeech is still inside its request, so its wait has to handle
  // incoming codes too.
  speech.sendDuringRequest = {wire::kGone};
  CutSpeech(*ctx);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
  SpeakText(*ctx, "after gone");
  // Only the cut's request was recorded; the speak after gone sends nothing.
  EXPECT_EQ(speech.Requests().size(), 1u);
}

TEST_F(SpeechLinkTest, AKilledServerMakesTheNextSpeakFailSilently) {
  StartWithServer();
  speech.serverAnswers = false;  // its socket is there, nobody reads it
  SpeakText(*ctx, "into the void");
  // The send fails without a trace: nothing recorded, SpeechWindow unchanged, and the list still
  // shows the text.
  EXPECT_TRUE(speech.Requests().empty());
  EXPECT_EQ(MessageList(), "into the void");
  EXPECT_EQ(ctx->SpeechWindow, platform::SimSpeechChannel::kServerAddress);
}

TEST_F(SpeechLinkTest, QuitAsksTheServerAndTheLinkStaysUpUntilItsGone) {
  StartWithServer();
  QuitSpeechServer(*ctx);
  EXPECT_EQ(speech.Requests(), (Requests{{wire::kQuit, "", false}}));
  EXPECT_FALSE(ctx->SpeechWindow.empty());
  speech.Queue(wire::kGone);
  RunFor(50);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
  // A second quit after gone sends nothing, which leaves the count at one.
  QuitSpeechServer(*ctx);
  EXPECT_EQ(speech.Requests().size(), 1u);
}

TEST_F(SpeechLinkTest, ClosingTheLinkStopsWatchingItsSocket) {
  StartWithServer();
  CloseSpeechLink(*ctx);
  EXPECT_EQ(ctx->SpeechMessage, 0u);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
  // After CloseSpeechLink a start opens the socket afresh, so a second folder is recorded.
  EXPECT_TRUE(StartSpeechServer(*ctx));  // opens again
  EXPECT_EQ(speech.OpenedFolders().size(), 2u);
}

}  // namespace
