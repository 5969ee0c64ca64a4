/*
 * Tests how the game starts and how it fails to start, driving startup through GameHarness's
 * simulated window, audio device, joystick, clock, message boxes and registry. A good start must
 * end in the intro with the profile read, sound open and the four sound banks loaded. Each failure
 * must show its own message box and leave the later steps undone: no profile, no program path, no
 * window, a failing sound device or a missing bank clip. Message boxes are read as a first line,
 * then an explanation after a blank line, and RunGame's status must be 0 for a good start and 1
 * otherwise.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/shell/main_loop.h"
#include "game/shell/main_window.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"
#include "tests/shell/game_harness.h"

namespace {

using platform::SimMessageBoxes;
using Op = platform::SimAudioDevice::Op;

// The first line of a box's text, and whether its explanation (after a
// blank line) says the given words.
std::string FirstLine(const SimMessageBoxes::Shown& box) {
  // Without a line feed, find gives npos and substr returns the whole text.
  return box.text.substr(0, box.text.find('\n'));
}
bool Explains(const SimMessageBoxes::Shown& box, std::string_view words) {
  // The search starts at the blank line, so the words only count if they are in the explanation.
  const size_t blank = box.text.find("\n\n");
  return blank != std::string::npos && box.text.find(words, blank) != std::string::npos;
}

class StartupTest : public testing_support::GameHarness {
 protected:
  // A clip counts as loaded when the simulated device holds a clip of that name.
  bool Loaded(std::string_view clip) { return audio.Clip(clip).has_value(); }
  size_t WaveFilesPlayed() const {
    size_t count = 0;
    // Counts the calls that played a wave file; each bool adds 0 or 1.
    for (const auto& call : audio.Calls()) count += call.op == Op::WaveFile;
    return count;
  }
};

TEST_F(StartupTest, GoodStartupEndsInTheIntroWithEverythingSetUp) {
  // These flags start true so the test can see startup clear them, and BasePath starts wrong so
  // startup must replace it with the game folder.
  ctx->ChatActive = true;
  ctx->EndedBySaving = true;
  ctx->InvitationExchanged = true;
  WriteProfile();
  WriteStartupClips();
  ctx->BasePath = "/nowhere/";
  ASSERT_TRUE(Start());
  EXPECT_TRUE(messageBoxes.shown.empty());
  EXPECT_EQ(ctx->BasePath, gameDir.string() + "/");
  EXPECT_EQ(ctx->PlayerFirstName, "Ann");
  EXPECT_EQ(ctx->PlayerLastName, "Lee");
  EXPECT_EQ(ctx->PlayerLogin, "ann7");
  EXPECT_EQ(ctx->GameState, StateIntro);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_TRUE(ctx->TimerRunning);
  EXPECT_FALSE(ctx->ChatActive);
  EXPECT_FALSE(ctx->EndedBySaving);
  EXPECT_FALSE(ctx->InvitationExchanged);
  EXPECT_TRUE(audio.IsOpen());
  EXPECT_EQ(ctx->JoystickPresent, 1u);
  // The first clip of each of the four banks stands for its whole bank.
  for (std::string_view clip : {kMainMenuClipNames[0], kDifficultyClipNames[0],
                                std::string_view(kScoreClipNames[0]), kLearnMenuClipNames[0]})
    EXPECT_TRUE(Loaded(clip)) << clip;
  EXPECT_EQ(ctx->MainDialog, ctx->MainWindow);
  EXPECT_TRUE(window.IsShown());
  // A good start plays no wave file.
  EXPECT_EQ(WaveFilesPlayed(), 0u);
}

TEST_F(StartupTest, WindowIsCaptionedCourtwiseAndFitsItsPicture) {
  StartGame();
  const platform::WindowSpec& spec = window.Spec();
  EXPECT_EQ(spec.caption, "Courtwise");
  EXPECT_EQ(spec.width, 215);
  EXPECT_EQ(spec.height, 228);
  // A 24-bit BMP of 215 x 228 pixels.
  ASSERT_GT(spec.picture.size(), 54u);
  EXPECT_EQ(spec.picture[0], 'B');
  EXPECT_EQ(spec.picture[1], 'M');
  int32_t width, height;
  uint16_t bits;
  // The BMP header stores width at offset 18, height at 22 and bits per pixel at 28; memcpy reads
  // them without unaligned access to the byte buffer.
  std::memcpy(&width, &spec.picture[18], 4);
  std::memcpy(&height, &spec.picture[22], 4);
  std::memcpy(&bits, &spec.picture[28], 2);
  EXPECT_EQ(width, 215);
  EXPECT_EQ(height, 228);
  EXPECT_EQ(bits, 24);
  EXPECT_FALSE(spec.icon.empty());
}

TEST_F(StartupTest, FirstPaintStartsTheIntroAndRepaintsNeverAgain) {
  StartGame();
  EXPECT_EQ(ctx->IntroStarted, 1u);
  EXPECT_EQ(audio.PlayedNames(), std::vector<std::string>{"game\\game_intro.vgz"});
  // Three repaints in the intro and one more in the main menu, plus the first paint from
  // StartGame, make the five paints counted, yet the intro clip plays only once.
  for (int i = 0; i < 3; ++i) window.Queue({platform::WindowEvent::Kind::Paint, {}, {}});
  HandleQueued();
  // 3000 ms of simulated time is enough for the intro to hand over to the main menu.
  RunFor(3000);  // the intro ends, the main menu begins
  ASSERT_EQ(ctx->GameState, StateMainMenu);
  window.Queue({platform::WindowEvent::Kind::Paint, {}, {}});
  HandleQueued();
  const auto played = audio.PlayedNames();
  EXPECT_EQ(std::count(played.begin(), played.end(), "game\\game_intro.vgz"), 1);
  EXPECT_EQ(window.Paints(), 5);
}

TEST_F(StartupTest, MissingProfileSaysSoShowsWhyAndEndsTheGame) {
  WriteStartupClips();
  // A 1200 ms spoken clip; the clock check below shows startup waits for it to finish.
  WriteWaveFile("game/say_config_first.wav", 1200);
  const uint64_t before = clock.NowMs();
  ASSERT_TRUE(Start());
  // That clip is the only audio call made.
  ASSERT_EQ(audio.Calls().size(), 1u);
  EXPECT_EQ(audio.Calls()[0].op, Op::WaveFile);
  EXPECT_EQ(audio.Calls()[0].name, gameDir.string() + "/game/say_config_first.wav");
  // Heard to its end before the window closes.
  EXPECT_GE(clock.NowMs() - before, 1200u);
  EXPECT_FALSE(ctx->StartupOk);
  EXPECT_TRUE(ShutDown());
  EXPECT_FALSE(window.IsShown());
  EXPECT_FALSE(window.IsOpen());
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].caption, "Error!");
  EXPECT_EQ(FirstLine(messageBoxes.shown[0]), "The game cannot start: there is no profile yet.");
  // The explanation must name courtwisecfg and the game folder with its trailing slash.
  EXPECT_TRUE(
      Explains(messageBoxes.shown[0], "courtwisecfg in the game folder " + gameDir.string() + "/"))
      << messageBoxes.shown[0].text;
  EXPECT_FALSE(audio.IsOpen());
  EXPECT_EQ(audio.LiveBuffers(), 0u);
  EXPECT_FALSE(joystick.IsOpen());
  EXPECT_EQ(ctx->IntroStarted, 0u);
}

TEST_F(StartupTest, NoProgramPathEndsTheGameSayingWhy) {
  WriteProfile();
  WriteStartupClips();
  // Clearing the registry's program path leaves startup unable to find its own folder, and no
  // audio call follows.
  platform::Registry().programPath.clear();
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ctx->StartupOk);
  EXPECT_TRUE(ShutDown());
  EXPECT_TRUE(audio.Calls().empty());
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(FirstLine(messageBoxes.shown[0]),
            "The game cannot start: it cannot find its own folder.");
}

TEST_F(StartupTest, NoWindowMeansNoGameAndSaysWhy) {
  WriteProfile();
  // failOpen makes the simulated window refuse to open; RunGame then returns 1 without opening
  // audio.
  window.failOpen = true;
  EXPECT_EQ(RunGame(*ctx), 1);
  EXPECT_FALSE(audio.IsOpen());
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(FirstLine(messageBoxes.shown[0]),
            "The game cannot start: there is no display to open the game's window on.");
}

struct StatusCase {
  const char* what;
  bool profile;
  bool programPath;
  int status;
};

TEST_F(StartupTest, GameThatCannotStartEndsWithAFailureStatus) {
  const StatusCase cases[] = {
      {"a good start, closed by the player", true, true, 0},
      {"no profile", false, true, 1},
      {"no program path", true, false, 1},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh game; the queued Close lets the good start end as if the
    // player closed it.
    ResetGame();
    WriteStartupClips();
    if (c.profile)
      WriteProfile();
    else
      std::filesystem::remove(gameDir / "config.dat");
    platform::Registry().programPath = c.programPath ? (gameDir / "courtwise").string() : "";
    window.Queue({platform::WindowEvent::Kind::Close, {}, {}});
    EXPECT_EQ(RunGame(*ctx), c.status);
    // A message box appears exactly when the status is a failure.
    EXPECT_EQ(messageBoxes.shown.empty(), c.status == 0);
  }
}

TEST_F(StartupTest, SoundDeviceFailureLeavesTheWindowWithoutSoundOrTicks) {
  // With the sound device failing, two boxes appear: the device message with its explanation, then
  // the general second-initialisation error.
  audio.failOpen = true;
  WriteProfile();
  WriteStartupClips();
  ASSERT_TRUE(Start());
  ASSERT_EQ(messageBoxes.shown.size(), 2u);
  EXPECT_EQ(FirstLine(messageBoxes.shown[0]), "DSound not created");
  EXPECT_EQ(messageBoxes.shown[0].caption, "Error!");
  EXPECT_TRUE(Explains(messageBoxes.shown[0], "No sound device could be opened"))
      << messageBoxes.shown[0].text;
  const SimMessageBoxes::Shown second{"Error in second initialisation", "Error!"};
  EXPECT_EQ(messageBoxes.shown[1], second);
  EXPECT_TRUE(window.IsShown());
  // ShutDown returns false while the window is still shown and true only after CloseWindow.
  EXPECT_FALSE(ShutDown());
  EXPECT_FALSE(ctx->TimerRunning);
  // Two simulated seconds pass without a running timer: the joystick is never read and the state
  // stays at the intro.
  RunFor(2000);
  EXPECT_EQ(joystick.Reads(), 0);
  EXPECT_EQ(ctx->GameState, StateIntro);
  EXPECT_EQ(audio.LiveBuffers(), 0u);
  Press(platform::vk::kControl);  // would leave the intro, if it had sound
  CloseWindow();
  EXPECT_TRUE(ShutDown());
}

struct BankCase {
  const char* missing;
  int banksLoaded;  // of main menu, difficulty, score announcer, learn menu
};

TEST_F(StartupTest, FailingBankStopsStartupAndLeavesLaterBanksUnloaded) {
  // Banks load in the order main menu, difficulty, score, learn menu, and a missing clip stops
  // loading at its bank. For example, removing difficulty\hard.vgz leaves only the main menu bank
  // loaded.
  const BankCase cases[] = {
      {"menu\\quit.vgz", 0},
      {"difficulty\\hard.vgz", 1},
      {"score\\thousand.vgz", 2},
      {"Levels\\2.vgz", 3},
  };
  const std::string_view firstOfBank[] = {kMainMenuClipNames[0], kDifficultyClipNames[0],
                                          kScoreClipNames[0], kLearnMenuClipNames[0]};
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.missing);
    ResetGame();
    WriteProfile();
    WriteStartupClips();
    RemoveClip(c.missing);
    ASSERT_TRUE(Start());
    const std::vector<SimMessageBoxes::Shown> expected{
        {"Error in second initialisation", "Error!"}};
    EXPECT_EQ(messageBoxes.shown, expected);
    for (int bank = 0; bank < 4; ++bank)
      EXPECT_EQ(Loaded(firstOfBank[bank]), bank < c.banksLoaded) << firstOfBank[bank];
    // The timer and the joystick were set up before the banks; the intro's
    // state and the login come after them.
    EXPECT_TRUE(ctx->TimerRunning);
    EXPECT_EQ(ctx->JoystickPresent, 1u);
    // TimerActive at 0 and an empty login show that the intro state and the profile were never
    // reached.
    EXPECT_EQ(ctx->TimerActive, 0u);
    EXPECT_TRUE(ctx->PlayerLogin.empty());
    EXPECT_TRUE(window.IsShown());
    // Shuts the main window down before the next case resets the game.
    ShutDownMainWindow(*ctx);
  }
}

struct ProfileCase {
  const char* what;
  const char* text;
  const char* first;
  const char* last;
  const char* login;
};

TEST_F(StartupTest, ProfileGivesNamesAndLoginByItsLineFeeds) {
  // The profile is split at its first three line feeds. The text after the last of them is the
  // login, so a trailing line feed stays in it. The first name is set only when at least one line
  // feed exists, and the last name only when there are two; with four fields the third field is
  // skipped.
  const ProfileCase cases[] = {
      {"four fields", "Ann\nLee\nann@example.org\nann7", "Ann", "Lee", "ann7"},
      {"one-character fields", "A\nB\nC\nd", "A", "B", "d"},
      {"no line feed", "Ann Lee", "", "", "Ann Lee"},
      {"two lines", "Ann\nLee", "Ann", "", "Lee"},
      {"three lines", "Ann\nLee\nmail", "Ann", "Lee", "mail"},
      {"line feed after the login", "Ann\nLee\nmail\nann7\n", "Ann", "Lee", "ann7\n"},
      {"empty", "", "", "", ""},
  };
  WriteStartupClips();
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGame();
    WriteProfile(c.text);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(ctx->PlayerFirstName, c.first);
    EXPECT_EQ(ctx->PlayerLastName, c.last);
    EXPECT_EQ(ctx->PlayerLogin, c.login);
    ShutDownMainWindow(*ctx);
  }
}

}  // namespace
