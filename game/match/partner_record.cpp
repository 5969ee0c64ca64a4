/*
 * Keeps a partner match's score in one fixed-size file per pair of logins and brings it back.
 * SavePartnerRecord collects fields from the context, formats them and replaces the file.
 * LoadPartnerRecord reads exactly kRecordSize bytes, parses them and range-checks every field. It
 * then deletes the file, applies the fields, clears the moment-to-moment play state and resumes
 * the match. Both need InvitationExchanged and two valid logins; loading also needs the match
 * running.
 */
#include "game/match/partner_record.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "game/context/game_context.h"
#include "game/match/match_score.h"
#include "game/match/partner_match.h"
#include "game/match/record_file.h"
#include "platform/file/regular_file.h"
#include "profile/profile.h"

namespace fs = std::filesystem;

namespace {

// Field positions, 0-based.
constexpr size_t kMarker = 0;
// These positions must agree between CollectRecordFields and ApplyRecordFields. kIServe is the one
// field that ParseRecordFields treats as a flag.
constexpr size_t kPlayerX = 1;
constexpr size_t kFatigueLimit = 2;
constexpr size_t kGameNumber = 3;
constexpr size_t kSetsPlayed = 4;
constexpr size_t kScore = 5;
constexpr size_t kFatigueCount = 6;
constexpr size_t kServeReady = 7;
constexpr size_t kPlayerPoints = 8;
constexpr size_t kOpponentPoints = 9;
constexpr size_t kPlayerGames = 10;
constexpr size_t kOpponentGames = 11;
constexpr size_t kPlayerSets = 12;
constexpr size_t kOpponentSets = 13;
constexpr size_t kBackgroundVolume = 14;
constexpr size_t kEchoDelay = 15;
constexpr size_t kIServe = 16;

// Written into field 0 on every save.
constexpr int32_t kFormatMarker = 2;
constexpr const char* kRecordFolder = "from";

// The allowed values of each number field, inclusive.
struct FieldRange {
  // An index into RecordFields, one of the positions above.
  size_t field;
  int32_t low;
  int32_t high;
};

// A match in play: a finished match (three sets played) has nothing left to
// resume and could never end again.
constexpr std::array<FieldRange, 14> kRanges = {{
    {kPlayerX, -8000, 8000},
    {kFatigueLimit, 100, 500},
    {kGameNumber, 0, 11},
    {kSetsPlayed, 0, 2},
    {kScore, 0, 3},
    {kFatigueCount, 0, 500},
    {kServeReady, -1, 0},
    {kPlayerPoints, 0, 3},
    {kOpponentPoints, 0, 3},
    {kPlayerGames, 0, 7},
    {kOpponentGames, 0, 7},
    {kPlayerSets, 0, 3},
    {kOpponentSets, 0, 3},
    {kBackgroundVolume, -5000, 0},
}};
// The echo delay is checked apart from kRanges, since it must also be a multiple of 100: 0, 100,
// 200, 300 or 400.
constexpr int32_t kMaxEchoDelay = 400;

std::string FolderPath(const GameContext& ctx) {
  return ctx.BasePath + kRecordFolder;
}

// The folder the records live in, made when missing. False when it cannot be
// made, or something other than a folder of its own stands in its place (a
// link would lead the record elsewhere).
bool RecordFolderReady(const GameContext& ctx) {
  // BasePath is joined to the folder name with no separator, so it has to end in one.
  const fs::path folder = FolderPath(ctx);
  std::error_code error;
  // symlink_status does not follow a link, so is_directory holds only for a real folder at this
  // path.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::is_directory(status)) return true;
  if (fs::exists(status)) return false;
  if (!fs::create_directory(folder, error)) return false;
  // Sets rwxr-xr-x. A failure here makes this call return false, though a later call finds the
  // folder and returns true.
  fs::permissions(folder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  return !error;
}

void ApplyRecordFields(GameContext& ctx, const RecordFields& f) {
  MatchScore& s = ctx.Match;
  // The remainder keeps the sign of x, so this rounds toward zero: 1337 becomes 1250 and -1337
  // becomes -1250.
  ctx.playerX = f[kPlayerX] - f[kPlayerX] % 250;  // the player stands on the 250 grid
  ctx.fatigueLimit = f[kFatigueLimit];
  s.gameNumber = f[kGameNumber];
  s.setsPlayed = f[kSetsPlayed];
  ctx.Score = uint32_t(f[kScore]);
  ctx.fatigueCount = f[kFatigueCount];
  ctx.serveReady = f[kServeReady];
  s.playerPoints = f[kPlayerPoints];
  s.opponentPoints = f[kOpponentPoints];
  s.playerGames = f[kPlayerGames];
  s.opponentGames = f[kOpponentGames];
  s.playerSets = f[kPlayerSets];
  s.opponentSets = f[kOpponentSets];
  ctx.PartnerBackgroundVolume = f[kBackgroundVolume];
  ctx.EchoDelay = f[kEchoDelay];
  // Any nonzero value becomes 1.
  ctx.iServe = f[kIServe] != 0 ? 1 : 0;
}

// Restored play starts with no pending point, no fall, sprint or run, and no announcement in
// progress, whatever the saved game was doing.
void ClearPlayState(GameContext& ctx) {
  ctx.partnerPaused = 0;
  ctx.EndedBySaving = false;
  ctx.lostPointPending = false;
  ctx.wonPointPending = false;
  ctx.fallen = false;
  ctx.sprint = false;
  ClearAnnouncementStages(ctx);
  ctx.runDirection = 0;
  ctx.TimerActive = 1;
  ctx.OnlineScore = 0;
  ctx.EndingKind = 3;
}

std::optional<RecordFields> ReadRecord(const std::string& path) {
  std::array<uint8_t, kRecordSize> bytes{};
  const std::optional<size_t> got = platform::ReadFileStart(path, bytes);
  // A file that cannot be read, or any size other than kRecordSize, gives no record.
  if (!got || *got != kRecordSize) return std::nullopt;  // a short file is refused
  RecordBytes text{};
  std::copy(bytes.begin(), bytes.end(), text.begin());
  return CheckRecordFields(ParseRecordFields(text));
}

}  // namespace

std::string PartnerRecordPath(const GameContext& ctx) {
  if (!profile::IsValidLogin(ctx.PlayerLogin) || !profile::IsValidLogin(ctx.PartnerLogin)) {
    return {};
  }
  // The result looks like BasePath + "from/s_<player login>_<partner login>.dat". The login check
  // runs first, because both logins become part of the file name.
  return FolderPath(ctx) + "/s_" + ctx.PlayerLogin + "_" + ctx.PartnerLogin + ".dat";
}

RecordFields CollectRecordFields(const GameContext& ctx) {
  const MatchScore& s = ctx.Match;
  RecordFields f{};
  f[kMarker] = kFormatMarker;
  f[kPlayerX] = ctx.playerX;
  f[kFatigueLimit] = ctx.fatigueLimit;
  f[kGameNumber] = s.gameNumber;
  f[kSetsPlayed] = s.setsPlayed;
  f[kScore] = int32_t(ctx.Score);
  f[kFatigueCount] = ctx.fatigueCount;
  f[kServeReady] = ctx.serveReady;
  f[kPlayerPoints] = s.playerPoints;
  f[kOpponentPoints] = s.opponentPoints;
  f[kPlayerGames] = s.playerGames;
  f[kOpponentGames] = s.opponentGames;
  f[kPlayerSets] = s.playerSets;
  f[kOpponentSets] = s.opponentSets;
  f[kBackgroundVolume] = ctx.PartnerBackgroundVolume;
  f[kEchoDelay] = ctx.EchoDelay;
  f[kIServe] = ctx.iServe ? 1 : 0;
  return f;
}

RecordBytes FormatRecordFields(const RecordFields& fields) {
  return FormatFields(fields);
}

// The marker is read like any number and never checked.
RecordFields ParseRecordFields(std::span<const char, kRecordSize> bytes) {
  // The lambda marks kIServe as the only flag field.
  return ParseFields<kRecordFieldCount>(bytes, [](size_t field) { return field == kIServe; });
}

std::optional<RecordFields> CheckRecordFields(const RecordFields& fields) {
  // Fields 0 and 16 are not in the table, and field 15 is checked below. A single value out of
  // range refuses the whole record.
  for (const FieldRange& range : kRanges) {
    const int32_t value = fields[range.field];
    if (value < range.low || value > range.high) return std::nullopt;
  }
  const int32_t echo = fields[kEchoDelay];
  if (echo < 0 || echo > kMaxEchoDelay || echo % 100 != 0) return std::nullopt;
  return fields;
}

void SavePartnerRecord(GameContext& ctx) {
  if (!ctx.InvitationExchanged) return;
  const std::string path = PartnerRecordPath(ctx);
  if (path.empty() || !RecordFolderReady(ctx)) return;
  // The whole record replaces any earlier one for this pair.
  platform::ReplaceFileDurably(path, FormatRecordFields(CollectRecordFields(ctx)));
}

void LoadPartnerRecord(GameContext& ctx) {
  if (!ctx.InvitationExchanged || !PartnerMatchRunning(ctx)) return;
  const std::string path = PartnerRecordPath(ctx);
  if (path.empty()) return;
  const std::optional<RecordFields> fields = ReadRecord(path);
  if (!fields) return;
  std::error_code error;
  // The record is consumed once it has passed the checks. A removal error is ignored, and loading
  // goes on.
  fs::remove(path, error);
  ApplyRecordFields(ctx, *fields);
  ClearPlayState(ctx);
  // The score must be applied and the play state cleared before play resumes and the set number is
  // voiced.
  ResumePartnerMatch(ctx);
  AnnounceSetNumber(ctx);
}
