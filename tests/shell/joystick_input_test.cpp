/*
 * Checks how joystick readings become game input. JoystickEventsOf turns one JoystickState into
 * axis and button events. The harness tests then follow those events through the main loop's tick
 * into the joystick test screen, the menus and a match. Each Poll advances the simulated clock by
 * one 50 ms tick, and the device stub counts its reads, so a test can assert both what was heard
 * and how often the joystick was read. Directions and buttons are latched between polls: each
 * fires once and must be centred or released before it can fire again.
 */
#include "game/shell/joystick_input.h"

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "game/match/match_clips.h"
#include "game/screens/speaker_joystick_test.h"
#include "game/context/game_context.h"
#include "platform/joystick/joystick.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/shell/game_harness.h"

namespace {

using Kind = JoystickEvent::Kind;

// Returns the one event whose kind is among kinds, or nullopt when there is none. A second match
// counts as a test failure, because one axis must yield at most one event per reading.
std::optional<Kind> EventAmong(const std::vector<JoystickEvent>& events,
                               std::initializer_list<Kind> kinds) {
  std::optional<Kind> found;
  for (const JoystickEvent& event : events) {
    if (std::find(kinds.begin(), kinds.end(), event.kind) == kinds.end()) continue;
    EXPECT_FALSE(found.has_value()) << "two events for one axis";
    found = event.kind;
  }
  return found;
}

struct AxisCase {
  int32_t value;
  std::optional<Kind> low, high;  // the event on X, on Y
};

TEST(JoystickEventsTest, StickBeyond600IsPushedWithin599CentredAt600Nothing) {
  // Each row pins one side of the threshold. A magnitude above 600 pushes and one below 600
  // centres. Exactly ±600 gives neither, so a stick resting on that edge leaves in force whatever
  // the previous event set.
  const AxisCase cases[] = {
      {-1000, Kind::Left, Kind::Up},      {-601, Kind::Left, Kind::Up},
      {-600, std::nullopt, std::nullopt}, {-599, Kind::CentreX, Kind::CentreY},
      {0, Kind::CentreX, Kind::CentreY},  {599, Kind::CentreX, Kind::CentreY},
      {600, std::nullopt, std::nullopt},  {601, Kind::Right, Kind::Down},
      {1000, Kind::Right, Kind::Down},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.value);
    // The other axis keeps its default value, and the kinds passed to EventAmong keep its events
    // out of the check.
    platform::JoystickState onX;
    onX.x = c.value;
    EXPECT_EQ(EventAmong(JoystickEventsOf(onX), {Kind::Left, Kind::Right, Kind::CentreX}), c.low);
    platform::JoystickState onY;
    onY.y = c.value;
    EXPECT_EQ(EventAmong(JoystickEventsOf(onY), {Kind::Up, Kind::Down, Kind::CentreY}), c.high);
  }
}

// Buttons 1 and 7 are pressed, yet only buttons 0 to 3 appear, each once, in index order, as
// either Down or Up. Button 7 is dropped rather than reported.
TEST(JoystickEventsTest, ReportsButtonsZeroToThreeOnly) {
  platform::JoystickState state;
  state.buttons[1] = true;
  state.buttons[7] = true;
  std::vector<JoystickEvent> buttons;
  for (const JoystickEvent& event : JoystickEventsOf(state))
    if (event.kind == Kind::ButtonDown || event.kind == Kind::ButtonUp) buttons.push_back(event);
  const std::vector<JoystickEvent> expected{
      {Kind::ButtonUp, 0}, {Kind::ButtonDown, 1}, {Kind::ButtonUp, 2}, {Kind::ButtonUp, 3}};
  EXPECT_EQ(buttons, expected);
}

class JoystickInputTest : public testing_support::GameHarness {
 protected:
  // Counts every play of a clip with exactly this name since the test began, so the expectations
  // below are cumulative.
  size_t Heard(const std::string& name) const {
    const auto names = audio.PlayedNames();
    return size_t(std::count(names.begin(), names.end(), name));
  }
  // One poll: the next tick.
  void Poll() { RunFor(50); }
};

// With no device, JoystickPresent stays 0 and the loop must not read the device even once across
// 20 ticks.
TEST_F(JoystickInputTest, NoJoystickAttachedIsNoFailureAndNeverRead) {
  joystick.attached = false;
  StartGame();
  EXPECT_EQ(ctx->JoystickPresent, 0u);
  RunFor(1000);
  EXPECT_EQ(joystick.Reads(), 0);
}

TEST_F(JoystickInputTest, ReadOnceBeforeEveryTick) {
  StartGame();
  EXPECT_EQ(ctx->JoystickPresent, 1u);
  RunFor(1000);
  // 1000 ms at one tick per 50 ms is 20 ticks, with one read per tick.
  EXPECT_EQ(joystick.Reads(), 20);
}

TEST_F(JoystickInputTest, StickInTheJoystickTestNamesEachDirectionOnce) {
  EnterJoystickTestFromMenu();
  joystick.state.x = -1000;
  // The stick is held left for five polls, but the direction is latched after the first, so the
  // clip plays once.
  for (int i = 0; i < 5; ++i) Poll();
  EXPECT_EQ(Heard("level6\\left.vgz"), 1u);
  joystick.state.x = 0;
  Poll();
  // -700 is past the 600 threshold, and the poll at 0 centred the stick first, so this is a fresh
  // push and the clip plays a second time.
  joystick.state.x = -700;
  Poll();
  EXPECT_EQ(Heard("level6\\left.vgz"), 2u);
  joystick.state.x = 0;
  joystick.state.y = 1000;
  Poll();
  EXPECT_EQ(Heard("level6\\down.vgz"), 1u);
  joystick.state.y = -1000;
  Poll();
  EXPECT_EQ(Heard("level6\\up.vgz"), 1u);
}

TEST_F(JoystickInputTest, StickExactlyAt600GivesNoEventSoNothingIsCentred) {
  EnterJoystickTestFromMenu();
  joystick.state.x = -1000;
  Poll();
  // 600 sits exactly on the threshold, so this poll produces neither Right nor CentreX.
  joystick.state.x = 600;
  Poll();
  joystick.state.x = -1000;
  Poll();
  // Without a centre event in between, the test still holds its left latch.
  EXPECT_EQ(Heard("level6\\left.vgz"), 1u);
  EXPECT_EQ(Heard("level6\\right.vgz"), 0u);
}

TEST_F(JoystickInputTest, HeldButtonFiresOnceUntilReleased) {
  EnterJoystickTestFromMenu();
  for (uint32_t button = 0; button < 4; ++button) {
    const std::string clip = "level6\\b" + std::to_string(button) + ".vgz";
    joystick.state.buttons[button] = true;
    for (int i = 0; i < 4; ++i) Poll();
    EXPECT_EQ(Heard(clip), 1u) << clip;
    // ButtonLatch in the context mirrors the held button: it is 1 while held and is cleared on the
    // poll that sees the release.
    EXPECT_EQ(ctx->ButtonLatch[button], 1u);
    joystick.state.buttons[button] = false;
    Poll();
    EXPECT_EQ(ctx->ButtonLatch[button], 0u);
    joystick.state.buttons[button] = true;
    Poll();
    EXPECT_EQ(Heard(clip), 2u) << clip;
    joystick.state.buttons[button] = false;
    Poll();
  }
}

TEST_F(JoystickInputTest, ButtonHeldWhileTheScreenChangesWaitsForItsRelease) {
  for (std::string_view name : kJoystickTestClipNames) WriteClip(std::string(name));
  StartInMainMenu();
  // The press happens in the main menu, where it has no effect but is still latched. Entering the
  // joystick test must therefore not treat it as a new press.
  joystick.state.buttons[0] = true;
  Poll();
  EXPECT_EQ(ctx->ButtonLatch[0], 1u);  // latched in the main menu too
  // Eight Downs move the cursor onto the joystick test item; the GameState assertion confirms that
  // this count still reaches it.
  for (int item = 1; item <= 8; ++item) Press(platform::vk::kDown);
  Press(platform::vk::kEnter);
  ASSERT_EQ(ctx->GameState, StateJoystickTest);
  Poll();
  EXPECT_EQ(Heard("level6\\b0.vgz"), 0u);
  joystick.state.buttons[0] = false;
  Poll();
  joystick.state.buttons[0] = true;
  Poll();
  EXPECT_EQ(Heard("level6\\b0.vgz"), 1u);
}

TEST_F(JoystickInputTest, JoystickDoesNothingInTheMenus) {
  StartInMainMenu();
  RunFor(5000);  // the hint has ended and the first item has been said
  const size_t calls = audio.Calls().size();
  const int32_t cursor = ctx->MainMenuCursor;
  // Stick and button changes across two polls must leave the state, the cursor and the count of
  // audio calls exactly as they were.
  joystick.state.x = 1000;
  joystick.state.buttons[1] = true;
  Poll();
  joystick.state.x = 0;
  joystick.state.y = 1000;
  Poll();
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(ctx->MainMenuCursor, cursor);
  EXPECT_EQ(audio.Calls().size(), calls);
}

TEST_F(JoystickInputTest, StickRunsThePlayerInTheMatch) {
  EnterComputerMatchFromMenu();
  joystick.state.x = -1000;
  Poll();
  // joystickRun is set when the stick is pushed past the threshold in either direction and cleared
  // when it is centred.
  EXPECT_TRUE(ctx->joystickRun);
  joystick.state.x = 0;
  Poll();
  EXPECT_FALSE(ctx->joystickRun);
  joystick.state.x = 1000;
  Poll();
  EXPECT_TRUE(ctx->joystickRun);
}

TEST_F(JoystickInputTest, ButtonOneServesInTheMatch) {
  EnterComputerMatchFromMenu();
  RunFor(5000);  // set 1, game 1, the player's serve
  const std::string newBall(MatchClipName(clip_index::kNewBall));
  // ballLimit is -1 before the serve. Button 1 acts as Enter: it moves ballLimit to 0 and plays
  // the new-ball clip once.
  ASSERT_EQ(ctx->ballLimit, -1);
  joystick.state.buttons[1] = true;  // Enter
  Poll();
  EXPECT_EQ(ctx->ballLimit, 0);
  EXPECT_EQ(Heard(newBall), 1u);
}

TEST_F(JoystickInputTest, FailedReadSwitchesTheJoystickOffForTheRun) {
  EnterJoystickTestFromMenu();
  // One failing read switches the joystick off for the rest of the run. The device is closed and
  // JoystickPresent drops to 0. Later ticks neither read it nor act on a held button, even though
  // reads would succeed again.
  joystick.failRead = true;
  Poll();
  EXPECT_EQ(ctx->JoystickPresent, 0u);
  EXPECT_FALSE(joystick.IsOpen());
  const int reads = joystick.Reads();
  joystick.failRead = false;
  joystick.state.buttons[2] = true;
  RunFor(500);
  EXPECT_EQ(joystick.Reads(), reads);
  EXPECT_EQ(Heard("level6\\b2.vgz"), 0u);
}

}  // namespace
