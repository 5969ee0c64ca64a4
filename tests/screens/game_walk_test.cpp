#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/screens/main_menu.h"
#include "game/screens/speaker_joystick_test.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"
#include "tests/shell/game_harness.h"

namespace {

namespace vk = platform::vk;

// A player at the keyboard of the whole game, through its window and timer.
class GameWalkTest : public testing_support::GameHarness {
 protected:
  void SetUp() override {
    for (const std::string& name : screens_test::ScreenClipNames()) WriteClip(name);
    ASSERT_NO_FATAL_FAILURE(StartGame());
  }

  std::vector<std::string> PlayedSince(size_t mark) const {
    const std::vector<std::string> all = audio.PlayedNames();
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(mark), all.end());
  }
  size_t Mark() const { return audio.PlayedNames().size(); }
  std::string LastPlayed() const { return audio.PlayedNames().back(); }

  void PressAndWait(uint32_t key, uint64_t milliseconds = 200) {
    Press(key);
    RunFor(milliseconds);
  }
};

TEST_F(GameWalkTest, FromTheIntroThroughTheMenusToTheExitSentence) {
  EXPECT_EQ(audio.PlayedNames(), std::vector<std::string>{"game\\game_intro.vgz"});
  RunFor(2'100);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  RunFor(300);  // the hint, then the first item without a key
  EXPECT_EQ(PlayedSince(1), (std::vector<std::string>{"menu\\bgrn.vgz", "menu\\arrows.vgz",
                                                      "menu\\start_game.vgz"}));

  size_t mark = Mark();
  for (int item = 2; item <= MainMenuQuit; ++item) PressAndWait(vk::kDown, 60);
  PressAndWait(vk::kDown, 60);
  std::vector<std::string> items(kMainMenuClipNames.begin() + 2, kMainMenuClipNames.begin() + 11);
  items.emplace_back(kMainMenuClipNames[1]);
  EXPECT_EQ(PlayedSince(mark), items);

  // Item 9: the login of the profile, "ann7", spelled.
  PressAndWait(vk::kUp, 60);
  PressAndWait(vk::kUp, 60);
  mark = Mark();
  PressAndWait(vk::kEnter, 1'000);
  EXPECT_EQ(PlayedSince(mark), (std::vector<std::string>{"score\\A.vgz", "score\\N.vgz",
                                                         "score\\N.vgz", "score\\7.vgz"}));

  // Item 4: both lessons, then back to the menu and its music.
  for (int i = 0; i < 5; ++i) PressAndWait(vk::kUp, 60);
  ASSERT_EQ(ctx->MainMenuCursor, MainMenuLearn);
  PressAndWait(vk::kEnter);
  EXPECT_EQ(ctx->GameState, StateLearnSounds);
  EXPECT_FALSE(audio.IsSounding("menu\\bgrn.vgz"));
  EXPECT_EQ(LastPlayed(), "Levels\\1.vgz");  // the hint has ended on lesson 1
  mark = Mark();
  PressAndWait(vk::kEnter);  // its first entry
  PressAndWait(vk::kEnter);  // the steps, looping
  PressAndWait(vk::kEscape);
  PressAndWait(vk::kDown);   // lesson 2
  PressAndWait(vk::kEnter);  // its first entry
  PressAndWait(vk::kDown);
  PressAndWait(vk::kEnter);  // the stroke
  PressAndWait(vk::kEscape);
  EXPECT_EQ(
      PlayedSince(mark),
      (std::vector<std::string>{"learn\\level1\\steps.vgz", "Level1\\run.vgz", "Levels\\1.vgz",
                                "Levels\\2.vgz", "learn\\level2\\ball.vgz",
                                "learn\\level2\\return.vgz", "Level1\\blow.vgz", "Levels\\2.vgz"}));
  PressAndWait(vk::kEscape);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(LastPlayed(), "menu\\learn_game_sounds.vgz");
  EXPECT_TRUE(audio.IsSounding("menu\\bgrn.vgz"));

  // Item 7: the four clips in space, then the item again.
  PressAndWait(vk::kDown, 60);
  PressAndWait(vk::kDown, 60);
  PressAndWait(vk::kDown, 60);
  mark = Mark();
  PressAndWait(vk::kEnter);
  std::vector<std::string> speakers;
  for (const SpeakerPlacement& place : kSpeakerPlacements) speakers.emplace_back(place.clip);
  speakers.emplace_back("menu\\test_speakers.vgz");
  EXPECT_EQ(PlayedSince(mark), speakers);

  // Item 8: the stick held left is named once, a button by its number.
  PressAndWait(vk::kDown, 60);
  PressAndWait(vk::kEnter);
  ASSERT_EQ(ctx->GameState, StateJoystickTest);
  mark = Mark();
  joystick.state.x = platform::kAxisMin;
  RunFor(500);
  joystick.state.x = 0;
  joystick.state.buttons[2] = true;
  RunFor(200);
  joystick.state.buttons[2] = false;
  PressAndWait(vk::kEscape);
  EXPECT_EQ(PlayedSince(mark), (std::vector<std::string>{"level6\\left.vgz", "level6\\b2.vgz",
                                                         "menu\\test_joystick.vgz"}));

  // Item 5: a score of nothing yet.
  for (int i = 0; i < 3; ++i) PressAndWait(vk::kUp, 60);
  mark = Mark();
  PressAndWait(vk::kEnter, 2'000);
  EXPECT_EQ(PlayedSince(mark),
            (std::vector<std::string>{"score\\say_final_score.vgz", "score\\0.vgz",
                                      "score\\say_points.vgz", "menu\\final_score.vgz"}));

  // Escape: the whole exit sentence, then the game ends.
  mark = Mark();
  const uint64_t quitAt = clock.NowMs();
  Press(vk::kEscape);
  EXPECT_TRUE(ShutDown());
  EXPECT_EQ(PlayedSince(mark), std::vector<std::string>{"game\\exit_game.vgz"});
  EXPECT_GE(clock.NowMs() - quitAt, 1'500u);
}

}  // namespace
