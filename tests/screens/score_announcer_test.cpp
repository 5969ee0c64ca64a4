/*
 * Tests the score announcer. ComposeScore fills ctx.SayQueue with clip indices ended by kSayEnd;
 * Phrase reads them back, and NumberHeard turns them into the number a listener would hear. The
 * table cases fix exact phrases, including how counts above the bank's hundreds words are said and
 * that scores past the words give an empty phrase. The sweep checks that every composed phrase
 * adds back to its value up to kLargestSaidScore. The fixture cases drive SpellOut and SpellStep
 * on the simulated clock, the final score screen, the place and not-enough sentences, and loading
 * and stopping the score clips.
 */
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "platform/keyboard/virtual_keys.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens_test::ScreensTest;

// Short names for the special clip indices, so the expected phrases fit on one line.
constexpr int32_t L = FinalScoreLeadIn;
constexpr int32_t H = Hundred;
constexpr int32_t T = Thousand;
constexpr int32_t P = PointsWord;
// The tens clips: 30 is clip 21 ... 90 is clip 27.
constexpr int32_t k30 = 21, k50 = 23, k90 = 27;

// Copies SayQueue up to the first kSayEnd. Without an end mark the whole queue is returned.
std::vector<int32_t> Phrase(const GameContext& ctx) {
  std::vector<int32_t> phrase;
  for (int32_t entry : ctx.SayQueue) {
    if (entry == kSayEnd) break;
    phrase.push_back(entry);
  }
  return phrase;
}

// Hears a phrase the way a listener does: numbers add up, "hundred"
// multiplies what was said since the last "thousand", "thousand" the lot.
int64_t NumberHeard(const std::vector<int32_t>& phrase) {
  int64_t total = 0, group = 0;
  // Index 0 is the lead-in and the last entry the points word, so only the entries between them
  // count; a phrase shorter than three entries gives 0.
  for (size_t i = 1; i + 1 < phrase.size(); ++i) {
    const int32_t clip = phrase[i];
    // Clips 0 to 20 say their own value. Clips 21 to 27 are tens, worth (clip - 18) * 10, so 21 is
    // 30 and 27 is 90.
    if (clip <= 20) {
      group += clip;
    } else if (clip <= k90) {
      group += int64_t(clip - 18) * 10;
    } else if (clip == H) {
      // Example 25'300, said as 20, 5, T, 3, H: the group 25 becomes total 25000 at T, then 3
      // times 100 adds 300.
      group *= 100;
    } else if (clip == T) {
      total = (total + group) * 1000;
      group = 0;
    } else {
      ADD_FAILURE() << "clip " << clip << " is not a number word";
    }
  }
  return total + group;
}

struct ComposeCase {
  int64_t value;
  std::vector<int32_t> phrase;
};

TEST(ComposeScoreTest, SaysEachScoreWithTheBanksWords) {
  // Negative values are said as 0. Numbers up to 20 are single clips, and 21 is said as 20 then 1,
  // so the tens clips are used only from 30.
  const std::vector<ComposeCase> cases{
      {0, {L, 0, P}},
      {-5, {L, 0, P}},
      {19, {L, 19, P}},
      {20, {L, 20, P}},
      {21, {L, 20, 1, P}},
      {300, {L, 3, H, P}},
      {1'020, {L, 1, T, 20, P}},
      {25'300, {L, 20, 5, T, 3, H, P}},
      {20'500, {L, 20, T, 5, H, P}},
      {100'000, {L, 1, H, T, P}},
      {100'500, {L, 1, H, T, 5, H, P}},
      {30'000, {L, k30, T, P}},
      {2'099'999, {L, 20, H, k90, 9, T, 9, H, k90, 9, P}},
      // Above what the bank's hundreds words reach: the count of hundred
      // thousands is said like any number below 100.
      {2'100'000, {L, 20, 1, H, T, P}},
      {2'550'000, {L, 20, 5, H, k50, T, P}},
      // Past that there is no word at all: nothing rather than a wrong number.
      {10'000'000, {}},
      {12'345'678, {}},
      {std::numeric_limits<uint32_t>::max(), {}},
  };
  // One context is reused, so each call must rewrite the phrase from its start. That includes the
  // empty result after a longer one, where kSayEnd must come first.
  GameContext ctx;
  for (const ComposeCase& c : cases) {
    ComposeScore(ctx, c.value);
    EXPECT_EQ(Phrase(ctx), c.phrase) << "value " << c.value;
  }
}

TEST(ComposeScoreTest, EveryScoreIsHeardAsItsOwnNumberWithinTheBank) {
  GameContext ctx;
  auto check = [&ctx](int64_t value) {
    ComposeScore(ctx, value);
    const std::vector<int32_t> phrase = Phrase(ctx);
    ASSERT_LT(phrase.size(), ctx.SayQueue.size()) << value;  // an end mark always follows
    ASSERT_EQ(phrase.front(), L);
    ASSERT_EQ(phrase.back(), P);
    // Every index stays below LetterBase, where the letter clips begin, so a number never plays a
    // letter.
    for (int32_t clip : phrase) ASSERT_TRUE(clip >= 0 && clip < LetterBase) << value;
    ASSERT_EQ(NumberHeard(phrase), value);
  };
  // Steps of 7, and 997 above 2'099'999, sample the range. The list after them adds the edges
  // where the words change.
  for (int64_t value = 0; value <= 2'099'999; value += 7) check(value);
  for (int64_t value = 2'100'000; value <= kLargestSaidScore; value += 997) check(value);
  for (int64_t value : std::initializer_list<int64_t>{999, 1'000, 9'999, 10'000, 19'999, 99'999,
                                                      199'999, 2'099'999, kLargestSaidScore}) {
    check(value);
  }
}

class ScoreAnnouncerTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    LoadStartupBanks();
  }

  // Runs a spelling to its end on 50 ms ticks.
  void SpellToTheEnd(std::string_view text) {
    SpellOut(*ctx, text);
    // Ticks while SpellStep returns true, capped at 100 so a spelling that never ends cannot hang
    // the test.
    for (int tick = 0; tick < 100 && SpellStep(*ctx); ++tick) clock.Advance(50);
  }
};

TEST_F(ScoreAnnouncerTest, SpellsDigitsAndLowerCaseLettersUpToTheFirstOtherCharacter) {
  struct SpellCase {
    std::string text;
    std::vector<std::string> heard;
  };
  // Spelling stops at the first character that is not a digit or lower-case letter: "Ab1" says
  // nothing, and "a-b" says only A.
  const std::vector<SpellCase> cases{
      {"ab1", {"score\\A.vgz", "score\\B.vgz", "score\\1.vgz"}},
      {"Ab1", {}},
      {"a-b", {"score\\A.vgz"}},
      {"z09", {"score\\Z.vgz", "score\\0.vgz", "score\\9.vgz"}},
      {"", {}},
  };
  for (const SpellCase& c : cases) {
    ForgetPlayed();
    SpellToTheEnd(c.text);
    EXPECT_EQ(Played(), c.heard) << c.text;
  }
}

TEST_F(ScoreAnnouncerTest, SpellsALongTextUpToItsTwentiethCharacter) {
  // Twenty-five letters are given, but only A to T, twenty, are said; after that SpellStep reports
  // nothing left.
  SpellToTheEnd("abcdefghijklmnopqrstuvwxy");
  std::vector<std::string> heard;
  for (char letter = 'A'; letter <= 'T'; ++letter) {
    heard.push_back(std::string("score\\") + letter + ".vgz");
  }
  EXPECT_EQ(Played(), heard);
  EXPECT_FALSE(SpellStep(*ctx));
}

TEST_F(ScoreAnnouncerTest, SpellingWaitsForEachLetterToEnd) {
  // Letters are 100 ms long. At 50 ms A is still sounding so B waits, and at 110 ms A has ended
  // and B starts.
  SpellOut(*ctx, "ab");
  clock.Advance(50);
  EXPECT_TRUE(SpellStep(*ctx));
  EXPECT_EQ(Played(), std::vector<std::string>{"score\\A.vgz"});
  clock.Advance(60);
  EXPECT_TRUE(SpellStep(*ctx));
  EXPECT_EQ(LastPlayed(), "score\\B.vgz");
}

TEST_F(ScoreAnnouncerTest, FinalScorePhraseThenThePauseThenTheMenuItem) {
  ReachMainMenuItem(MainMenuFinalScore);
  // 21 is said as 20 then 1.
  ctx->Score = 21;
  EXPECT_TRUE(Press(platform::vk::kEnter));
  EXPECT_EQ(ctx->GameState, StateFinalScore);
  EXPECT_TRUE(ctx->TimerActive);
  uint64_t lastWordAt = 0;
  // Ticks until the state leaves StateFinalScore, noting when the points word was first seen so
  // the wait after it can be measured.
  for (int tick = 0; tick < 100 && ctx->GameState == StateFinalScore; ++tick) {
    if (LastPlayed() == "score\\say_points.vgz" && lastWordAt == 0) lastWordAt = clock.NowMs();
    Tick();
  }
  EXPECT_EQ(Played(),
            (std::vector<std::string>{"score\\say_final_score.vgz", "score\\20.vgz", "score\\1.vgz",
                                      "score\\say_points.vgz", "menu\\final_score.vgz"}));
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  // From that moment the return comes at least 1000 ms plus kHintMs later.
  EXPECT_GE(clock.NowMs() - lastWordAt, 1000u + kHintMs);
  EXPECT_TRUE(MusicLooping());
}

TEST_F(ScoreAnnouncerTest, ControlDuringTheLeadInCutsItAndReturnsToTheMenu) {
  ReachMainMenuItem(MainMenuFinalScore);
  ctx->Score = 1'000;
  Press(platform::vk::kEnter);
  ASSERT_TRUE(audio.IsSounding("score\\say_final_score.vgz"));
  const uint64_t pressedAt = clock.NowMs();
  Press(platform::vk::kControl);
  // Control acts at once: the clock does not move, unlike the exit sentence that Press waits out.
  EXPECT_EQ(clock.NowMs(), pressedAt);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_FALSE(ctx->TimerActive);
  EXPECT_EQ(Sounding(), (std::vector<std::string>{"menu\\bgrn.vgz", "menu\\final_score.vgz"}));
}

TEST_F(ScoreAnnouncerTest, ScoreTooLargeForTheWordsIsNotSaidAndTheMenuReturns) {
  ctx->GameState = StateFinalScore;
  // 10'000'000 has no words, as the compose table shows, so StartFinalScore goes straight back to
  // the menu and no score clip plays.
  ctx->Score = 10'000'000;
  StartFinalScore(*ctx);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  for (const std::string& name : Played())
    EXPECT_EQ(name.rfind("score\\", 0), std::string::npos) << name;
}

TEST_F(ScoreAnnouncerTest, OnlyControlLeavesTheFinalScore) {
  ctx->GameState = StateFinalScore;
  StartFinalScore(*ctx);
  for (uint32_t key : {platform::vk::kEscape, platform::vk::kEnter, platform::vk::kUp}) {
    EXPECT_TRUE(Press(key));
    EXPECT_EQ(ctx->GameState, StateFinalScore);
  }
}

TEST_F(ScoreAnnouncerTest, PlaceAndNotEnoughWaitForTheirClips) {
  const uint64_t start = clock.NowMs();
  SayPlace(*ctx, 3);
  EXPECT_EQ(Played(), (std::vector<std::string>{"game\\made_it.vgz", "score\\3.vgz"}));
  // SayPlace waits for both of its 100 ms clips before returning, so the clock moves at least 200
  // ms and nothing is left sounding.
  EXPECT_GE(clock.NowMs() - start, 2 * kHintMs);
  EXPECT_TRUE(Sounding().empty());
  SayNotEnough(*ctx);
  EXPECT_EQ(LastPlayed(), "game\\not_enough.vgz");
  EXPECT_TRUE(Sounding().empty());
}

TEST_F(ScoreAnnouncerTest, NumberClipsOutsideTheBankSayNothing) {
  // Index 5 plays the 5 clip. Indices -1 and 64 fall outside the score bank and play nothing.
  SayNumberClip(*ctx, 5);
  EXPECT_EQ(Played(), std::vector<std::string>{"score\\5.vgz"});
  SayNumberClip(*ctx, -1);
  SayNumberClip(*ctx, 64);
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(ScoreAnnouncerTest, SpellStopSparesTheLettersAndStopScoreVoiceDoesNot) {
  SayNumberClip(*ctx, 7);
  // LetterBase is the letter A. SpellStop stops number clip 7 but leaves A sounding, while
  // StopScoreVoice stops both.
  SayNumberClip(*ctx, LetterBase);
  SpellStop(*ctx);
  EXPECT_EQ(Sounding(), std::vector<std::string>{"score\\A.vgz"});
  StopScoreVoice(*ctx);
  EXPECT_TRUE(Sounding().empty());
}

TEST_F(ScoreAnnouncerTest, AMissingLetterLeavesNoScoreClipLoaded) {
  // The score clips are released first, so the later count covers only the other banks, and a
  // failed load must release every score clip it had already loaded.
  ReleaseScoreClips(*ctx);
  const size_t before = audio.LiveBuffers();
  audio.refusedNames.insert("score\\Q.vgz");
  EXPECT_FALSE(LoadScoreClips(*ctx));
  EXPECT_EQ(audio.LiveBuffers(), before);
  for (const Sound& clip : ctx->ScoreClips) EXPECT_FALSE(clip);
}

}  // namespace
