#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/shell/state_machine.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens_test::ScreensTest;

class AdvanceStageTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
    ctx->EndingKind = 10;
  }
};

TEST_F(AdvanceStageTest, AfterTheLastStageTheGameIsOverWithoutEnteringAnotherScreen) {
  ctx->StagesCompleted = 3;
  ctx->GameState = StateConnectionCheck;  // the next state's screen would be the joystick test
  ctx->TimerActive = 0;
  AdvanceStage(*ctx);
  EXPECT_EQ(ctx->StagesCompleted, 4u);
  EXPECT_EQ(ctx->GameState, StateGameOver);
  EXPECT_EQ(Played(), std::vector<std::string>{"game\\say_game_over.vgz"});
  EXPECT_TRUE(ctx->TimerActive);
}

TEST_F(AdvanceStageTest, AnEarlierStageEntersTheNextStatesScreen) {
  ctx->StagesCompleted = 0;
  ctx->GameState = StateConnectionCheck;
  AdvanceStage(*ctx);
  EXPECT_EQ(ctx->StagesCompleted, 1u);
  EXPECT_EQ(ctx->GameState, StateJoystickTest);
  EXPECT_EQ(Played(), std::vector<std::string>{"level6\\return_to_menu.vgz"});
}

TEST_F(AdvanceStageTest, ANextScreenThatCannotStartEndsTheGame) {
  audio.refusedNames.insert("level6\\up.vgz");
  ctx->StagesCompleted = 2;
  ctx->GameState = StateConnectionCheck;
  AdvanceStage(*ctx);
  EXPECT_EQ(ctx->StagesCompleted, 3u);
  EXPECT_EQ(ctx->GameState, StateGameOver);
  EXPECT_EQ(Played(), std::vector<std::string>{"game\\say_game_over.vgz"});
}

// The partner game's screens are not in this program: a stage that would lead
// into one of them ends the game instead of leaving the player in a dead state.
TEST_F(AdvanceStageTest, AStageLeadingToAPartnerScreenEndsTheGame) {
  for (uint32_t from : {uint32_t(StateMatchComputer), uint32_t(StateMatchPartner),
                        uint32_t(StateLobby), uint32_t(StateChat)}) {
    ctx->StagesCompleted = 0;
    ctx->GameState = from;
    ForgetPlayed();
    AdvanceStage(*ctx);
    EXPECT_EQ(ctx->GameState, StateGameOver) << "from " << from;
    EXPECT_EQ(Played(), std::vector<std::string>{"game\\say_game_over.vgz"}) << "from " << from;
  }
}

TEST_F(ScreensTest, StatesWithoutAHandlerIgnoreKeysAndTicks) {
  WriteScreenClips();
  LoadStartupBanks();
  for (uint32_t state : {uint32_t(StateSpeakerTest), 3u, 55u, 999u}) {
    ctx->GameState = state;
    ctx->TimerActive = 1;
    for (uint32_t key : {platform::vk::kEscape, platform::vk::kEnter, platform::vk::kControl}) {
      EXPECT_TRUE(DispatchKey(*ctx, key, false, false)) << state;
      DispatchKeyUp(*ctx, key);
    }
    DispatchTick(*ctx);
    EXPECT_EQ(ctx->GameState, state);
    EXPECT_TRUE(EnterStateScreen(*ctx)) << state;
  }
  // The chat is entered only by opening it, never as the next stage.
  ctx->GameState = StateChat;
  EXPECT_FALSE(EnterStateScreen(*ctx));
  EXPECT_TRUE(audio.Calls().empty());
}

}  // namespace
