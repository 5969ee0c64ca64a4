/*
 * Tests the speaker test, joystick test and in-match help screens through the ScreensTest fixture,
 * which provides a simulated audio device that records calls, a clock the test advances, key
 * presses, and the list of clips played. Each fixture's SetUp writes the screen clips and prepares
 * the game context. For the two test screens it also loads the startup banks and moves the main
 * menu cursor onto the item under test. The speaker test is started with Enter, the joystick test
 * is fed direction and button codes through JoystickTestEvent, and help is driven by HelpOpen
 * followed by HelpKey. Checks cover clip names and their order, 3D placement calls, live buffer
 * counts (to see banks released) and GameState changes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/screens/help.h"
#include "game/screens/main_menu.h"
#include "game/screens/speaker_joystick_test.h"
#include "game/context/game_context.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace {

using namespace platform::vk;
using platform::SimAudioDevice;
using screens_test::ScreensTest;

class SpeakerTestTest : public ScreensTest {
 protected:
  // Base SetUp runs first so the audio device, clock and context exist. Clips are written before
  // the banks that load them. ReachMainMenuItem leaves the cursor on the speaker test, so a single
  // Enter in a test starts it.
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
    ReachMainMenuItem(MainMenuSpeakerTest);
  }

  // Keeps the recorded order of calls, which lets tests index the Nth Play and pair it with the
  // Nth speaker placement.
  std::vector<SimAudioDevice::Call> CallsOf(SimAudioDevice::Op op) const {
    std::vector<SimAudioDevice::Call> calls;
    for (const auto& call : audio.Calls()) {
      if (call.op == op) calls.push_back(call);
    }
    return calls;
  }
};

TEST_F(SpeakerTestTest, FourClipsArePlacedAroundTheListenerOneAfterTheOther) {
  // Clearing first drops the calls made while moving through the menu, so the five plays counted
  // below all come from the test run.
  audio.ClearCalls();
  const uint64_t start = clock.NowMs();
  EXPECT_TRUE(Press(kEnter));

  const auto plays = CallsOf(SimAudioDevice::Op::Play);
  // Five plays are the placement clips followed by the menu item's own announcement once the game
  // is back in the main menu; plays[4] is checked on its own below.
  ASSERT_EQ(plays.size(), 5u);
  for (size_t i = 0; i < kSpeakerPlacements.size(); ++i) {
    const SpeakerPlacement& place = kSpeakerPlacements[i];
    EXPECT_EQ(plays[i].name, place.clip);
    EXPECT_EQ(plays[i].x, place.x) << place.clip;
    EXPECT_EQ(plays[i].y, place.y) << place.clip;
    EXPECT_EQ(plays[i].z, place.z) << place.clip;
    // Each starts after the previous one has ended and a second has passed.
    if (i > 0) {
      EXPECT_GE(plays[i].timeMs - plays[i - 1].timeMs, kHintMs + 1000);
    }
  }
  // One minimum-distance call per placed clip.
  EXPECT_EQ(CallsOf(SimAudioDevice::Op::SetMinDistance3D).size(), 4u);
  // The clock has moved on by at least four full clip-plus-pause gaps by the time Press returns,
  // so the whole run completes inside that single key press.
  EXPECT_GE(clock.NowMs() - start, 4 * (kHintMs + 1000));

  // After the run the game is back in the main menu, announcing the speaker test item again.
  EXPECT_EQ(plays[4].name, "menu\\test_speakers.vgz");
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  // None of the placement clips is still loaded after the run, so the bank is released on the way
  // out.
  for (const SpeakerPlacement& place : kSpeakerPlacements) EXPECT_FALSE(audio.Clip(place.clip));
}

TEST_F(SpeakerTestTest, TheClipsAreSpatialWithTheirMinimumDistance) {
  Press(kEnter);
  for (const auto& call : CallsOf(SimAudioDevice::Op::SetMinDistance3D)) {
    // rfind with position 0 succeeds only at the start of the string, so this checks that every
    // clip given a minimum distance lies under TestSpk.
    EXPECT_EQ(call.name.rfind("TestSpk\\", 0), 0u);
  }
  // Setting the state by hand lets RunSpeakerTest be called directly for a second run without
  // going back through the menu.
  ctx->GameState = StateSpeakerTest;
  // Loaded afresh on every run: a second run places them again.
  audio.ClearCalls();
  EXPECT_TRUE(RunSpeakerTest(*ctx));
  // Four SetPosition3D calls on the second run show the clips are positioned again, not only on
  // the first load.
  EXPECT_EQ(CallsOf(SimAudioDevice::Op::SetPosition3D).size(), 4u);
}

TEST_F(SpeakerTestTest, AClipThatCannotLoadEndsTheTestBeforeAnythingIsHeard) {
  WriteClip("TestSpk\\f_left1.vgz", 22050, 2);  // a stereo clip cannot be placed in space
  // Snapshot taken before the failing run. The equal count checked afterwards shows that any clips
  // loaded before the stereo one were freed.
  const size_t buffers = audio.LiveBuffers();
  Press(kEnter);
  // The failure is found before the first play, so nothing is heard and the game returns to the
  // main menu.
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(audio.LiveBuffers(), buffers);
  // The menu still answers keys after the failed run: Down moves to the next item, which is
  // announced as the joystick test.
  Press(kDown);
  EXPECT_EQ(LastPlayed(), "menu\\test_joystick.vgz");
}

// The state is set without starting a run, so the keys reach only the speaker test state. Press
// still returns true, yet nothing plays and the state does not change.
TEST_F(SpeakerTestTest, KeysDuringTheTestReachNoScreen) {
  ctx->GameState = StateSpeakerTest;
  EXPECT_TRUE(Press(kEscape));
  EXPECT_TRUE(Press(kEnter));
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(ctx->GameState, StateSpeakerTest);
}

class JoystickTestTest : public ScreensTest {
 protected:
  // The menu's music goes on under the test.
  std::vector<std::string> TestClipsSounding() {
    // Sounding lists every clip currently playing. std::erase removes the menu music from it, so
    // only the test's own clips are counted.
    std::vector<std::string> names = Sounding();
    std::erase(names, "menu\\bgrn.vgz");
    return names;
  }

  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
    // A joystick is marked present before the menu item is chosen. SetUp ends with Enter, so every
    // test in this fixture starts inside the joystick test screen.
    ctx->JoystickPresent = 1;
    ReachMainMenuItem(MainMenuJoystickTest);
    Press(kEnter);
  }
};

TEST_F(JoystickTestTest, EnteringSaysHowToLeave) {
  EXPECT_EQ(ctx->GameState, StateJoystickTest);
  // Entering plays exactly one clip, the instruction for leaving.
  EXPECT_EQ(Played(), std::vector<std::string>{"level6\\return_to_menu.vgz"});
}

TEST_F(JoystickTestTest, AHeldDirectionIsNamedOnceUntilTheStickIsCentred) {
  ForgetPlayed();
  // Five polls of the same held direction, as a polling loop would send while the stick stays
  // left.
  for (int poll = 0; poll < 5; ++poll) JoystickTestEvent(*ctx, JoystickLeft);
  EXPECT_EQ(Played(), std::vector<std::string>{"level6\\left.vgz"});
  JoystickTestEvent(*ctx, JoystickCentredVertically);  // the other axis frees nothing here
  JoystickTestEvent(*ctx, JoystickLeft);
  // Centring the vertical axis does not release a held horizontal direction, so Left is still not
  // named again.
  EXPECT_EQ(Played().size(), 1u);
  JoystickTestEvent(*ctx, JoystickCentredHorizontally);
  JoystickTestEvent(*ctx, JoystickLeft);
  // Only centring the horizontal axis releases Left, after which the next Left is named a second
  // time.
  EXPECT_EQ(Played(), (std::vector<std::string>{"level6\\left.vgz", "level6\\left.vgz"}));
}

TEST_F(JoystickTestTest, FromLeftStraightToRightNamesRightAtOnce) {
  clock.Advance(200);  // the way out has been said
  ForgetPlayed();
  JoystickTestEvent(*ctx, JoystickLeft);
  // Moving from Left straight to Right without centring still counts as a new direction and is
  // named at once; Up and Down behave the same on their axis.
  JoystickTestEvent(*ctx, JoystickRight);
  JoystickTestEvent(*ctx, JoystickUp);
  JoystickTestEvent(*ctx, JoystickDown);
  EXPECT_EQ(Played(), (std::vector<std::string>{"level6\\left.vgz", "level6\\right.vgz",
                                                "level6\\up.vgz", "level6\\down.vgz"}));
  // Directions do not cut each other off.
  EXPECT_EQ(TestClipsSounding().size(), 4u);
  // After vertical centring Up is named again. Right is not, because the horizontal axis is still
  // held at Right from before.
  JoystickTestEvent(*ctx, JoystickCentredVertically);
  JoystickTestEvent(*ctx, JoystickUp);
  JoystickTestEvent(*ctx, JoystickRight);
  EXPECT_EQ(LastPlayed(), "level6\\up.vgz");
}

TEST_F(JoystickTestTest, AButtonStopsTheDirectionAndNamesItself) {
  ForgetPlayed();
  JoystickTestEvent(*ctx, JoystickLeft);
  for (int button = 0; button < 4; ++button) {
    // JoystickButton0 plus 0 to 3 gives the codes of the first four buttons. Each one stops
    // whatever test clip was sounding, the direction or the previous button, and leaves only its
    // own b<n> clip playing.
    JoystickTestEvent(*ctx, JoystickButton0 + button);
    EXPECT_EQ(TestClipsSounding(),
              std::vector<std::string>{"level6\\b" + std::to_string(button) + ".vgz"});
  }
  // Codes outside the handled range play nothing: the total stays at five, the Left clip plus the
  // four button clips.
  JoystickTestEvent(*ctx, 9);
  JoystickTestEvent(*ctx, -2);
  EXPECT_EQ(Played().size(), 5u);
}

TEST_F(JoystickTestTest, OnlyEscapeLeavesAndTheBankGoesWithIt) {
  const size_t buffers = audio.LiveBuffers();
  // Each of these keys is accepted by Press without leaving the joystick test.
  for (uint32_t key : {kUp, kDown, kEnter, kControl}) {
    EXPECT_TRUE(Press(key));
    EXPECT_EQ(ctx->GameState, StateJoystickTest);
  }
  // None of the ignored keys played anything; the only clip is the leaving instruction from entry.
  EXPECT_EQ(Played(), std::vector<std::string>{"level6\\return_to_menu.vgz"});
  Press(kEscape);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(LastPlayed(), "menu\\test_joystick.vgz");
  // Leaving frees exactly one buffer per joystick test clip name, so the test's bank goes and
  // everything else stays.
  EXPECT_EQ(audio.LiveBuffers(), buffers - kJoystickTestClipNames.size());
}

// Uses the plain ScreensTest fixture because the joystick bank has to be made unloadable before
// Enter, which JoystickTestTest's SetUp has already pressed.
TEST_F(ScreensTest, AJoystickTestThatCannotLoadKeepsThePlayerInTheMainMenu) {
  WriteScreenClips({"level6\\b2.vgz"});
  LoadStartupBanks();
  ctx->JoystickPresent = 1;
  ReachMainMenuItem(MainMenuJoystickTest);
  // The equal buffer count after Enter shows that a partly loaded joystick bank is freed again.
  // The player stays in the main menu and hears nothing.
  const size_t buffers = audio.LiveBuffers();
  Press(kEnter);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(audio.LiveBuffers(), buffers);
}

class HelpTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    // Help is opened from a computer match. No startup banks are loaded here, so every live buffer
    // counted in these tests belongs to help.
    ctx->GameState = StateMatchComputer;
  }

  void Open(int kind) {
    ASSERT_TRUE(HelpOpen(*ctx, kind));
    // MatchHelpActive is set here, so the closing tests can observe it being cleared.
    ctx->MatchHelpActive = true;
  }
};

TEST_F(HelpTest, OpensOnHowToUseIt) {
  Open(HelpComputerMatch);
  // 22 entries: entry 0 is help_arrows, entries 1 to 20 are the level1 pages, and entry 21 is
  // return_to_game. The traces in the next test bear out this layout.
  EXPECT_EQ(ctx->HelpCount, 22);
  EXPECT_EQ(ctx->HelpCursor, 0);
  EXPECT_EQ(Played(), std::vector<std::string>{"help\\help_arrows.vgz"});
  // One live buffer per entry, so every page is loaded when help opens, not when it is reached.
  EXPECT_EQ(audio.LiveBuffers(), 22u);
}

TEST_F(HelpTest, PagesWrapPastEntryZero) {
  Open(HelpComputerMatch);
  // Up from entry 0 wraps to entry 21, return_to_game.
  HelpKey(*ctx, kUp);
  EXPECT_EQ(LastPlayed(), "help\\return_to_game.vgz");
  // Down from 21 lands on entry 1, not 0. Later Up from 1 goes back to 21, so entry 0 is heard
  // only on opening and is skipped when paging.
  HelpKey(*ctx, kDown);
  EXPECT_EQ(LastPlayed(), "help\\level1\\1.vgz");
  HelpKey(*ctx, kUp);
  EXPECT_EQ(LastPlayed(), "help\\return_to_game.vgz");
  // Up from 21 reaches entry 20, the last level1 page.
  HelpKey(*ctx, kUp);
  EXPECT_EQ(LastPlayed(), "help\\level1\\20.vgz");
  // Moving to a page stops the one before it; only the new page is sounding.
  EXPECT_EQ(Sounding(), std::vector<std::string>{"help\\level1\\20.vgz"});
}

TEST_F(HelpTest, EnterReplaysAPageFromItsStart) {
  Open(HelpComputerMatch);
  HelpKey(*ctx, kDown);
  // The clock is advanced before Enter so the page has been playing a while. The replay restarts
  // it: it is played again and still sounds 60 ms later. Help stays open.
  clock.Advance(60);
  HelpKey(*ctx, kEnter);
  EXPECT_EQ(Played(), (std::vector<std::string>{"help\\help_arrows.vgz", "help\\level1\\1.vgz",
                                                "help\\level1\\1.vgz"}));
  clock.Advance(60);
  EXPECT_TRUE(audio.IsSounding("help\\level1\\1.vgz"));
  EXPECT_TRUE(ctx->MatchHelpActive);
}

TEST_F(HelpTest, EnterOnTheLastEntryOrEscapeClosesAndResumes) {
  // Each closing key is tried from a freshly opened help. Enter closes only on the last entry,
  // which Up from entry 0 reaches by wrapping.
  for (uint32_t closing : {kEnter, kEscape}) {
    Open(HelpComputerMatch);
    // The match timer is stopped first, so seeing it true afterwards shows that closing help
    // restarts it.
    ctx->TimerActive = 0;
    if (closing == kEnter) HelpKey(*ctx, kUp);
    HelpKey(*ctx, closing);
    EXPECT_FALSE(ctx->MatchHelpActive);
    // Zero buffers after closing shows that all 22 help pages are released.
    EXPECT_EQ(audio.LiveBuffers(), 0u);
    EXPECT_TRUE(Sounding().empty());
    EXPECT_TRUE(ctx->TimerActive);  // the match runs again
    EXPECT_EQ(ctx->GameState, StateMatchComputer);
  }
}

TEST_F(HelpTest, OtherKeysDoNothing) {
  Open(HelpComputerMatch);
  // Control, 32 and 112 change nothing. Only the opening clip was played, and it keeps sounding.
  for (uint32_t key : {uint32_t(kControl), 32u, 112u}) HelpKey(*ctx, key);
  EXPECT_EQ(Played().size(), 1u);
  EXPECT_TRUE(audio.IsSounding("help\\help_arrows.vgz"));
}

TEST_F(HelpTest, ThePartnerMatchHasItsOwnPages) {
  ctx->GameState = StateMatchPartner;
  Open(HelpPartnerMatch);
  // The partner match has 21 entries: help_arrows, level2 pages 1 to 19, and return_to_game.
  EXPECT_EQ(ctx->HelpCount, 21);
  HelpKey(*ctx, kUp);
  HelpKey(*ctx, kUp);
  // Two Ups from entry 0 pass through return_to_game and land on level2 page 19, the last page.
  EXPECT_EQ(LastPlayed(), "help\\level2\\19.vgz");
}

TEST_F(HelpTest, AMissingPageOpensNothing) {
  // refusedNames makes the simulated device fail to load that one page. HelpOpen then returns
  // false.
  audio.refusedNames.insert("help\\level1\\13.vgz");
  EXPECT_FALSE(HelpOpen(*ctx, HelpComputerMatch));
  EXPECT_TRUE(Played().empty());
  // No buffers remain, so the pages loaded before the refused one are freed again.
  EXPECT_EQ(audio.LiveBuffers(), 0u);
}

}  // namespace
