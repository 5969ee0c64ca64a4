#include "game/match/saved_match.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/match/record_file.h"
#include "platform/file/regular_file.h"

namespace {

// Field positions, 0-based; slot j takes the four fields from 1 + 4j.
constexpr size_t kMarker = 0;
constexpr size_t kSlotBase = 1;
constexpr size_t kSlotActive = 0, kSlotPan = 1, kSlotClip = 2, kSlotVolume = 3;
constexpr size_t kPlayerX = 45;
constexpr size_t kFatigueLimit = 46;
constexpr size_t kGameNumber = 47;
constexpr size_t kSetsPlayed = 48;
constexpr size_t kScore = 49;
constexpr size_t kFatigueCount = 50;
constexpr size_t kDifficulty = 51;
constexpr size_t kBallLimit = 52;
constexpr size_t kPlayerPoints = 53;
constexpr size_t kOpponentPoints = 54;
constexpr size_t kPlayerGames = 55;
constexpr size_t kOpponentGames = 56;
constexpr size_t kPlayerSets = 57;
constexpr size_t kOpponentSets = 58;
constexpr size_t kOpponentStamina = 59;
constexpr size_t kServer = 60;
constexpr size_t kBackgroundVolume = 61;
constexpr size_t kEchoDelay = 62;
constexpr size_t kBallSpeed = 63;
constexpr size_t kPlayerServes = 64;

constexpr size_t SlotField(size_t j, size_t part) {
  return kSlotBase + 4 * j + part;
}

bool IsFlagField(size_t field) {
  return field == kPlayerServes ||
         (field >= kSlotBase && field < kPlayerX && (field - kSlotBase) % 4 == kSlotActive);
}

std::string SavePath(const GameContext& ctx) {
  return ctx.BasePath + "game.dat";
}

bool InRange(int32_t value, int32_t low, int32_t high) {
  return value >= low && value <= high;
}

void Clamp(SavedFields& fields, size_t field, int32_t low, int32_t high) {
  fields[field] = std::clamp(fields[field], low, high);
}

// Refused: anything that would point outside the clip set, or a score that
// AwardPoint could never leave standing between two points.
bool ScoreCanStand(const SavedFields& f) {
  if (f[kMarker] != 1) return false;
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    if (f[SlotField(j, kSlotClip)] != int32_t(clip_index::kBallFirst + j)) return false;
  }
  if (!InRange(f[kDifficulty], 1, 5) || !InRange(f[kServer], 1, 2)) return false;
  // 40:40 is never kept: the game is drawn and starts again.
  if (!InRange(f[kPlayerPoints], 0, 3) || !InRange(f[kOpponentPoints], 0, 3)) return false;
  if (f[kPlayerPoints] == 3 && f[kOpponentPoints] == 3) return false;
  // A set ends when a side reaches six games two clear, and 6:6 goes back to
  // 5:5, so six games stand only against five.
  if (!InRange(f[kPlayerGames], 0, 6) || !InRange(f[kOpponentGames], 0, 6)) return false;
  if (f[kPlayerGames] == 6 && f[kOpponentGames] != 5) return false;
  if (f[kOpponentGames] == 6 && f[kPlayerGames] != 5) return false;
  if (f[kGameNumber] != f[kPlayerGames] + f[kOpponentGames]) return false;
  if (!InRange(f[kSetsPlayed], 0, 2)) return false;
  if (!InRange(f[kPlayerSets], 0, 2) || !InRange(f[kOpponentSets], 0, 2)) return false;
  if (f[kPlayerSets] + f[kOpponentSets] != f[kSetsPlayed]) return false;
  // The final score is set only as the match ends; a match in play has none.
  return f[kScore] == 0;
}

int32_t ActiveBalls(const SavedFields& f) {
  int32_t active = 0;
  for (size_t j = 0; j < kBallSlotCount; ++j) active += f[SlotField(j, kSlotActive)];
  return active;
}

// Refused: balls the opponent could not have put in play. It launches only
// while fewer than ballLimit + 1 are in flight, and none while the player is
// still to serve, which happens only on the player's own serve.
bool RallyCanStand(const SavedFields& f) {
  if (f[kBallLimit] == -1 && f[kPlayerServes] != 1) return false;
  return ActiveBalls(f) <= f[kBallLimit] + 1;
}

// Clamped: places, loudness, timing and counters, which only change how the
// match sounds or how soon something happens.
void ClampPlayValues(SavedFields& f) {
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    Clamp(f, SlotField(j, kSlotPan), -8000, 8000);
    Clamp(f, SlotField(j, kSlotVolume), -2000, 0);
  }
  Clamp(f, kPlayerX, -8000, 8000);
  f[kPlayerX] -= f[kPlayerX] % 250;  // the player stands on the 250 grid
  Clamp(f, kFatigueLimit, 100, 500);
  Clamp(f, kFatigueCount, 0, f[kFatigueLimit]);
  const int32_t difficulty = f[kDifficulty];
  Clamp(f, kBallLimit, -1, difficulty - 1);
  Clamp(f, kOpponentStamina, 0, 15 * difficulty - 1);
  Clamp(f, kBackgroundVolume, -5000, 0);
  Clamp(f, kEchoDelay, 0, 400);
  f[kEchoDelay] -= f[kEchoDelay] % 100;
  Clamp(f, kBallSpeed, 1, 5);
  f[kPlayerServes] = f[kServer] == 1 ? 1 : 0;  // the server decides who serves
}

void ApplySavedFields(GameContext& ctx, const SavedFields& f) {
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    BallSlot& slot = ctx.BallSlots[j];
    slot.active = f[SlotField(j, kSlotActive)] != 0;
    slot.pan = f[SlotField(j, kSlotPan)];
    slot.clipIndex = f[SlotField(j, kSlotClip)];
    slot.volume = f[SlotField(j, kSlotVolume)];
  }
  ctx.playerX = f[kPlayerX];
  ctx.fatigueLimit = f[kFatigueLimit];
  ctx.fatigueCount = f[kFatigueCount];
  ctx.Score = uint32_t(f[kScore]);
  ctx.Difficulty = uint32_t(f[kDifficulty]);
  ctx.ballLimit = f[kBallLimit];
  MatchScore& score = ctx.Match;
  score.gameNumber = f[kGameNumber];
  score.setsPlayed = f[kSetsPlayed];
  score.playerPoints = f[kPlayerPoints];
  score.opponentPoints = f[kOpponentPoints];
  score.playerGames = f[kPlayerGames];
  score.opponentGames = f[kOpponentGames];
  score.playerSets = f[kPlayerSets];
  score.opponentSets = f[kOpponentSets];
  score.server = f[kServer];
  score.playerServes = f[kPlayerServes] != 0;
  ctx.opponentStamina = f[kOpponentStamina];
  ctx.BackgroundVolume = f[kBackgroundVolume];
  ctx.EchoDelay = f[kEchoDelay];
  ctx.ballSpeed = f[kBallSpeed];
}

std::optional<SavedBytes> ReadSaveFile(const GameContext& ctx) {
  SavedBytes bytes{};
  const std::optional<size_t> read = platform::ReadFileStart(
      SavePath(ctx), std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  if (read != bytes.size()) return std::nullopt;  // a short file is refused
  return bytes;
}

bool WriteSaveFile(const GameContext& ctx, const SavedBytes& bytes) {
  return platform::ReplaceFileDurably(SavePath(ctx), bytes);
}

void ClearRallyMotion(GameContext& ctx) {
  ctx.paused = 0;
  ctx.EndedBySaving = false;
  ClearAnnouncementStages(ctx);
  ctx.fallen = false;
  ctx.sprint = false;
  ctx.runDirection = 0;
}

}  // namespace

SavedFields CollectSavedFields(const GameContext& ctx) {
  SavedFields f{};
  f[kMarker] = 1;
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    const BallSlot& slot = ctx.BallSlots[j];
    f[SlotField(j, kSlotActive)] = slot.active ? 1 : 0;
    f[SlotField(j, kSlotPan)] = slot.pan;
    f[SlotField(j, kSlotClip)] = slot.clipIndex;
    f[SlotField(j, kSlotVolume)] = slot.volume;
  }
  const MatchScore& score = ctx.Match;
  f[kPlayerX] = ctx.playerX;
  f[kFatigueLimit] = ctx.fatigueLimit;
  f[kGameNumber] = score.gameNumber;
  f[kSetsPlayed] = score.setsPlayed;
  f[kScore] = int32_t(ctx.Score);
  f[kFatigueCount] = ctx.fatigueCount;
  f[kDifficulty] = int32_t(ctx.Difficulty);
  f[kBallLimit] = ctx.ballLimit;
  f[kPlayerPoints] = score.playerPoints;
  f[kOpponentPoints] = score.opponentPoints;
  f[kPlayerGames] = score.playerGames;
  f[kOpponentGames] = score.opponentGames;
  f[kPlayerSets] = score.playerSets;
  f[kOpponentSets] = score.opponentSets;
  f[kOpponentStamina] = ctx.opponentStamina;
  f[kServer] = score.server;
  f[kBackgroundVolume] = ctx.BackgroundVolume;
  f[kEchoDelay] = ctx.EchoDelay;
  f[kBallSpeed] = ctx.ballSpeed;
  f[kPlayerServes] = score.playerServes ? 1 : 0;
  return f;
}

SavedBytes FormatSavedFields(const SavedFields& fields) {
  return FormatFields(fields);
}

SavedFields ParseSavedFields(std::span<const char, kSavedMatchSize> bytes) {
  return ParseFields<kSavedFieldCount>(bytes, IsFlagField);
}

std::optional<SavedFields> CheckSavedFields(SavedFields fields) {
  if (!ScoreCanStand(fields)) return std::nullopt;
  ClampPlayValues(fields);
  if (!RallyCanStand(fields)) return std::nullopt;
  return fields;
}

void SaveMatch(GameContext& ctx) {
  if (!WriteSaveFile(ctx, FormatSavedFields(CollectSavedFields(ctx)))) return;
  ctx.EndedBySaving = true;
  LeaveComputerMatch(ctx);
}

bool SavedMatchReadable(GameContext& ctx) {
  // All ten bytes count here, with a terminator after them.
  std::array<char, kSavedFieldSize + 1> first{};
  const std::optional<size_t> read = platform::ReadFileStart(
      SavePath(ctx), std::span<uint8_t>(reinterpret_cast<uint8_t*>(first.data()), kSavedFieldSize));
  return read && std::strtol(first.data(), nullptr, 10) == 1;
}

bool ResumeSavedMatch(GameContext& ctx) {
  const std::optional<SavedBytes> bytes = ReadSaveFile(ctx);
  if (!bytes) return false;
  const std::optional<SavedFields> fields = CheckSavedFields(ParseSavedFields(*bytes));
  if (!fields) return false;
  if (!LoadMatchClips(ctx)) return false;
  // A file that cannot be deleted would be resumed again and again.
  if (unlink(SavePath(ctx).c_str()) != 0) {
    ReleaseMatchClips(ctx);
    return false;
  }

  ApplySavedFields(ctx, *fields);
  ctx.GameState = StateMatchComputer;
  ClearRallyMotion(ctx);
  ctx.TimerActive = 1;
  ctx.OnlineScore = 0;
  ctx.EndingKind = 3;
  ResumeMatch(ctx);
  AnnounceSetNumber(ctx);
  return true;
}
