/*
 * Tests the main menu's keys, timer and returns from other screens on the ScreensTest fixture.
 * EnterMainMenu starts the looping music and the arrows hint, and the end of the hint speaks the
 * first item. Arrow keys move MainMenuCursor with wrap-around and speak each item's clip. Enter
 * opens an item's screen or says why it cannot. Escape, or the quit item, plays the whole exit
 * sentence before Press returns false. The return cases check that leaving each screen speaks the
 * item chosen last and leaves the music looping without any call on it.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/screens/intro_exit.h"
#include "game/screens/main_menu.h"
#include "game/context/game_context.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace {

using namespace platform::vk;
using screens_test::ScreensTest;

class MainMenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
  }

  // The first entry, as the intro makes it.
  void EnterFromIntro() {
    ctx->GameState = StateMainMenu;
    EnterMainMenu(*ctx);
    // Forgetting drops the music and hint from Played, so each test sees only what follows its own
    // actions.
    ForgetPlayed();
  }

  void WriteSavedMatch(const std::string& firstField) {
    // Writes the first field followed by ten zero bytes. The load tests show that a field of "1"
    // is tried as a saved match and "0" is left alone.
    std::ofstream(gameDir / "game.dat", std::ios::binary) << firstField << std::string(10, '\0');
  }
};

TEST_F(MainMenuTest, FirstEntryLoopsTheMusicAndSaysTheHint) {
  ctx->GameState = StateMainMenu;
  EnterMainMenu(*ctx);
  EXPECT_TRUE(MusicLooping());
  EXPECT_EQ(Played(), (std::vector<std::string>{"menu\\bgrn.vgz", "menu\\arrows.vgz"}));
  // Cursor 0 is the hint position, before any item; the first Down or the hint's end moves to item
  // 1.
  EXPECT_EQ(ctx->MainMenuCursor, 0);
}

TEST_F(MainMenuTest, APlayerWhoWaitsHearsTheFirstItemAfterTheHint) {
  EnterFromIntro();
  // The first 50 ms tick falls inside the 100 ms hint, so nothing new is heard yet.
  Tick();
  EXPECT_TRUE(Played().empty());
  TickFor(200);
  EXPECT_EQ(Played(), std::vector<std::string>{"menu\\start_game.vgz"});
  EXPECT_EQ(ctx->MainMenuCursor, 1);
  // The timer is off once the item has been spoken, which is why 500 more ms add no clip.
  EXPECT_FALSE(ctx->TimerActive);
  TickFor(500);
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(MainMenuTest, UpDuringTheHintGoesToTheFirstItemAndStopsTheHint) {
  EnterFromIntro();
  // Up from cursor 0 goes to item 1 rather than wrapping, and it stops the hint, so only the music
  // and the item are left sounding.
  EXPECT_TRUE(Press(kUp));
  EXPECT_EQ(ctx->MainMenuCursor, 1);
  EXPECT_EQ(Sounding(), (std::vector<std::string>{"menu\\bgrn.vgz", "menu\\start_game.vgz"}));
  TickFor(500);  // the hint's end no longer says item 1 again
  EXPECT_EQ(Played(), std::vector<std::string>{"menu\\start_game.vgz"});
}

TEST_F(MainMenuTest, ArrowsWrapBetweenTheFirstAndTheLastItem) {
  EnterFromIntro();
  // Down reaches item 1, then Up from item 1 wraps round to MainMenuQuit.
  Press(kDown);
  Press(kUp);
  EXPECT_EQ(ctx->MainMenuCursor, MainMenuQuit);
  EXPECT_EQ(LastPlayed(), "menu\\quit.vgz");
  Press(kDown);
  EXPECT_EQ(ctx->MainMenuCursor, 1);
  // The last ten clips heard are item 1, from the wrapping Down, then items 2 to MainMenuQuit.
  // They are matched against clip names 1 to 10, which pins MainMenuQuit at 10.
  for (int item = 2; item <= MainMenuQuit; ++item) Press(kDown);
  std::vector<std::string> heard = Played();
  EXPECT_EQ(
      std::vector<std::string>(heard.end() - 10, heard.end()),
      std::vector<std::string>(kMainMenuClipNames.begin() + 1, kMainMenuClipNames.begin() + 11));
}

TEST_F(MainMenuTest, EnterDuringTheHintStartsTheDifficultyMenu) {
  EnterFromIntro();
  // Cleared so the later check shows Enter itself arms the timer for the difficulty menu.
  ctx->TimerActive = 0;
  EXPECT_TRUE(Press(kEnter));
  EXPECT_EQ(ctx->GameState, StateDifficultyMenu);
  EXPECT_EQ(ctx->MainMenuCursor, 1);
  EXPECT_TRUE(ctx->TimerActive);
  EXPECT_EQ(Sounding(),
            (std::vector<std::string>{"difficulty\\difficulty_arrows.vgz", "menu\\bgrn.vgz"}));
}

TEST_F(MainMenuTest, EscapePlaysTheWholeExitSentenceBeforeTheGameEnds) {
  EnterFromIntro();
  const uint64_t pressedAt = clock.NowMs();
  // Press waits out the exit sentence (kExitSentenceMs, 1500 ms) on the simulated clock before
  // returning false, and nothing is left sounding afterwards.
  EXPECT_FALSE(Press(kEscape));
  EXPECT_EQ(Played(), std::vector<std::string>{"game\\exit_game.vgz"});
  EXPECT_GE(clock.NowMs() - pressedAt, kExitSentenceMs);
  EXPECT_TRUE(Sounding().empty());
  EXPECT_FALSE(ctx->EndingClip);
}

TEST_F(MainMenuTest, TheQuitItemEndsTheGameLikeEscape) {
  ReachMainMenuItem(MainMenuQuit);
  EXPECT_FALSE(Press(kEnter));
  EXPECT_EQ(Played(), std::vector<std::string>{"game\\exit_game.vgz"});
  // Quitting by the item also stops the music loop.
  EXPECT_FALSE(MusicLooping());
}

TEST_F(MainMenuTest, OtherKeysAreIgnored) {
  ReachMainMenuItem(3);
  // Control and these raw key values have no action in the menu: nothing is heard and the cursor
  // stays on item 3.
  for (uint32_t key : {uint32_t(kControl), 32u, 65u, 112u}) EXPECT_TRUE(Press(key));
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(ctx->MainMenuCursor, 3);
}

TEST_F(MainMenuTest, SendScoreWithAScoreOfZeroDoesNothingAtAll) {
  ReachMainMenuItem(MainMenuSendScore);
  // Every recorded audio call is cleared, so the empty check covers loads and stops as well as
  // plays.
  audio.ClearCalls();
  EXPECT_TRUE(Press(kEnter));
  EXPECT_TRUE(audio.Calls().empty());
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(MainMenuTest, SendingThatCannotStartLeavesTheMenuSilent) {
  // A nonzero score gets past the zero check. Sending still cannot start here, and the menu is
  // left with only its music.
  ctx->Score = 4'500;
  ReachMainMenuItem(MainMenuSendScore);
  EXPECT_TRUE(Press(kEnter));
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(Sounding(), std::vector<std::string>{"menu\\bgrn.vgz"});
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(MainMenuTest, LoginIsSpelledOnceAndAMoveStopsIt) {
  // Four letters of 100 ms each, on 50 ms ticks, so the spelling is still running when Down is
  // pressed.
  ctx->PlayerLogin = "abcd";
  ReachMainMenuItem(MainMenuLogin);
  Press(kEnter);
  EXPECT_EQ(Played(), std::vector<std::string>{"score\\A.vgz"});
  EXPECT_TRUE(ctx->SpellingActive);
  clock.Advance(50);
  Press(kEnter);  // while spelling: nothing restarts
  EXPECT_EQ(Played(), std::vector<std::string>{"score\\A.vgz"});
  TickFor(100);
  EXPECT_EQ(Played(), (std::vector<std::string>{"score\\A.vgz", "score\\B.vgz"}));
  // Down stops the spelling and speaks the next item, the quit clip, so the login item sits just
  // before MainMenuQuit.
  Press(kDown);
  EXPECT_FALSE(ctx->SpellingActive);
  EXPECT_EQ(LastPlayed(), "menu\\quit.vgz");
  TickFor(500);  // the rest of the login is not heard
  EXPECT_EQ(LastPlayed(), "menu\\quit.vgz");
}

TEST_F(MainMenuTest, LoginSpellingEndsAndCanBeHeardAgain) {
  ctx->PlayerLogin = "a";
  ReachMainMenuItem(MainMenuLogin);
  Press(kEnter);
  // 300 ms is past the single 100 ms letter, so SpellingActive has cleared and Enter spells the
  // login again.
  TickFor(300);
  EXPECT_FALSE(ctx->SpellingActive);
  Press(kEnter);
  EXPECT_EQ(Played(), (std::vector<std::string>{"score\\A.vgz", "score\\A.vgz"}));
}

TEST_F(MainMenuTest, NoSavedMatchSaysSoAndThenTheItem) {
  ReachMainMenuItem(MainMenuLoadGame);
  const uint64_t pressedAt = clock.NowMs();
  Press(kEnter);
  EXPECT_EQ(Played(),
            (std::vector<std::string>{"menu\\cant_load_game.vgz", "menu\\load_game.vgz"}));
  // The cannot-load clip plays to its end (kHintMs) before the item is spoken again, so the clock
  // moves at least that far during Press.
  EXPECT_GE(clock.NowMs() - pressedAt, kHintMs);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(MainMenuTest, ASavedMatchNotMarkedOneIsLeftAloneInSilence) {
  WriteSavedMatch("0");
  ReachMainMenuItem(MainMenuLoadGame);
  Press(kEnter);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_TRUE(MusicLooping());
}

TEST_F(MainMenuTest, ASavedMatchThatCannotResumeSaysSo) {
  WriteSavedMatch("1");  // marked, but the match's clips are not there
  ReachMainMenuItem(MainMenuLoadGame);
  Press(kEnter);
  EXPECT_EQ(Played(),
            (std::vector<std::string>{"menu\\cant_load_game.vgz", "menu\\load_game.vgz"}));
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_TRUE(MusicLooping());
}

// The partner game cannot start here, so Enter only speaks the item again and the state stays on
// the menu.
TEST_F(MainMenuTest, ThePartnerGameThatCannotStartSpeaksTheItemAgain) {
  ReachMainMenuItem(MainMenuPartner);
  Press(kEnter);
  EXPECT_EQ(Played(), std::vector<std::string>{"menu\\play_with_partner.vgz"});
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(MainMenuTest, JoystickTestWithoutAJoystickSaysSo) {
  ctx->JoystickPresent = 0;
  ReachMainMenuItem(MainMenuJoystickTest);
  Press(kEnter);
  EXPECT_EQ(Played(), std::vector<std::string>{"menu\\joystick_un.vgz"});
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

// Each screen left at once returns to the menu, which says the item chosen.
struct ReturnCase {
  // item is the cursor position to choose, keysToLeave are the keys pressed on the opened screen
  // to come back, and screen is the state Enter must open.
  int item;
  std::vector<uint32_t> keysToLeave;
  GameStateValue screen;
};

TEST_F(MainMenuTest, ReturningFromEachScreenSpeaksTheItemChosenLast) {
  // Set so the joystick item opens its screen instead of saying no joystick is present.
  ctx->JoystickPresent = 1;
  // Each menu is left in two ways: by Escape, and by two Up presses then Enter. The final score is
  // left by Control.
  const std::vector<ReturnCase> cases{
      {MainMenuStartGame, {kEscape}, StateDifficultyMenu},
      {MainMenuStartGame, {kUp, kUp, kEnter}, StateDifficultyMenu},
      {MainMenuLearn, {kEscape}, StateLearnSounds},
      {MainMenuLearn, {kUp, kUp, kEnter}, StateLearnSounds},
      {MainMenuFinalScore, {kControl}, StateFinalScore},
      {MainMenuJoystickTest, {kEscape}, StateJoystickTest},
  };
  for (const ReturnCase& c : cases) {
    // Each case enters the menu afresh, which also resets Played, so LastPlayed is the item spoken
    // on return.
    ReachMainMenuItem(c.item);
    Press(kEnter);
    EXPECT_EQ(ctx->GameState, c.screen) << "item " << c.item;
    for (uint32_t key : c.keysToLeave) Press(key);
    EXPECT_EQ(ctx->GameState, StateMainMenu) << "item " << c.item;
    EXPECT_EQ(LastPlayed(), kMainMenuClipNames[size_t(c.item)]) << "item " << c.item;
    EXPECT_TRUE(MusicLooping()) << "item " << c.item;
    EXPECT_EQ(ctx->MainMenuCursor, c.item);
  }
}

TEST_F(MainMenuTest, ReturnKeepsTheMusicRunningWhereItIs) {
  ReachMainMenuItem(MainMenuStartGame);
  Press(kEnter);
  clock.Advance(1000);
  // Calls are cleared after the difficulty menu opens. On return no audio call may name the music
  // clip, so the music is neither stopped nor restarted.
  audio.ClearCalls();
  Press(kEscape);
  for (const auto& call : audio.Calls()) {
    EXPECT_NE(call.name, "menu\\bgrn.vgz") << "the looping music was touched";
  }
  EXPECT_TRUE(MusicLooping());
}

}  // namespace
