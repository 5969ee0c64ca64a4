#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_score.h"
#include "game/match/saved_match.h"
#include "tests/match/match_fixture.h"
#include "tests/support/file_size_limit.h"

namespace match_test {
namespace {

class SavedMatchTest : public MatchTest {
 protected:
  std::filesystem::path SaveFile() const { return gameDir / "game.dat"; }

  std::vector<char> FileBytes() const {
    std::ifstream file(SaveFile(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
  }

  void WriteFile(const std::vector<char>& bytes) const {
    std::ofstream(SaveFile(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

  // 40:30 in the second game of set 2, two balls in flight, settings changed.
  void PlayToKnownState() {
    StartMatch(4);
    SettleAnnouncements();
    MatchScore& s = ctx->Match;
    s.playerPoints = 3;
    s.opponentPoints = 2;
    s.playerGames = 1;
    s.opponentGames = 0;
    s.playerSets = 0;
    s.opponentSets = 1;
    s.gameNumber = 1;
    s.setsPlayed = 1;
    s.server = 2;
    s.playerServes = false;
    PutBall(3, -2000, -1500);
    PutBall(7, 1750, -640);
    ctx->playerX = -250;
    ctx->fatigueLimit = 300;
    ctx->fatigueCount = 42;
    ctx->ballLimit = 1;
    ctx->opponentStamina = 47;
    ctx->BackgroundVolume = -700;
    ctx->EchoDelay = 300;
    ctx->ballSpeed = 3;
  }
};

// The file as it must be on disk, field by field.
std::vector<char> ExpectedFile() {
  std::vector<std::string> fields = {"1"};
  for (int j = 0; j < 11; ++j) {
    const bool active = j == 3 || j == 7;
    fields.push_back(active ? "1" : "0");
    fields.push_back(j == 3 ? "-2000" : j == 7 ? "1750" : "0");
    fields.push_back(std::to_string(16 + j));
    fields.push_back(j == 3 ? "-1500" : j == 7 ? "-640" : "0");
  }
  const std::vector<std::string> rest = {"-250", "300", "1",    "1",   "0", "42", "4",
                                         "1",    "3",   "2",    "1",   "0", "0",  "1",
                                         "47",   "2",   "-700", "300", "3", "0"};
  fields.insert(fields.end(), rest.begin(), rest.end());
  std::vector<char> bytes;
  for (const std::string& field : fields) {
    std::string padded = field;
    padded.resize(10, '\0');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
  }
  return bytes;
}

TEST_F(SavedMatchTest, FileHoldsSixtyFiveTenByteFieldsExactly) {
  PlayToKnownState();
  // Inactive slots keep whatever pan and volume they had: none here.
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    if (j != 3 && j != 7) ctx->BallSlots[j].pan = ctx->BallSlots[j].volume = 0;
  }
  Press(kF2);
  const std::vector<char> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 650u);
  const std::vector<char> expected = ExpectedFile();
  for (size_t i = 0; i < 65; ++i) {
    EXPECT_EQ(std::string(bytes.begin() + long(i * 10), bytes.begin() + long(i * 10 + 10)),
              std::string(expected.begin() + long(i * 10), expected.begin() + long(i * 10 + 10)))
        << "field " << i + 1;
  }
  // Field 15, the pan of slot 3: "-2000", its zero byte and four zero bytes of filler.
  EXPECT_EQ(std::string(bytes.begin() + 140, bytes.begin() + 150),
            std::string("-2000\0\0\0\0\0", 10));
  EXPECT_FALSE(std::filesystem::exists(gameDir / "game.dat.tmp"));
}

TEST_F(SavedMatchTest, SaveEndsTheMatchWithTheSaveClip) {
  PlayToKnownState();
  ctx->EndingKind = 20;
  Press(kF2);
  EXPECT_TRUE(ctx->EndedBySaving);
  EXPECT_EQ(ctx->GameState, StateGameOver);
  EXPECT_TRUE(audio.IsSounding("game\\save_game.vgz"));
  EXPECT_EQ(audio.LiveBuffers(), 1u);
  EXPECT_TRUE(SavedMatchReadable(*ctx));
}

TEST_F(SavedMatchTest, ResumeRestoresTheMatchExactlyAndUsesTheFileOnce) {
  PlayToKnownState();
  const SavedFields before = CollectSavedFields(*ctx);
  Press(kF2);
  // Meanwhile the player chose another level and speed, and the ending went on.
  ctx->Difficulty = 1;
  ctx->ballSpeed = 5;
  ctx->BackgroundVolume = 0;
  ctx->GameState = StateMainMenu;
  ctx->TimerActive = 0;

  const size_t mark = CallMark();
  ASSERT_TRUE(ResumeSavedMatch(*ctx));
  EXPECT_EQ(CollectSavedFields(*ctx), before);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_EQ(ctx->EndingKind, 3u);
  EXPECT_FALSE(ctx->EndedBySaving);
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
  EXPECT_EQ(audio.Clip("level1\\bgrn.vgz")->volume, -700);
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
  EXPECT_TRUE(Heard(mark, "level1\\s2.vgz"));

  // The two balls sound again at the first rally step, where they were.
  RallySteps(1);
  const auto balls = SoundingClips("level1\\ball.vgz");
  ASSERT_EQ(balls.size(), 2u);
  std::set<int32_t> pans = {balls[0].pan, balls[1].pan};
  EXPECT_EQ(pans, (std::set<int32_t>{-2000, 1750}));
  EXPECT_EQ(balls[0].rate, 26000u);

  EXPECT_FALSE(ResumeSavedMatch(*ctx));
  EXPECT_FALSE(SavedMatchReadable(*ctx));
}

TEST_F(SavedMatchTest, FailedWriteKeepsThePreviousSaveAndTheMatchGoesOn) {
  const std::vector<char> previous = ExpectedFile();
  WriteFile(previous);
  PlayToKnownState();
  {
    const testing_support::FileSizeLimit diskFull(100);
    Press(kF2);
  }
  EXPECT_FALSE(ctx->EndedBySaving);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(FileBytes(), previous);
  // The half-written temporary file is gone.
  for (const auto& entry : std::filesystem::directory_iterator(gameDir)) {
    EXPECT_EQ(entry.path().filename().string().rfind("game.dat.", 0), std::string::npos)
        << entry.path();
  }
}

TEST_F(SavedMatchTest, SaveLeavesAnotherCopysTemporaryFileAlone) {
  // Another copy of the game is half-way through its own save.
  const std::filesystem::path foreign = gameDir / "game.dat.tmp";
  std::ofstream(foreign, std::ios::binary) << "another copy's half save";
  PlayToKnownState();
  Press(kF2);
  EXPECT_TRUE(ctx->EndedBySaving);
  ASSERT_TRUE(std::filesystem::exists(foreign));
  std::ifstream in(foreign, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another copy's half save");
  EXPECT_EQ(FileBytes().size(), kSavedMatchSize);
}

TEST_F(SavedMatchTest, PipeNamedLikeTheSaveIsNeitherReadableNorResumedAndNeverBlocks) {
  ASSERT_EQ(mkfifo(SaveFile().c_str(), 0600), 0);
  // Opening a pipe with no writer would wait for one forever.
  EXPECT_FALSE(SavedMatchReadable(*ctx));
  ctx->GameState = StateMainMenu;
  EXPECT_FALSE(ResumeSavedMatch(*ctx));
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

// Runs `attempt` as a user who may read the game folder but not change it
// (root may always delete, so root drops to "nobody" in a child process).
// Returns the child's exit status, or `attempt`'s own answer when not root.
template <typename Attempt>
int WithoutWriteAccess(const std::filesystem::path& folder, Attempt attempt) {
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  int status = 0;
  if (geteuid() != 0) {
    status = attempt();
  } else {
    const pid_t child = fork();
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)
        _exit(99);
      _exit(attempt());
    }
    int wait = 0;
    waitpid(child, &wait, 0);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 98;
  }
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return status;
}

TEST_F(SavedMatchTest, SaveThatCannotBeDeletedIsNotResumed) {
  WriteFile(ExpectedFile());
  ctx->GameState = StateMainMenu;
  // Exit status: 0 refused with the menu and no clips left, 1 resumed.
  const int outcome = WithoutWriteAccess(gameDir, [&] {
    if (ResumeSavedMatch(*ctx)) return 1;
    return ctx->GameState == StateMainMenu && audio.LiveBuffers() == 0 ? 0 : 2;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
}

TEST_F(SavedMatchTest, SecondSaveReplacesTheFirst) {
  WriteFile(std::vector<char>(650, '7'));
  PlayToKnownState();
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    if (j != 3 && j != 7) ctx->BallSlots[j].pan = ctx->BallSlots[j].volume = 0;
  }
  Press(kF2);
  EXPECT_EQ(FileBytes(), ExpectedFile());
}

TEST_F(SavedMatchTest, ReadableOnlyWhenTheFirstFieldReadsOne) {
  EXPECT_FALSE(SavedMatchReadable(*ctx));
  WriteFile({' ', '1', 'x'});
  EXPECT_TRUE(SavedMatchReadable(*ctx));
  WriteFile({'+', '1', '\0'});
  EXPECT_TRUE(SavedMatchReadable(*ctx));
  WriteFile({'0', '1', '\0'});
  EXPECT_TRUE(SavedMatchReadable(*ctx));
  WriteFile({'1', '0', '\0'});
  EXPECT_FALSE(SavedMatchReadable(*ctx));
  WriteFile({});
  EXPECT_FALSE(SavedMatchReadable(*ctx));
}

TEST_F(SavedMatchTest, MissingClipLeavesTheFileAndTheMenuState) {
  WriteFile(ExpectedFile());
  std::filesystem::remove(std::filesystem::path(gameDir) / "level1" / "g12.vgz");
  ctx->GameState = StateMainMenu;
  ctx->Difficulty = 2;
  EXPECT_FALSE(ResumeSavedMatch(*ctx));
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_EQ(ctx->Difficulty, 2u);
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
  EXPECT_EQ(audio.LiveBuffers(), 0u);
}

// A damaged or hand-edited file: the field (1-based, as in the file), the
// text put there, and either refusal or the value the match then holds.
struct DamageCase {
  const char* name;
  size_t field;
  const char* text;
  bool refused;
  size_t checkedField;  // where the clamped value lands (1-based)
  int32_t value;
};

constexpr DamageCase kDamageCases[] = {
    {"ball clip outside its slot", 4, "17", true, 0, 0},
    {"ball clip far outside the clip set", 44, "100000", true, 0, 0},
    {"difficulty zero", 52, "0", true, 0, 0},
    {"difficulty six", 52, "6", true, 0, 0},
    {"server three", 61, "3", true, 0, 0},
    {"points beyond forty", 54, "4", true, 0, 0},
    {"negative points", 55, "-1", true, 0, 0},
    {"games six all", 56, "6", true, 0, 0},  // with the opponent's 6 below
    {"games beyond six", 57, "9", true, 0, 0},
    {"three sets played", 49, "3", true, 0, 0},
    {"sets that do not add up", 58, "2", true, 0, 0},
    {"game number beyond game 12", 48, "12", true, 0, 0},
    {"marker not one", 1, "2", true, 0, 0},
    {"ball pan beyond the court", 3, "99999", false, 3, 8000},
    {"ball louder than arrived", 9, "500", false, 9, 0},
    {"ball farther than a launch", 5, "-9000", false, 5, -2000},
    {"player beyond the side line", 46, "-12000", false, 46, -8000},
    {"player off the 250 grid", 46, "380", false, 46, 250},
    {"fatigue limit zero", 47, "0", false, 47, 100},
    {"fatigue count negative", 51, "-5", false, 51, 0},
    {"ball limit beyond the level", 53, "9", false, 53, 3},
    {"waiting for the serve with balls in flight", 53, "-7", true, 0, 0},
    {"stamina beyond the level", 60, "999", false, 60, 59},
    {"background louder than full", 62, "300", false, 62, 0},
    {"background quieter than the floor", 62, "-9999", false, 62, -5000},
    {"echo of eleven days", 63, "999999999", false, 63, 400},
    {"echo off the 100 grid", 63, "250", false, 63, 200},
    {"ball speed zero", 64, "0", false, 64, 1},
    {"ball speed text", 64, "fast", false, 64, 1},
    {"player serves contradicting the server", 65, "1", false, 65, 0},
    {"final score while in play", 50, "999999999", true, 0, 0},
    {"negative final score", 50, "-3", true, 0, 0},
    {"more balls in flight than the level throws", 53, "0", true, 0, 0},
};

class DamagedFileTest : public SavedMatchTest, public ::testing::WithParamInterface<DamageCase> {};

std::vector<char> WithField(std::vector<char> bytes, size_t field, const std::string& text) {
  std::string padded = text;
  padded.resize(10, '\0');
  std::copy(padded.begin(), padded.end(), bytes.begin() + long((field - 1) * 10));
  return bytes;
}

TEST_P(DamagedFileTest, RefusedOrClampedNeverOutOfRange) {
  const DamageCase& c = GetParam();
  // A good file at difficulty 4, opponent serving (see ExpectedFile).
  std::vector<char> bytes = WithField(ExpectedFile(), c.field, c.text);
  if (std::string(c.name) == "games six all") bytes = WithField(bytes, 57, "6");
  WriteFile(bytes);
  ctx->GameState = StateMainMenu;
  ctx->Difficulty = 2;

  const bool resumed = ResumeSavedMatch(*ctx);
  if (c.refused) {
    EXPECT_FALSE(resumed);
    EXPECT_EQ(ctx->GameState, StateMainMenu);
    EXPECT_EQ(ctx->Difficulty, 2u);
    EXPECT_TRUE(std::filesystem::exists(SaveFile())) << "kept for the player";
    EXPECT_EQ(audio.LiveBuffers(), 0u);
    return;
  }
  ASSERT_TRUE(resumed);
  EXPECT_EQ(CollectSavedFields(*ctx)[c.checkedField - 1], c.value);
  // The resumed match plays on: a second of rally touches only real clips.
  Tick(20);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SavedMatchTest, ShortFileIsRefused) {
  std::vector<char> bytes = ExpectedFile();
  bytes.resize(640);
  WriteFile(bytes);
  EXPECT_TRUE(SavedMatchReadable(*ctx));
  EXPECT_FALSE(ResumeSavedMatch(*ctx));
}

TEST_F(SavedMatchTest, FlagIsTrueUnlessItsFirstByteIsZeroCharacter) {
  std::vector<char> bytes = WithField(ExpectedFile(), 2, "x");  // slot 0 active
  bytes = WithField(bytes, 6, "");                              // slot 1: empty text is true too
  bytes = WithField(bytes, 53, "3");  // room for the four balls now in flight
  WriteFile(bytes);
  ASSERT_TRUE(ResumeSavedMatch(*ctx));
  EXPECT_TRUE(ctx->BallSlots[0].active);
  EXPECT_TRUE(ctx->BallSlots[1].active);
  EXPECT_FALSE(ctx->BallSlots[2].active);
}

TEST_F(SavedMatchTest, NumberFieldIgnoresItsTenthByte) {
  // Ten digits with no zero byte: the tenth is dropped, game number 1 is read
  // (11 would not fit the games 1:0 and be refused).
  WriteFile(WithField(ExpectedFile(), 48, "0000000011"));
  ASSERT_TRUE(ResumeSavedMatch(*ctx));
  EXPECT_EQ(ctx->Match.gameNumber, 1);
}

TEST_F(SavedMatchTest, FirstFieldIsReadFromAllTenBytes) {
  WriteFile({'0', '0', '0', '0', '0', '0', '0', '0', '0', '1'});
  EXPECT_TRUE(SavedMatchReadable(*ctx));
  WriteFile({'0', '0', '0', '0', '0', '0', '0', '0', '1', '0'});
  EXPECT_FALSE(SavedMatchReadable(*ctx));
}

// The score fields of the file (1-based, as in the file) and the values a
// damaged file might hold there, each a little beyond what the rules allow.
struct ScoreField {
  size_t field;
  int32_t MatchScore::*member;
  int32_t low;
  int32_t high;
};

constexpr ScoreField kScoreFields[] = {
    {54, &MatchScore::playerPoints, -1, 4}, {55, &MatchScore::opponentPoints, -1, 4},
    {56, &MatchScore::playerGames, -1, 7},  {57, &MatchScore::opponentGames, -1, 7},
    {58, &MatchScore::playerSets, -1, 3},   {59, &MatchScore::opponentSets, -1, 3},
    {48, &MatchScore::gameNumber, -1, 13},  {49, &MatchScore::setsPlayed, -1, 3},
    {61, &MatchScore::server, 0, 3},
};
constexpr size_t kPlayerServesField = 65;

using ScoreKey = std::array<int32_t, std::size(kScoreFields)>;

ScoreKey KeyOf(const MatchScore& score) {
  ScoreKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = score.*kScoreFields[i].member;
  return key;
}

// Every score AwardPoint leaves standing between two points, found by playing
// each point both ways from the first serve until the match ends.
std::set<ScoreKey> ReachableScores(GameContext& ctx) {
  std::set<ScoreKey> seen = {KeyOf(MatchScore{})};
  std::vector<MatchScore> open = {MatchScore{}};
  while (!open.empty()) {
    const MatchScore from = open.back();
    open.pop_back();
    for (const int winner : {kPlayerSide, kOpponentSide}) {
      ctx.Match = from;
      ctx.GameState = StateMatchComputer;
      AwardPoint(ctx, winner);
      if (ctx.GameState != StateMatchComputer) continue;  // the match is over
      if (seen.insert(KeyOf(ctx.Match)).second) open.push_back(ctx.Match);
    }
  }
  return seen;
}

// The saved file with its score fields set to `key`.
SavedFields FieldsWithScore(const SavedFields& base, const ScoreKey& key) {
  SavedFields fields = base;
  for (size_t i = 0; i < key.size(); ++i) fields[kScoreFields[i].field - 1] = key[i];
  fields[kPlayerServesField - 1] = key.back() == 1 ? 1 : 0;
  return fields;
}

TEST_F(SavedMatchTest, AcceptsExactlyTheScoresThatPointsCanReach) {
  const std::set<ScoreKey> reachable = ReachableScores(*ctx);
  ASSERT_GT(reachable.size(), 1000u);
  const std::vector<char> file = ExpectedFile();
  const SavedFields base =
      ParseSavedFields(std::span<const char, kSavedMatchSize>(file.data(), kSavedMatchSize));

  // Each reachable score, and each score one field away from it.
  size_t refused = 0;
  for (const ScoreKey& score : reachable) {
    for (size_t i = 0; i < score.size(); ++i) {
      for (int32_t value = kScoreFields[i].low; value <= kScoreFields[i].high; ++value) {
        ScoreKey changed = score;
        changed[i] = value;
        const bool accepted = CheckSavedFields(FieldsWithScore(base, changed)).has_value();
        ASSERT_EQ(accepted, reachable.count(changed) == 1)
            << "points " << changed[0] << ":" << changed[1] << " games " << changed[2] << ":"
            << changed[3] << " sets " << changed[4] << ":" << changed[5] << " game number "
            << changed[6] << " sets played " << changed[7] << " server " << changed[8];
        refused += accepted ? 0 : 1;
      }
    }
  }
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace match_test
