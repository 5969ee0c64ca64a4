/*
 * Tests the intro and ending screens on the ScreensTest fixture. Each case writes the screen clips
 * and loads the startup banks. It then drives the state machine with Press and simulated 50 ms
 * ticks, and checks the clips heard through Played, LastPlayed and Sounding. The intro cases check
 * the move from StateIntro to StateMainMenu in three ways: at the clip's end, on Control, or on
 * the first tick when the clip is refused. The ending cases check which clip each EndedBySaving
 * and EndingKind pair selects, then follow StateGameOver through StateFinalScore back to the menu.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/screens/intro_exit.h"
#include "game/screens/main_menu.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace {

using namespace platform::vk;
using screens_test::ScreensTest;

class IntroExitTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
    // The fixture leaves TimerActive set, so every Tick in these tests reaches the intro's tick
    // handling.
    ctx->GameState = StateIntro;
  }
};

TEST_F(IntroExitTest, TheIntroPlaysToItsEndAndLeadsToTheMainMenu) {
  StartIntro(*ctx);
  EXPECT_EQ(Played(), std::vector<std::string>{"game\\game_intro.vgz"});
  // The intro clip is written kIntroMs (400 ms) long. After 300 ms of ticks it has not ended, and
  // 150 ms more (450 ms in all) pass its end, so the state must change within that window.
  TickFor(kIntroMs - 100);
  EXPECT_EQ(ctx->GameState, StateIntro);
  TickFor(150);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_FALSE(ctx->IntroClip);
  EXPECT_EQ(Played(), (std::vector<std::string>{"game\\game_intro.vgz", "menu\\bgrn.vgz",
                                                "menu\\arrows.vgz"}));
  // The menu hint is kHintMs (100 ms), and once it ends the menu speaks its first item by itself;
  // 200 ms of ticks covers that.
  TickFor(200);
  EXPECT_EQ(LastPlayed(), "menu\\start_game.vgz");
}

TEST_F(IntroExitTest, ControlSkipsTheIntroAtOnceAndOtherKeysDoNothing) {
  StartIntro(*ctx);
  // 32 is a raw key value. Press returns true for each key and the intro keeps sounding, so none
  // of these keys skips it.
  for (uint32_t key : {kEnter, kEscape, kUp, 32u}) EXPECT_TRUE(Press(key));
  EXPECT_EQ(ctx->GameState, StateIntro);
  EXPECT_TRUE(audio.IsSounding("game\\game_intro.vgz"));
  Press(kControl);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_FALSE(audio.IsSounding("game\\game_intro.vgz"));
  EXPECT_FALSE(ctx->IntroClip);
  // Sounding is sorted by name, so arrows precedes bgrn whatever order they started in.
  EXPECT_EQ(Sounding(), (std::vector<std::string>{"menu\\arrows.vgz", "menu\\bgrn.vgz"}));
}

TEST_F(IntroExitTest, AMissingIntroGoesToTheMainMenuOnTheFirstTick) {
  // A refused name makes the simulated audio fail to load that clip, so StartIntro plays nothing
  // and the first tick goes straight to the menu.
  audio.refusedNames.insert("game\\game_intro.vgz");
  StartIntro(*ctx);
  EXPECT_TRUE(Played().empty());
  Tick();
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(LastPlayed(), "menu\\arrows.vgz");
}

TEST_F(IntroExitTest, AMissingExitSentenceEndsTheGameSilently) {
  audio.refusedNames.insert("game\\exit_game.vgz");
  // ReachMainMenuItem resets Played, so only what Escape starts is seen. False from Press means
  // the game ends even without its exit sentence.
  ReachMainMenuItem(1);
  EXPECT_FALSE(Press(kEscape));
  EXPECT_TRUE(Played().empty());
}

// One row of the ending table: the flags PlayEndingSound reads and the single clip expected, empty
// for none.
struct EndingCase {
  bool endedBySaving;
  uint32_t endingKind;
  std::string clip;  // empty: nothing is heard
};

// Kinds 20, 30 and 40 pick the three victory clips, and 10, 3 and 0 the game-over clip. Saving
// overrides the kind. Kinds 25 and 50 match nothing and leave the timer off.
TEST_F(IntroExitTest, EachEndingHasItsClip) {
  const std::vector<EndingCase> cases{
      {false, 20, "game\\victory1.vgz"},
      {false, 30, "game\\victory2.vgz"},
      {false, 40, "game\\victory3.vgz"},
      {false, 10, "game\\say_game_over.vgz"},
      {false, 3, "game\\say_game_over.vgz"},
      {false, 0, "game\\say_game_over.vgz"},
      {true, 20, "game\\save_game.vgz"},
      {true, 3, "game\\save_game.vgz"},
      {false, 25, ""},
      {false, 50, ""},
  };
  for (const EndingCase& c : cases) {
    ForgetPlayed();
    // The timer is cleared before each case, so the later check shows PlayEndingSound sets it
    // exactly when a clip is played.
    ctx->TimerActive = 0;
    ctx->GameState = StateGameOver;
    ctx->EndedBySaving = c.endedBySaving;
    ctx->EndingKind = c.endingKind;
    PlayEndingSound(*ctx);
    const std::vector<std::string> expected =
        c.clip.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.clip};
    EXPECT_EQ(Played(), expected) << c.endingKind << " saving " << c.endedBySaving;
    EXPECT_EQ(bool(ctx->TimerActive), !c.clip.empty()) << c.endingKind;
  }
  // Each case may replace EndingClip. After releasing the last one, the live buffer count must
  // equal the startup banks' 14 + 7 + 64 + 4 = 89.
  SoundRelease(ctx->EndingClip);
  EXPECT_EQ(audio.LiveBuffers(), 14u + 7u + 64u + 4u);  // only the startup banks are left
}

TEST_F(IntroExitTest, TheEndingLeadsToTheFinalScoreAndThenTheMenu) {
  ReachMainMenuItem(MainMenuStartGame);
  StopMenuMusic(*ctx);  // as the match does when it starts
  ctx->GameState = StateGameOver;
  ctx->EndingKind = 20;
  ctx->Score = 300;
  PlayEndingSound(*ctx);
  // victory1 is 100 ms long, so at 50 ms the ending still plays, and by 150 ms it has ended and
  // the final score has begun.
  TickFor(50);
  EXPECT_EQ(ctx->GameState, StateGameOver);
  TickFor(100);
  EXPECT_EQ(ctx->GameState, StateFinalScore);
  EXPECT_FALSE(ctx->EndingClip);
  // 3000 ms covers the phrase for 300 (lead-in, 3, hundred, points), the wait after it and the
  // menu's return. The music restarts there because it was stopped above.
  TickFor(3000);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(Played(),
            (std::vector<std::string>{"game\\victory1.vgz", "score\\say_final_score.vgz",
                                      "score\\3.vgz", "score\\hundred.vgz", "score\\say_points.vgz",
                                      "menu\\bgrn.vgz", "menu\\start_game.vgz"}));
}

TEST_F(IntroExitTest, AMissingEndingClipStillLeadsToTheFinalScore) {
  ReachMainMenuItem(MainMenuStartGame);
  // The file is deleted rather than refused. TimerActive starts at 0 here, so reaching
  // StateFinalScore shows PlayEndingSound still arms the timer after its clip fails to load.
  std::remove((ctx->BasePath + "game/victory1.vgz").c_str());
  ctx->TimerActive = 0;  // as a match leaves it
  ctx->GameState = StateGameOver;
  ctx->EndingKind = 20;
  ctx->Score = 300;
  PlayEndingSound(*ctx);
  EXPECT_FALSE(ctx->EndingClip);
  TickFor(100);
  EXPECT_EQ(ctx->GameState, StateFinalScore);
}

TEST_F(IntroExitTest, ControlCutsTheEndingAndTheScoreFollowsAtOnce) {
  ctx->GameState = StateGameOver;
  ctx->EndingKind = 10;
  PlayEndingSound(*ctx);
  // Enter and Escape leave the ending playing.
  for (uint32_t key : {kEnter, kEscape}) Press(key);
  EXPECT_EQ(ctx->GameState, StateGameOver);
  Press(kControl);
  EXPECT_EQ(ctx->GameState, StateFinalScore);
  EXPECT_FALSE(ctx->EndingClip);
  // Only the lead-in sounds: Control stopped the ending, and this test never started the menu
  // music.
  EXPECT_EQ(Sounding(), std::vector<std::string>{"score\\say_final_score.vgz"});
}

}  // namespace
