/*
 * Tests the difficulty menu and the learn menu with its two lessons as a player meets them through
 * keys. Each fixture writes the screen clips, loads the startup banks, walks the main menu to its
 * item and presses Enter. It then forgets what was played, so every assertion sees only the screen
 * under test. Press feeds keys to the screen, TickFor and the clock let time pass, and Played,
 * LastPlayed and Sounding report what the simulated device started or still holds. Some tests
 * change context fields by hand to reach a case directly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/match/match_areas.h"
#include "game/match/match_clips.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/learn_lessons.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/context/game_context.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace {

using namespace platform::vk;
using screens_test::ScreensTest;

class DifficultyMenuTest : public ScreensTest {
 protected:
  // ForgetPlayed comes last, so the main menu's clips from reaching the item are not part of
  // Played().
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
    ReachMainMenuItem(MainMenuStartGame);
    Press(kEnter);
    ForgetPlayed();
  }
};

// With no key, the hint ends after 200 ms and the cursor settles on easy (1), which is spoken. The
// timer is off and the menu music keeps looping.
TEST_F(DifficultyMenuTest, TheHintEndsInTheFirstLevelWhileTheMusicGoesOn) {
  TickFor(200);
  EXPECT_EQ(Played(), std::vector<std::string>{"difficulty\\easy.vgz"});
  EXPECT_EQ(ctx->DifficultyCursor, 1);
  EXPECT_FALSE(ctx->TimerActive);
  EXPECT_TRUE(MusicLooping());
}

// The first Up only ends the hint and lands on easy (1). The second wraps from 1 to 6, the way
// back, and Down wraps 6 to 1. The menu music is still sounding beside the last item.
TEST_F(DifficultyMenuTest, ArrowsWrapBetweenEasyAndTheWayBack) {
  Press(kUp);
  EXPECT_EQ(ctx->DifficultyCursor, 1);
  Press(kUp);
  EXPECT_EQ(ctx->DifficultyCursor, 6);
  Press(kDown);
  EXPECT_EQ(ctx->DifficultyCursor, 1);
  EXPECT_EQ(Played(), (std::vector<std::string>{"difficulty\\easy.vgz", "game\\return_to_menu.vgz",
                                                "difficulty\\easy.vgz"}));
  EXPECT_EQ(Sounding(), (std::vector<std::string>{"difficulty\\easy.vgz", "menu\\bgrn.vgz"}));
}

// Enter during the hint picks easy and resets the run: a score of 77 and 2 stages go to 0, and the
// ending kind goes to 10. No match clip exists, so the match fails to load, the screen stays, and
// easy is spoken again.
TEST_F(DifficultyMenuTest, EnterDuringTheHintChoosesEasyAndAMatchThatCannotLoadSaysItAgain) {
  ctx->Score = 77;
  ctx->StagesCompleted = 2;
  Press(kEnter);  // the match's clips are not in this game folder
  EXPECT_EQ(ctx->Difficulty, 1u);
  EXPECT_EQ(ctx->Score, 0u);
  EXPECT_EQ(ctx->EndingKind, 10u);
  EXPECT_EQ(ctx->StagesCompleted, 0u);
  EXPECT_EQ(ctx->GameState, StateDifficultyMenu);
  EXPECT_EQ(LastPlayed(), "difficulty\\easy.vgz");
  EXPECT_TRUE(MusicLooping());
}

TEST_F(DifficultyMenuTest, TheMusicStopsOnlyWhenTheMatchStarts) {
  // Every match clip is written so that the match can load. Two Downs end the hint on 1 and move
  // to 2. TimerActive is cleared by hand, so seeing it set afterwards shows the match start turned
  // it on.
  for (size_t i = 0; i < kMatchClipCount; ++i) WriteClip(std::string(MatchClipName(i)));
  Press(kDown);
  Press(kDown);
  EXPECT_TRUE(MusicLooping());
  ctx->TimerActive = 0;
  Press(kEnter);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->Difficulty, 2u);
  EXPECT_TRUE(ctx->TimerActive);
  EXPECT_FALSE(MusicLooping());
  EXPECT_FALSE(audio.IsSounding("difficulty\\middle.vgz"));
}

// No match clips exist here, so each Enter stays on the menu and speaks the level again. This is
// why the cursor keeps advancing from 1 to 5 across rounds.
TEST_F(DifficultyMenuTest, EachLevelSetsItsDifficulty) {
  for (uint32_t level = 1; level <= 5; ++level) {
    Press(kDown);
    Press(kEnter);
    EXPECT_EQ(ctx->Difficulty, level);
    EXPECT_EQ(LastPlayed(), kDifficultyClipNames[level]);
  }
}

class LearnMenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
    ReachMainMenuItem(MainMenuLearn);
    Press(kEnter);
    ForgetPlayed();
  }

  // From the learn menu's hint into lesson 1 or 2.
  void StartLesson(int lesson) {
    for (int i = 0; i < lesson; ++i) Press(kDown);
    ForgetPlayed();
    Press(kEnter);
  }

  // Returns the device's state for the named clip while it is playing, giving access to its pan,
  // or nullopt once it has stopped.
  std::optional<platform::SimAudioDevice::ClipState> Sounding(std::string_view name) {
    for (const auto& clip : audio.NowPlaying()) {
      if (clip.name == name) return clip;
    }
    return std::nullopt;
  }
  using ScreensTest::Sounding;
};

TEST_F(LearnMenuTest, EnteringStopsTheMusicAndSaysTheHint) {
  EXPECT_EQ(ctx->GameState, StateLearnSounds);
  EXPECT_EQ(Sounding(), std::vector<std::string>{"Levels\\level_arrows.vgz"});
  TickFor(200);
  EXPECT_EQ(Played(), std::vector<std::string>{"Levels\\1.vgz"});
}

// Enter during the hint neither plays anything nor picks a lesson.
TEST_F(LearnMenuTest, EnterDuringTheHintDoesNothing) {
  Press(kEnter);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(ctx->ActiveLesson, 0u);
  EXPECT_EQ(ctx->LearnMenuCursor, 0);
}

// Slot 7 of the lesson 1 bank is the run. It is still sounding 5 s later, which shows it loops.
// Down stops it and speaks the next entry's name. The same side1 clip is heard at pan -10000 for
// entry 1 and 10000 for entry 3.
TEST_F(LearnMenuTest, LessonOneWalksDemonstratesAndWrapsWithoutAHint) {
  StartLesson(1);
  EXPECT_EQ(ctx->ActiveLesson, 1u);
  EXPECT_EQ(Played(), std::vector<std::string>{"learn\\level1\\steps.vgz"});

  Press(kEnter);  // the steps loop until the next key
  EXPECT_TRUE(SoundIsLooping(ctx->Lesson1Bank[7]));
  clock.Advance(5000);
  EXPECT_TRUE(Sounding("Level1\\run.vgz"));
  Press(kDown);
  EXPECT_FALSE(Sounding("Level1\\run.vgz"));
  EXPECT_EQ(LastPlayed(), "learn\\level1\\left.vgz");

  Press(kEnter);
  ASSERT_TRUE(Sounding("Level1\\side1.vgz"));
  EXPECT_EQ(Sounding("Level1\\side1.vgz")->pan, -10000);
  Press(kDown);
  Press(kDown);
  Press(kEnter);
  ASSERT_TRUE(Sounding("Level1\\side1.vgz"));
  EXPECT_EQ(Sounding("Level1\\side1.vgz")->pan, 10000);

  // The cursor is reset by hand. Up from 0 wraps to the way back (6), and Down from 6 wraps to 0
  // and speaks the steps name with no hint first.
  ctx->Lesson1Cursor = 0;
  Press(kUp);
  EXPECT_EQ(ctx->Lesson1Cursor, 6);
  EXPECT_EQ(LastPlayed(), "game\\return_to_preview_menu.vgz");
  Press(kDown);
  EXPECT_EQ(ctx->Lesson1Cursor, 0);
  EXPECT_EQ(LastPlayed(), "learn\\level1\\steps.vgz");
}

// Entering lesson 2 adds one live buffer per lesson 2 clip. Leaving through the way back releases
// them all and speaks the learn menu's lesson 2 item.
TEST_F(LearnMenuTest, LeavingALessonReleasesItAndSpeaksTheLearnItem) {
  const size_t buffersInMenu = audio.LiveBuffers();
  StartLesson(2);
  EXPECT_EQ(ctx->ActiveLesson, 2u);
  EXPECT_EQ(audio.LiveBuffers(), buffersInMenu + kLesson2ClipNames.size());
  Press(kEnter);  // the ball loops
  Press(kUp);     // to the way back
  EXPECT_FALSE(Sounding("Level1\\ball.vgz"));
  Press(kEnter);
  EXPECT_EQ(ctx->ActiveLesson, 0u);
  EXPECT_EQ(ctx->GameState, StateLearnSounds);
  EXPECT_EQ(LastPlayed(), "Levels\\2.vgz");
  EXPECT_EQ(audio.LiveBuffers(), buffersInMenu);

  // The learn menu's cursor is still on lesson 2, so Enter alone enters it again. Escape leaves it
  // the same way as the way back.
  StartLesson(0);  // Enter on lesson 2 again, then Escape
  Press(kEscape);
  EXPECT_EQ(ctx->ActiveLesson, 0u);
  EXPECT_EQ(LastPlayed(), "Levels\\2.vgz");
}

// Each round moves the lesson cursor from 1 up to 4. Entry 1 plays slot 7 (blow) and so on; none
// of these clips loops, unlike the ball at entry 0.
TEST_F(LearnMenuTest, LessonTwoDemonstratesEachOutcome) {
  StartLesson(2);
  const std::vector<std::string> demonstrated{"Level1\\blow.vgz", "Level1\\err.vgz",
                                              "Level1\\success.vgz", "Level1\\miss.vgz"};
  for (const std::string& clip : demonstrated) {
    Press(kDown);
    Press(kEnter);
    EXPECT_EQ(LastPlayed(), clip);
    EXPECT_FALSE(SoundIsLooping(ctx->Lesson2Bank[size_t(ctx->Lesson2Cursor) + 6]));
  }
}

// The device refuses up.vgz, the last clip lesson 1 loads. The lesson must then fail as a whole,
// give back the buffers it had already made, leave nothing sounding, and keep the learn menu
// working.
TEST_F(LearnMenuTest, ALessonThatCannotLoadLeavesTheMenuSilent) {
  audio.refusedNames.insert("Level1\\up.vgz");
  const size_t buffersInMenu = audio.LiveBuffers();
  StartLesson(1);
  EXPECT_EQ(ctx->ActiveLesson, 0u);
  EXPECT_EQ(ctx->GameState, StateLearnSounds);
  EXPECT_TRUE(Sounding().empty());
  EXPECT_EQ(audio.LiveBuffers(), buffersInMenu);
  Press(kDown);
  EXPECT_EQ(LastPlayed(), "Levels\\2.vgz");
}

}  // namespace
