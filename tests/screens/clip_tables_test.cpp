// Every screen's clips as the player must hear them: which file each slot of
// a bank holds and how it is loaded, and where the clips are heard (pan, 3D
// position). The tables are written out here on purpose, not taken from the
// game's code, so that a swapped, renamed or misplaced clip fails.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/help.h"
#include "game/screens/intro_exit.h"
#include "game/screens/learn_lessons.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/screens/speaker_joystick_test.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace screens_test {
namespace {

using platform::BufferKind;
using Op = platform::SimAudioDevice::Op;
// Single-letter aliases keep the tables compact. KindOf reports S for a buffer the device calls
// spatial, V for one that accepts a rate change, and P for any other.
constexpr BufferKind P = BufferKind::Plain;
constexpr BufferKind V = BufferKind::VariableRate;
constexpr BufferKind S = BufferKind::Spatial;

// One expected bank entry: the file at that index and the kind of buffer it must be loaded into.
// The kind defaults to Plain, so most rows name only the file.
struct Slot {
  const char* file;
  BufferKind kind = P;
};

// Row order is slot order: ExpectBank compares index by index after checking that the bank has
// exactly these 14 entries.
const std::vector<Slot> kMainMenu = {
    {"menu\\arrows.vgz"},
    {"menu\\start_game.vgz"},
    {"menu\\load_game.vgz"},
    {"menu\\play_with_partner.vgz"},
    {"menu\\learn_game_sounds.vgz"},
    {"menu\\final_score.vgz"},
    {"menu\\send_score.vgz"},
    {"menu\\test_speakers.vgz"},
    {"menu\\test_joystick.vgz"},
    {"menu\\get_id.vgz"},
    {"menu\\quit.vgz"},
    {"menu\\bgrn.vgz"},
    {"menu\\joystick_un.vgz"},
    {"menu\\cant_load_game.vgz"},
};

// Slot 0 is the hint, slots 1 to 5 are the levels the cursor reaches, and slot 6 is the way back.
// DifficultyMenuTest relies on this when its cursor wraps to 6 and speaks return_to_menu.
const std::vector<Slot> kDifficulty = {
    {"difficulty\\difficulty_arrows.vgz"},
    {"difficulty\\easy.vgz"},
    {"difficulty\\middle.vgz"},
    {"difficulty\\hard1.vgz"},
    {"difficulty\\super.vgz"},
    {"difficulty\\hard.vgz"},
    {"game\\return_to_menu.vgz"},
};

// Slot 0 is the hint, slots 1 and 2 are the two lessons, and slot 3 is the way back.
const std::vector<Slot> kLearnMenu = {
    {"Levels\\level_arrows.vgz"},
    {"Levels\\1.vgz"},
    {"Levels\\2.vgz"},
    {"game\\return_to_preview_menu.vgz"},
};

// Slots 0 to 5 are the spoken entry names, slot 6 is the way back, and slots 7 to 12 are the
// demonstrated clips in the same entry order. side1 appears at slots 8 and 10, which the
// demonstration test hears panned left and right.
const std::vector<Slot> kLesson1 = {
    {"learn\\level1\\steps.vgz"},
    {"learn\\level1\\left.vgz"},
    {"learn\\level1\\middle.vgz"},
    {"learn\\level1\\right.vgz"},
    {"learn\\level1\\fall.vgz"},
    {"learn\\level1\\rise.vgz"},
    {"game\\return_to_preview_menu.vgz"},
    {"Level1\\run.vgz"},
    {"Level1\\side1.vgz"},
    {"Level1\\middle.vgz"},
    {"Level1\\side1.vgz"},
    {"Level1\\fall.vgz"},
    {"Level1\\up.vgz"},
};

// Slots 0 to 4 are spoken names, slot 5 is the way back, and slots 6 to 10 hold the demonstrated
// clips, so entry n plays slot n + 6.
const std::vector<Slot> kLesson2 = {
    {"learn\\level2\\ball.vgz"}, {"learn\\level2\\return.vgz"},
    {"learn\\level2\\fail.vgz"}, {"learn\\level2\\earn.vgz"},
    {"learn\\level2\\lose.vgz"}, {"game\\return_to_preview_menu.vgz"},
    {"Level1\\ball.vgz"},        {"Level1\\blow.vgz"},
    {"Level1\\err.vgz"},         {"Level1\\success.vgz"},
    {"Level1\\miss.vgz"},
};

// 64 slots: every number from 0 to 20 has its own clip, then the tens 30 to 90, hundred and
// thousand (30 slots). Then come five score prompts, three game phrases, and the letters A to Z
// used to spell names.
const std::vector<Slot> kScoreClips = {
    {"score\\0.vgz"},
    {"score\\1.vgz"},
    {"score\\2.vgz"},
    {"score\\3.vgz"},
    {"score\\4.vgz"},
    {"score\\5.vgz"},
    {"score\\6.vgz"},
    {"score\\7.vgz"},
    {"score\\8.vgz"},
    {"score\\9.vgz"},
    {"score\\10.vgz"},
    {"score\\11.vgz"},
    {"score\\12.vgz"},
    {"score\\13.vgz"},
    {"score\\14.vgz"},
    {"score\\15.vgz"},
    {"score\\16.vgz"},
    {"score\\17.vgz"},
    {"score\\18.vgz"},
    {"score\\19.vgz"},
    {"score\\20.vgz"},
    {"score\\30.vgz"},
    {"score\\40.vgz"},
    {"score\\50.vgz"},
    {"score\\60.vgz"},
    {"score\\70.vgz"},
    {"score\\80.vgz"},
    {"score\\90.vgz"},
    {"score\\hundred.vgz"},
    {"score\\thousand.vgz"},
    {"score\\say_final_score.vgz"},
    {"score\\score_arrows.vgz"},
    {"score\\your_current_score.vgz"},
    {"score\\say_points.vgz"},
    {"score\\SayLivesRemaining.vgz"},
    {"game\\return_to_menu.vgz"},
    {"game\\made_it.vgz"},
    {"game\\not_enough.vgz"},
    {"score\\A.vgz"},
    {"score\\B.vgz"},
    {"score\\C.vgz"},
    {"score\\D.vgz"},
    {"score\\E.vgz"},
    {"score\\F.vgz"},
    {"score\\G.vgz"},
    {"score\\H.vgz"},
    {"score\\I.vgz"},
    {"score\\J.vgz"},
    {"score\\K.vgz"},
    {"score\\L.vgz"},
    {"score\\M.vgz"},
    {"score\\N.vgz"},
    {"score\\O.vgz"},
    {"score\\P.vgz"},
    {"score\\Q.vgz"},
    {"score\\R.vgz"},
    {"score\\S.vgz"},
    {"score\\T.vgz"},
    {"score\\U.vgz"},
    {"score\\V.vgz"},
    {"score\\W.vgz"},
    {"score\\X.vgz"},
    {"score\\Y.vgz"},
    {"score\\Z.vgz"},
};

// Slot 0 is the way back, slots 1 to 4 are the four stick directions, and slots 5 to 8 are buttons
// 0 to 3.
const std::vector<Slot> kJoystickTest = {
    {"level6\\return_to_menu.vgz"},
    {"level6\\left.vgz"},
    {"level6\\up.vgz"},
    {"level6\\right.vgz"},
    {"level6\\down.vgz"},
    {"level6\\b0.vgz"},
    {"level6\\b1.vgz"},
    {"level6\\b2.vgz"},
    {"level6\\b3.vgz"},
};

// 22 slots: the hint, twenty pages, and the way back. The partner help below has only nineteen
// pages and 21 slots.
const std::vector<Slot> kComputerHelp = {
    {"help\\help_arrows.vgz"},    {"help\\level1\\1.vgz"},  {"help\\level1\\2.vgz"},
    {"help\\level1\\3.vgz"},      {"help\\level1\\4.vgz"},  {"help\\level1\\5.vgz"},
    {"help\\level1\\6.vgz"},      {"help\\level1\\7.vgz"},  {"help\\level1\\8.vgz"},
    {"help\\level1\\9.vgz"},      {"help\\level1\\10.vgz"}, {"help\\level1\\11.vgz"},
    {"help\\level1\\12.vgz"},     {"help\\level1\\13.vgz"}, {"help\\level1\\14.vgz"},
    {"help\\level1\\15.vgz"},     {"help\\level1\\16.vgz"}, {"help\\level1\\17.vgz"},
    {"help\\level1\\18.vgz"},     {"help\\level1\\19.vgz"}, {"help\\level1\\20.vgz"},
    {"help\\return_to_game.vgz"},
};

const std::vector<Slot> kPartnerHelp = {
    {"help\\help_arrows.vgz"}, {"help\\level2\\1.vgz"},  {"help\\level2\\2.vgz"},
    {"help\\level2\\3.vgz"},   {"help\\level2\\4.vgz"},  {"help\\level2\\5.vgz"},
    {"help\\level2\\6.vgz"},   {"help\\level2\\7.vgz"},  {"help\\level2\\8.vgz"},
    {"help\\level2\\9.vgz"},   {"help\\level2\\10.vgz"}, {"help\\level2\\11.vgz"},
    {"help\\level2\\12.vgz"},  {"help\\level2\\13.vgz"}, {"help\\level2\\14.vgz"},
    {"help\\level2\\15.vgz"},  {"help\\level2\\16.vgz"}, {"help\\level2\\17.vgz"},
    {"help\\level2\\18.vgz"},  {"help\\level2\\19.vgz"}, {"help\\return_to_game.vgz"},
};

// The match's 100 clips: 3D applause, variable-rate running steps and balls.
const std::vector<Slot> kMatchClips = {
    {"level1\\bgrn.vgz"},     {"level1\\run.vgz", V},  {"level1\\fall.vgz"},
    {"level1\\up.vgz"},       {"level1\\side1.vgz"},   {"level1\\middle.vgz"},
    {"level1\\blow.vgz"},     {"level1\\err.vgz"},     {"level1\\apl1.vgz", S},
    {"level1\\apl2.vgz", S},  {"level1\\apl3.vgz", S}, {"level1\\apl4.vgz", S},
    {"level1\\miss.vgz"},     {"level1\\miss.vgz"},    {"level1\\new_ball.vgz"},
    {"game\\pause.vgz"},      {"level1\\ball.vgz", V}, {"level1\\ball.vgz", V},
    {"level1\\ball.vgz", V},  {"level1\\ball.vgz", V}, {"level1\\ball.vgz", V},
    {"level1\\ball.vgz", V},  {"level1\\ball.vgz", V}, {"level1\\ball.vgz", V},
    {"level1\\ball.vgz", V},  {"level1\\ball.vgz", V}, {"level1\\ball.vgz", V},
    {"level1\\serv1.vgz"},    {"level1\\serv1.vgz"},   {"level1\\serv2.vgz"},
    {"level1\\serv2.vgz"},    {"level1\\0.vgz"},       {"level1\\0.vgz"},
    {"level1\\1.vgz"},        {"level1\\1.vgz"},       {"level1\\2.vgz"},
    {"level1\\2.vgz"},        {"level1\\3.vgz"},       {"level1\\3.vgz"},
    {"level1\\4.vgz"},        {"level1\\4.vgz"},       {"level1\\5.vgz"},
    {"level1\\5.vgz"},        {"level1\\6.vgz"},       {"level1\\6.vgz"},
    {"level1\\g1.vgz"},       {"level1\\g1.vgz"},      {"level1\\g2.vgz"},
    {"level1\\g2.vgz"},       {"level1\\g3.vgz"},      {"level1\\g3.vgz"},
    {"level1\\g4.vgz"},       {"level1\\g4.vgz"},      {"level1\\g5.vgz"},
    {"level1\\g5.vgz"},       {"level1\\out.vgz"},     {"level1\\out.vgz"},
    {"level1\\success.vgz"},  {"level1\\success.vgz"}, {"level1\\7.vgz"},
    {"level1\\7.vgz"},        {"level1\\blow3.vgz"},   {"level1\\blow2.vgz"},
    {"level1\\blow3.vgz"},    {"level1\\g6.vgz"},      {"level1\\g6.vgz"},
    {"level1\\g7.vgz"},       {"level1\\g7.vgz"},      {"level1\\g8.vgz"},
    {"level1\\g8.vgz"},       {"level1\\g9.vgz"},      {"level1\\g9.vgz"},
    {"level1\\g10.vgz"},      {"level1\\g10.vgz"},     {"level1\\g11.vgz"},
    {"level1\\g11.vgz"},      {"level1\\g12.vgz"},     {"level1\\g12.vgz"},
    {"level1\\15.vgz"},       {"level1\\15.vgz"},      {"level1\\30.vgz"},
    {"level1\\30.vgz"},       {"level1\\40.vgz"},      {"level1\\40.vgz"},
    {"level1\\drawn.vgz"},    {"level1\\drawn.vgz"},   {"level1\\win1.vgz"},
    {"level1\\win1.vgz"},     {"level1\\win2.vgz"},    {"level1\\win2.vgz"},
    {"level1\\s1.vgz"},       {"level1\\s1.vgz"},      {"level1\\s2.vgz"},
    {"level1\\s2.vgz"},       {"level1\\s3.vgz"},      {"level1\\s3.vgz"},
    {"level1\\won_set.vgz"},  {"level1\\won_set.vgz"}, {"level1\\lose_set.vgz"},
    {"level1\\lose_set.vgz"},
};

class ClipTablesTest : public ScreensTest {
 protected:
  // Writes one file per row, so the game folder holds exactly the files a bank may ask for.
  void WriteFiles(const std::vector<Slot>& table) {
    for (const Slot& slot : table) WriteClip(slot.file);
  }

  // The file a slot holds, found by playing it; the kind by what its buffer
  // allows.
  std::string FileOf(Sound sound) {
    // The device's call log spans the whole test, so only calls made after this mark are searched.
    // The clip is stopped at once so that no slot is still playing when the next one is checked.
    // "(nothing)" makes a slot that never starts fail with a readable value.
    const size_t before = audio.Calls().size();
    SoundPlay(sound, 0, 0);
    SoundStop(sound);
    for (size_t i = before; i < audio.Calls().size(); ++i)
      if (audio.Calls()[i].op == Op::Play) return audio.Calls()[i].name;
    return "(nothing)";
  }
  // Spatial is tested first, so a 3D buffer is never classified by its rate. A buffer that accepts
  // the 22050 rate is taken as variable-rate, and one that refuses it as plain.
  BufferKind KindOf(Sound sound) {
    if (audio.IsSpatial(sound.buffer)) return S;
    return audio.SetRate(sound.buffer, 22050) ? V : P;
  }

  // The size is asserted before the loop so no index runs past either side. The trace names the
  // failing slot. A slot that is empty stops the check before FileOf tries to play it.
  void ExpectBank(std::span<const Sound> bank, const std::vector<Slot>& table) {
    ASSERT_EQ(bank.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
      SCOPED_TRACE("slot " + std::to_string(i));
      ASSERT_TRUE(bank[i]) << "empty, expected " << table[i].file;
      EXPECT_EQ(FileOf(bank[i]), table[i].file);
      EXPECT_EQ(KindOf(bank[i]), table[i].kind);
    }
  }

  // The last clip started: its name, pan, and whether it loops.
  platform::SimAudioDevice::Call LastStart() {
    // Walks the log backwards. The "i-- > 0" form visits size-1 down to 0 and ends on an empty log
    // without wrapping. A log with no Play returns a default Call, whose empty name fails the
    // caller's comparison.
    for (size_t i = audio.Calls().size(); i-- > 0;)
      if (audio.Calls()[i].op == Op::Play) return audio.Calls()[i];
    return {};
  }
};

// One bank to check. table refers to a namespace-scope vector, so it outlives the cases array.
// load reports whether the bank came up. bank views the filled slots inside the context.
struct BankCase {
  const char* what;
  const std::vector<Slot>& table;
  std::function<bool(GameContext&)> load;
  std::function<std::span<const Sound>(GameContext&)> bank;
};

TEST_F(ClipTablesTest, EveryBankHoldsItsFilesInSlotOrder) {
  const BankCase cases[] = {
      {"main menu", kMainMenu, LoadMainMenuBank,
       [](GameContext& c) { return std::span<const Sound>(c.MainMenuBank); }},
      {"difficulty menu", kDifficulty, LoadDifficultyBank,
       [](GameContext& c) { return std::span<const Sound>(c.DifficultyBank); }},
      {"learn menu", kLearnMenu, LoadLearnMenuBank,
       [](GameContext& c) { return std::span<const Sound>(c.LearnMenuBank); }},
      {"lesson 1", kLesson1, [](GameContext& c) { return EnterLesson(c, 1); },
       [](GameContext& c) { return std::span<const Sound>(c.Lesson1Bank); }},
      {"lesson 2", kLesson2, [](GameContext& c) { return EnterLesson(c, 2); },
       [](GameContext& c) { return std::span<const Sound>(c.Lesson2Bank); }},
      {"score announcer", kScoreClips, LoadScoreClips,
       [](GameContext& c) { return std::span<const Sound>(c.ScoreClips); }},
      {"joystick test", kJoystickTest, EnterJoystickTest,
       [](GameContext& c) { return std::span<const Sound>(c.JoystickTestBank); }},
      {"help in a match against the computer", kComputerHelp,
       [](GameContext& c) {
         // The state is set to the match kind before HelpOpen, so the help opens as it would from
         // within that match.
         c.GameState = StateMatchComputer;
         return HelpOpen(c, HelpComputerMatch);
       },
       [](GameContext& c) { return std::span<const Sound>(c.HelpClips); }},
      {"help in a match against a partner", kPartnerHelp,
       [](GameContext& c) {
         // HelpClips has 22 entries, since the computer case compares the full span against 22
         // rows. This view takes only the first 21 so that the size check matches the 21 partner
         // rows.
         c.GameState = StateMatchPartner;
         return HelpOpen(c, HelpPartnerMatch);
       },
       [](GameContext& c) { return std::span<const Sound>(c.HelpClips).first(21); }},
      {"match", kMatchClips, LoadMatchClips,
       [](GameContext& c) {
         // The two slots after these belong to the partner match alone.
         return std::span<const Sound>(c.MatchClips).first(kMatchClipCount);
       }},
  };
  // Each case starts from an empty folder and a fresh context, so no file or bank left by an
  // earlier case can satisfy this one. The audio device is shared, which is why FileOf searches
  // the log only from its own mark.
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the files of the table exist: a bank that asks for any other fails to load.
    std::filesystem::remove_all(gameDir);
    std::filesystem::create_directories(gameDir);
    // Replaces the fixture's context, so every bank in it starts unloaded.
    ctx = std::make_unique<GameContext>();
    ctx->BasePath = gameDir.string() + "/";
    ctx->SoundDevice = &audio;
    WriteFiles(c.table);
    // Asserted, since a failed load leaves nothing meaningful to compare slot by slot.
    ASSERT_TRUE(c.load(*ctx));
    ExpectBank(c.bank(*ctx), c.table);
  }
}

// entry is the number of Down presses from the lesson's first entry before Enter; pan and looping
// are what that start must use.
struct Demonstration {
  uint32_t lesson;
  int entry;
  const char* file;
  int32_t pan;
  bool looping;
};

// Example: lesson 1, entry 3 takes three Down presses, then Enter, and must start side1 at pan
// 10000. Entry 1 starts the same file at -10000.
TEST_F(ClipTablesTest, LessonsDemonstrateEachSoundWhereItIsHeard) {
  const Demonstration cases[] = {
      {1, 0, "Level1\\run.vgz", 0, true},     {1, 1, "Level1\\side1.vgz", -10000, false},
      {1, 2, "Level1\\middle.vgz", 0, false}, {1, 3, "Level1\\side1.vgz", 10000, false},
      {1, 4, "Level1\\fall.vgz", 0, false},   {1, 5, "Level1\\up.vgz", 0, false},
      {2, 0, "Level1\\ball.vgz", 0, true},    {2, 1, "Level1\\blow.vgz", 0, false},
      {2, 2, "Level1\\err.vgz", 0, false},    {2, 3, "Level1\\success.vgz", 0, false},
      {2, 4, "Level1\\miss.vgz", 0, false},
  };
  // All three tables are written once, since EnterLesson needs its lesson's files and the learn
  // menu's clips are spoken on the way.
  WriteFiles(kLesson1);
  WriteFiles(kLesson2);
  WriteFiles(kLearnMenu);
  for (const Demonstration& c : cases) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + " entry " + std::to_string(c.entry));
    // State and lesson are set again each round, since the Escape at the end of the previous round
    // leaves the lesson.
    ctx->GameState = StateLearnSounds;
    ctx->ActiveLesson = c.lesson;
    ASSERT_TRUE(EnterLesson(*ctx, c.lesson));
    // Relies on each entry into a lesson starting at its first entry.
    for (int i = 0; i < c.entry; ++i) LearnMenuKey(*ctx, platform::vk::kDown);
    LearnMenuKey(*ctx, platform::vk::kEnter);
    const auto started = LastStart();
    EXPECT_EQ(started.name, c.file);
    EXPECT_EQ(started.pan, c.pan);
    EXPECT_EQ(started.volume, 0);
    EXPECT_EQ(started.looping, c.looping);
    // Leaves the lesson so the next round enters it afresh.
    LearnMenuKey(*ctx, platform::vk::kEscape);
  }
}

// The 3D position a speaker-test clip must be given.
struct Placement {
  const char* file;
  float x, y, z;
};

// The two clips at z 5 sit one unit either side of x 0. The two at z -5 sit eight units either
// side.
TEST_F(ClipTablesTest, SpeakerTestPlacesFourClipsAroundTheListener) {
  const Placement expected[] = {
      {"TestSpk\\f_left.vgz", -1, 0, 5},
      {"TestSpk\\f_right.vgz", 1, 0, 5},
      {"TestSpk\\f_left1.vgz", -8, 0, -5},
      {"TestSpk\\f_right1.vgz", 8, 0, -5},
  };
  for (const Placement& p : expected) WriteClip(p.file);
  // The main menu bank is loaded as well, because after the four clips the test item is spoken
  // again.
  WriteFiles(kMainMenu);
  ASSERT_TRUE(LoadMainMenuBank(*ctx));
  ctx->GameState = StateSpeakerTest;
  ASSERT_TRUE(RunSpeakerTest(*ctx));
  // Only a 3D buffer takes a position and a minimum distance.
  std::vector<std::string> started, distanced;
  size_t placed = 0;
  for (const auto& call : audio.Calls()) {
    if (call.op == Op::Play) started.push_back(call.name);
    if (call.op == Op::SetMinDistance3D) distanced.push_back(call.name);
    if (call.op != Op::SetPosition3D) continue;
    // Stops a fifth placement from indexing past the four expected rows.
    ASSERT_LT(placed, std::size(expected));
    const Placement& p = expected[placed++];
    EXPECT_EQ(call.name, p.file);
    // Exact float comparison holds here because every coordinate is a small whole number.
    EXPECT_EQ(call.x, p.x) << p.file;
    EXPECT_EQ(call.y, p.y) << p.file;
    EXPECT_EQ(call.z, p.z) << p.file;
  }
  EXPECT_EQ(placed, std::size(expected));
  // At least four starts, not exactly four, since the menu item follows the clips.
  ASSERT_GE(started.size(), 4u);
  // Exactly four clips get a minimum distance, and with the position checks this shows that only
  // the four spatial clips are placed.
  ASSERT_EQ(distanced.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(started[i], expected[i].file);
    EXPECT_EQ(distanced[i], expected[i].file);
  }
}

// bySaving marks an ending reached by saving, which overrides the kind.
struct Ending {
  uint32_t endingKind;
  bool bySaving;
  const char* file;
};

// Kinds 20, 30 and 40 give victory1 to victory3, and kinds 10 and 0 both give game over. A save
// with kind 20 or 30 speaks save_game instead of a victory.
TEST_F(ClipTablesTest, IntroExitAndEndingsPlayTheirFiles) {
  const Ending endings[] = {
      {20, false, "game\\victory1.vgz"},     {30, false, "game\\victory2.vgz"},
      {40, false, "game\\victory3.vgz"},     {10, false, "game\\say_game_over.vgz"},
      {0, false, "game\\say_game_over.vgz"}, {20, true, "game\\save_game.vgz"},
      {30, true, "game\\save_game.vgz"},
  };
  // Only the seven clips these calls may play are written.
  for (const char* file :
       {"game\\game_intro.vgz", "game\\exit_game.vgz", "game\\victory1.vgz", "game\\victory2.vgz",
        "game\\victory3.vgz", "game\\say_game_over.vgz", "game\\save_game.vgz"})
    WriteClip(file);
  StartIntro(*ctx);
  EXPECT_EQ(LastStart().name, "game\\game_intro.vgz");
  PlayExitSentence(*ctx);
  EXPECT_EQ(LastStart().name, "game\\exit_game.vgz");
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.file);
    ctx->EndingKind = e.endingKind;
    ctx->EndedBySaving = e.bySaving;
    // Game over is set each round before PlayEndingSound.
    ctx->GameState = StateGameOver;
    PlayEndingSound(*ctx);
    const auto started = LastStart();
    EXPECT_EQ(started.name, e.file);
    EXPECT_EQ(started.pan, 0);
    EXPECT_EQ(started.volume, 0);
  }
}

// say triggers one announcement; file is the clip both of its starts must use.
struct Announcement {
  const char* what;
  std::function<void(GameContext&)> say;
  const char* file;
};

// Each announcement of the match: first copy on the right, second on the left.
TEST_F(ClipTablesTest, MatchAnnouncementsAreHeardRightThenLeft) {
  const Announcement cases[] = {
      {"set 1", AnnounceSetNumber, "level1\\s1.vgz"},
      {"game 1", AnnounceGameNumber, "level1\\g1.vgz"},
      {"the player serves", AnnounceServe, "level1\\serv1.vgz"},
      {"15", [](GameContext& c) { AnnouncePoints(c, 1, 1); }, "level1\\15.vgz"},
      {"40", [](GameContext& c) { AnnouncePoints(c, 3, 1); }, "level1\\40.vgz"},
      {"7 games", [](GameContext& c) { AnnounceGames(c, 7, 1); }, "level1\\7.vgz"},
      {"2 sets", [](GameContext& c) { AnnounceSets(c, 2, 1); }, "level1\\2.vgz"},
      {"drawn", [](GameContext& c) { AnnounceResult(c, ResultKind::Drawn); }, "level1\\drawn.vgz"},
      {"set won", [](GameContext& c) { AnnounceResult(c, ResultKind::PlayerSet); },
       "level1\\won_set.vgz"},
  };
  // The match bank holds most announcements twice in a row, which lets each copy be heard from its
  // own side.
  WriteFiles(kMatchClips);
  ASSERT_TRUE(LoadMatchClips(*ctx));
  for (const Announcement& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case was still announcing, so only this case's starts appear
    // after the mark.
    StopAnnouncements(*ctx);
    const size_t before = audio.Calls().size();
    c.say(*ctx);
    std::vector<std::pair<std::string, int32_t>> heard;
    // Only starts are kept, with their pan, in the order the device received them.
    for (size_t i = before; i < audio.Calls().size(); ++i)
      if (audio.Calls()[i].op == Op::Play)
        heard.emplace_back(audio.Calls()[i].name, audio.Calls()[i].pan);
    // Example: AnnouncePoints with 1 must start 15.vgz at pan 5000 and then at -5000, and with 3
    // it must start 40.vgz the same way.
    const std::vector<std::pair<std::string, int32_t>> expected{{c.file, 5000}, {c.file, -5000}};
    EXPECT_EQ(heard, expected);
  }
}

}  // namespace
}  // namespace screens_test
