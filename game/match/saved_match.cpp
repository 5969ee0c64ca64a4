#include "game/match/saved_match.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/match/record_file.h"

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

// Refused: anything that would point outside the clip set, leave the match
// unable to end, or break the rules of scoring.
bool ScoreCanStand(const SavedFields& f) {
  if (f[kMarker] != 1) return false;
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    if (f[SlotField(j, kSlotClip)] != int32_t(clip_index::kBallFirst + j)) return false;
  }
  if (!InRange(f[kDifficulty], 1, 5) || !InRange(f[kServer], 1, 2)) return false;
  if (!InRange(f[kPlayerPoints], 0, 3) || !InRange(f[kOpponentPoints], 0, 3)) return false;
  if (!InRange(f[kPlayerGames], 0, 6) || !InRange(f[kOpponentGames], 0, 6)) return false;
  if (f[kPlayerGames] == 6 && f[kOpponentGames] == 6) return false;
  if (!InRange(f[kGameNumber], 0, 11) || !InRange(f[kSetsPlayed], 0, 2)) return false;
  if (!InRange(f[kPlayerSets], 0, 2) || !InRange(f[kOpponentSets], 0, 2)) return false;
  return f[kPlayerSets] + f[kOpponentSets] == f[kSetsPlayed];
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
  Clamp(f, kScore, 0, std::numeric_limits<int32_t>::max());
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
  std::ifstream file(SavePath(ctx), std::ios::binary);
  if (!file) return std::nullopt;
  SavedBytes bytes{};
  file.read(bytes.data(), std::streamsize(bytes.size()));
  if (size_t(file.gcount()) != bytes.size()) return std::nullopt;  // a short file is refused
  return bytes;
}

bool WriteSaveFile(const GameContext& ctx, const SavedBytes& bytes) {
  return ReplaceFile(SavePath(ctx), bytes);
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
  SavedBytes bytes{};
  for (size_t i = 0; i < kSavedFieldCount; ++i) {
    WriteFieldNumber(bytes.data() + i * kSavedFieldSize, fields[i]);
  }
  return bytes;
}

SavedFields ParseSavedFields(std::span<const char, kSavedMatchSize> bytes) {
  SavedFields fields{};
  for (size_t i = 0; i < kSavedFieldCount; ++i) {
    const char* field = bytes.data() + i * kSavedFieldSize;
    fields[i] = IsFlagField(i) ? (field[0] != '0' ? 1 : 0) : ReadFieldNumber(field);
  }
  return fields;
}

std::optional<SavedFields> CheckSavedFields(SavedFields fields) {
  if (!ScoreCanStand(fields)) return std::nullopt;
  ClampPlayValues(fields);
  return fields;
}

void SaveMatch(GameContext& ctx) {
  if (!WriteSaveFile(ctx, FormatSavedFields(CollectSavedFields(ctx)))) return;
  ctx.EndedBySaving = true;
  LeaveComputerMatch(ctx);
}

bool SavedMatchReadable(GameContext& ctx) {
  std::ifstream file(SavePath(ctx), std::ios::binary);
  if (!file) return false;
  char first[kSavedFieldSize] = {};
  file.read(first, kSavedFieldSize);
  return ReadFieldNumber(first) == 1;
}

bool ResumeSavedMatch(GameContext& ctx) {
  const std::optional<SavedBytes> bytes = ReadSaveFile(ctx);
  if (!bytes) return false;
  const std::optional<SavedFields> fields = CheckSavedFields(ParseSavedFields(*bytes));
  if (!fields) return false;
  if (!LoadMatchClips(ctx)) return false;
  std::error_code error;
  std::filesystem::remove(SavePath(ctx), error);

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
