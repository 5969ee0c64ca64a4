/*
 * Drives the shell's main loop through the game harness, using a simulated clock, window, audio
 * device and joystick. Window events are queued and handled before any due tick. While the
 * context's timer gate is open, a tick comes every 50 ms and reads the joystick once, so joystick
 * read counts serve as a tick counter. The tests cover key routing (Alt and F10 as Control, F1,
 * F4, F12, Escape and the chat keys), loss of focus muting the game without pausing it, and
 * shutdown releasing every device from each reachable state.
 */
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/shell/chat_controls.h"
#include "game/shell/main_loop.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/shell/game_harness.h"

namespace {

namespace vk = platform::vk;
using Op = platform::SimAudioDevice::Op;

class MainLoopTest : public testing_support::GameHarness {
 protected:
  size_t Heard(const std::string& name) const {
    const auto names = audio.PlayedNames();
    return size_t(std::count(names.begin(), names.end(), name));
  }
  // Queues a raw key-down without pumping it, so the test decides when the loop handles it.
  void QueueKeyDown(uint32_t key) {
    platform::WindowEvent event;
    event.kind = platform::WindowEvent::Kind::KeyDown;
    event.key = testing_support::StrokeOf(key);
    window.Queue(event);
  }
};

TEST_F(MainLoopTest, TickWhileTheGateIsClosedIsLostNotDeliveredLater) {
  StartGame();  // the intro plays for 2 s; its tick moves on when it has ended
  // With TimerActive at 0 the intro's tick never runs, so after 5 s the game is still in the 2 s
  // intro.
  ctx->TimerActive = 0;
  RunFor(5000);
  EXPECT_EQ(ctx->GameState, StateIntro);
  ctx->TimerActive = 1;
  // Reopening the gate does not replay the lost ticks. Nothing happens until NextTickMs, and the
  // state changes only on the millisecond that reaches it.
  RunFor(ctx->NextTickMs - clock.NowMs() - 1);
  EXPECT_EQ(ctx->GameState, StateIntro);
  RunFor(1);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(MainLoopTest, TicksComeEvery50Milliseconds) {
  StartGame();
  const uint64_t start = clock.NowMs();
  RunFor(1000);
  EXPECT_EQ(clock.NowMs() - start, 1000u);
  // The joystick read count stands in for the tick count here: 1000 ms gives 20.
  EXPECT_EQ(joystick.Reads(), 20);
}

TEST_F(MainLoopTest, ExpiriesMissedWhileBusyMakeOneTick) {
  StartGame();
  RunFor(10);
  clock.Advance(500);  // a blocking sound held the thread
  const int reads = joystick.Reads();
  // However many expiries the 500 ms covered, the next pump runs exactly one tick, and the one
  // after waits for NextTickMs again.
  RunFor(1);
  EXPECT_EQ(joystick.Reads(), reads + 1);
  RunFor(ctx->NextTickMs - clock.NowMs() - 1);
  EXPECT_EQ(joystick.Reads(), reads + 1);
  RunFor(1);
  EXPECT_EQ(joystick.Reads(), reads + 2);
}

TEST_F(MainLoopTest, EventsComeBeforeADueTick) {
  StartGame();
  clock.Advance(200);
  QueueKeyDown(vk::kControl);
  const int reads = joystick.Reads();
  // 200 ms have passed, so a tick is due. PumpOnce still handles the queued Control first, which
  // skips the intro, and runs no tick in this call, as the unchanged read count shows.
  PumpOnce(*ctx, 0);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(joystick.Reads(), reads);
}

TEST_F(MainLoopTest, AltAloneAndF10ActAsControl) {
  const uint32_t keys[] = {vk::kAlt, vk::kF10};
  for (const uint32_t key : keys) {
    SCOPED_TRACE(key);
    // Each key gets a fresh game, and the window is closed at the end so the next key starts
    // clean.
    ResetGame();
    StartGame();
    // The second argument holds Alt down, and it is set only for the Alt stroke; F10 is pressed
    // alone.
    Press(key, key == vk::kAlt);
    EXPECT_EQ(ctx->GameState, StateMainMenu);  // Control skips the intro
    CloseWindow();
  }
}

TEST_F(MainLoopTest, AltF4DoesNotCloseTheWindow) {
  StartInMainMenu();
  // kF1 + 3 is F4. Held with Alt, it must neither request closing nor change the state, even after
  // 500 ms.
  Press(vk::kF1 + 3, true);
  RunFor(500);
  EXPECT_FALSE(ctx->CloseRequested);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

TEST_F(MainLoopTest, EscapeInTheMainMenuQuitsAfterTheExitSentence) {
  StartInMainMenu();
  const uint64_t before = clock.NowMs();
  Press(vk::kEscape);
  EXPECT_EQ(Heard("game\\exit_game.vgz"), 1u);
  // The press returns only once the exit sentence has played for at least 1500 ms of simulated
  // clock. After that, ShutDown succeeds and closes both audio and window.
  EXPECT_GE(clock.NowMs() - before, 1500u);
  EXPECT_TRUE(ShutDown());
  EXPECT_FALSE(audio.IsOpen());
  EXPECT_FALSE(window.IsOpen());
}

TEST_F(MainLoopTest, F12ShowsTheAboutBoxAndTheGameGoesOnAsItWas) {
  StartInMainMenu();
  Press(vk::kDown);
  const size_t calls = audio.Calls().size();
  const int32_t cursor = ctx->MainMenuCursor;
  Press(vk::kF12);
  ASSERT_EQ(window.AboutBoxes().size(), 1u);
  EXPECT_EQ(window.AboutBoxes()[0].title, "About Courtwise");
  EXPECT_EQ(window.AboutBoxes()[0].text.rfind("Courtwise version ", 0), 0u);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(ctx->MainMenuCursor, cursor);
  // Showing the about box makes no audio call and keeps the cursor, and the next Down still moves
  // it by exactly one.
  EXPECT_EQ(audio.Calls().size(), calls);
  Press(vk::kDown);
  EXPECT_EQ(ctx->MainMenuCursor, cursor + 1);
}

TEST_F(MainLoopTest, F1OpensTheMatchHelpOnceAndNothingInTheMenus) {
  for (std::string_view name : {"help\\help_arrows.vgz", "help\\return_to_game.vgz"})
    WriteClip(std::string(name));
  StartInMainMenu();
  // In the main menu F1 neither opens help nor speaks. In a match the first press opens help, and
  // a second press while help is active does not play the clip again.
  Press(vk::kF1);
  EXPECT_FALSE(ctx->MatchHelpActive);
  EXPECT_EQ(Heard("help\\help_arrows.vgz"), 0u);
  CloseWindow();

  ResetGame();
  EnterComputerMatchFromMenu();
  Press(vk::kF1);
  EXPECT_TRUE(ctx->MatchHelpActive);
  EXPECT_EQ(Heard("help\\help_arrows.vgz"), 1u);
  Press(vk::kF1);
  EXPECT_EQ(Heard("help\\help_arrows.vgz"), 1u);
}

TEST_F(MainLoopTest, HeldArrowRunsInTheMatchUntilItsOneRelease) {
  EnterComputerMatchFromMenu();
  RunFor(5000);  // set 1, game 1, the player's serve
  Press(vk::kLeft);
  EXPECT_EQ(ctx->runDirection, 1);
  // The third argument marks auto-repeat. Repeated downs leave runDirection at 1, and only the
  // single release sets it back to 0.
  for (int i = 0; i < 3; ++i) Press(vk::kLeft, false, true);
  EXPECT_EQ(ctx->runDirection, 1);
  Release(vk::kLeft);
  EXPECT_EQ(ctx->runDirection, 0);
}

TEST_F(MainLoopTest, AnotherWindowInFrontSilencesTheMatchWhichGoesOnUnchanged) {
  EnterComputerMatchFromMenu();
  RunFor(5000);  // set 1, game 1, the player's serve
  Press(vk::kEnter);
  RunFor(1000);
  const std::vector<platform::SimAudioDevice::ClipState> sounding = audio.NowPlaying();
  ASSERT_FALSE(sounding.empty());
  ASSERT_FALSE(audio.IsMuted());

  window.QueueFocus(false);
  HandleQueued();
  // Losing focus mutes the device, but it stops neither the clips nor the timer.
  EXPECT_TRUE(audio.IsMuted());
  // The match is the same one: the same state, and every clip still sounding.
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_EQ(audio.NowPlaying().size(), sounding.size());
  // And it goes on meanwhile: the ball in flight comes nearer.
  const auto nearness = [this] {
    int32_t sum = 0;
    for (const BallSlot& slot : ctx->BallSlots) sum += slot.active ? slot.volume : 0;
    return sum;
  };
  ASSERT_GT(BallsInFlight(*ctx), 0);
  const int32_t before = nearness();
  RunFor(200);
  EXPECT_TRUE(audio.IsMuted());
  EXPECT_GT(nearness(), before);

  window.QueueFocus(true);
  HandleQueued();
  EXPECT_FALSE(audio.IsMuted());
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  const auto calls = audio.Calls();
  // Across the whole sequence there is exactly one Mute call and exactly one Unmute call.
  EXPECT_EQ(
      std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == Op::Mute; }), 1);
  EXPECT_EQ(
      std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == Op::Unmute; }),
      1);
}

TEST_F(MainLoopTest, ClosingTheWindowInAnyStateShutsDownNormally) {
  struct StateCase {
    const char* what;
    std::function<void()> reach;
  };
  const StateCase cases[] = {
      {"intro", [this] { StartGame(); }},
      {"main menu", [this] { StartInMainMenu(); }},
      {"joystick test", [this] { EnterJoystickTestFromMenu(); }},
      {"match", [this] { EnterComputerMatchFromMenu(); }},
  };
  // In each state, closing the window must let ShutDown succeed. Audio must then be closed with no
  // live buffers, the joystick closed, the timer stopped and the window closed.
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGame();
    ASSERT_NO_FATAL_FAILURE(c.reach());
    CloseWindow();
    EXPECT_TRUE(ShutDown());
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(audio.LiveBuffers(), 0u);
    EXPECT_FALSE(joystick.IsOpen());
    EXPECT_FALSE(ctx->TimerRunning);
    EXPECT_FALSE(window.IsOpen());
  }
}

TEST_F(MainLoopTest, RunGameLoopsUntilTheWindowClosesAndEndsWithStatusZero) {
  WriteProfile();
  WriteStartupClips();
  platform::WindowEvent close;
  close.kind = platform::WindowEvent::Kind::Close;
  window.Queue(close);
  // With only a close event queued, RunGame must return 0 and leave both window and audio closed.
  EXPECT_EQ(RunGame(*ctx), 0);
  EXPECT_FALSE(window.IsOpen());
  EXPECT_FALSE(audio.IsOpen());
}

TEST_F(MainLoopTest, ChatControlsExistHiddenFromStartup) {
  StartGame();
  const auto& controls = window.Controls();
  // There are exactly four controls, with ids 10000 to 10003 in the order list caption, list,
  // input caption and input. All are hidden until ShowChatControls.
  ASSERT_EQ(controls.size(), 4u);
  const platform::ControlId ids[] = {ctx->ChatListCaption, ctx->ChatList, ctx->ChatInputCaption,
                                     ctx->ChatInput};
  const platform::Rect rects[] = {
      {5, 5, 150, 25}, {5, 30, 210, 100}, {5, 105, 150, 125}, {5, 130, 210, 200}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& control = controls.at(ids[i]);
    EXPECT_EQ(ids[i], 10000u + i);
    EXPECT_FALSE(control.visible);
    EXPECT_EQ(control.spec.rect.left, rects[i].left);
    EXPECT_EQ(control.spec.rect.top, rects[i].top);
    EXPECT_EQ(control.spec.rect.right, rects[i].right);
    EXPECT_EQ(control.spec.rect.bottom, rects[i].bottom);
  }
  EXPECT_EQ(controls.at(ctx->ChatListCaption).spec.text, "List of messages:");
  EXPECT_EQ(controls.at(ctx->ChatInputCaption).spec.text, "Send message:");
  EXPECT_TRUE(controls.at(ctx->ChatList).spec.readOnly);
  EXPECT_FALSE(controls.at(ctx->ChatInput).spec.readOnly);
  ShowChatControls(*ctx, true);
  for (const auto& [id, control] : window.Controls()) EXPECT_TRUE(control.visible);
}

TEST_F(MainLoopTest, WhileTheChatIsOpenTypingGoesToTheInputBoxNotTheScreens) {
  StartInMainMenu();
  ctx->ChatActive = true;
  ShowChatControls(*ctx, true);
  const int32_t cursor = ctx->MainMenuCursor;
  const size_t calls = audio.Calls().size();
  // F5 moves focus into the input box. Letter key-downs do not type; only Type does. So "h" and
  // "i" give "hi", Backspace leaves "h", "o!" makes "ho!", and Down has no effect on the text.
  Press(vk::kF5);
  EXPECT_EQ(window.Focus(), ctx->ChatInput);
  Press('H');
  Type("h");
  Press('I');
  Type("i");
  Press(vk::kDown);
  Press(vk::kBackspace);
  Type("o!");
  EXPECT_EQ(window.ControlText(ctx->ChatInput), "ho!");
  Press(vk::kEscape);  // the chat's: it does nothing, and never quits
  Press('X', true);    // Alt combinations are swallowed
  EXPECT_FALSE(ctx->CloseRequested);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(ctx->MainMenuCursor, cursor);
  // None of this reaches the screens: state, cursor and audio call count are unchanged.
  EXPECT_EQ(audio.Calls().size(), calls);
}

TEST_F(MainLoopTest, ChatKeysMoveTheFocusAndEmptyTheList) {
  StartGame();
  ctx->ChatActive = true;
  window.SetControlText(ctx->ChatList, "from partner: hello");
  // F6 focuses the list, which is read-only, so typing leaves it unchanged. F7 empties the list,
  // and F5 returns focus to the input box.
  Press(vk::kF6);
  EXPECT_EQ(window.Focus(), ctx->ChatList);
  Type("typed");  // the list is read-only
  EXPECT_EQ(window.ControlText(ctx->ChatList), "from partner: hello");
  Press(vk::kF7);
  EXPECT_EQ(window.ControlText(ctx->ChatList), "");
  Press(vk::kF5);
  EXPECT_EQ(window.Focus(), ctx->ChatInput);
}

TEST_F(MainLoopTest, TextTypedOutsideTheChatGoesNowhere) {
  StartGame();
  // Without the chat opened, F5 and typing leave the input box empty.
  Press(vk::kF5);
  Type("abc");
  EXPECT_EQ(window.ControlText(ctx->ChatInput), "");
}

}  // namespace
