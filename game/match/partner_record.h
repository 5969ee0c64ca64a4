#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <string>
#include "game/match/record_file.h"

struct GameContext;

// The partner record: the score of the last match between two logins, kept
// after every point in "from/s_<own login>_<partner login>.dat" of the game
// folder, so that the server can bring it back with F3 in a later match.
// 17 fields of 10 bytes, each a decimal number or a flag "1"/"0" ended by a
// zero byte and filled with zero bytes.
constexpr size_t kRecordFieldCount = 17;
constexpr size_t kRecordFieldSize = kRecordFieldBytes;
constexpr size_t kRecordSize = kRecordFieldCount * kRecordFieldSize;

using RecordFields = std::array<int32_t, kRecordFieldCount>;
using RecordBytes = std::array<char, kRecordSize>;

// Writes the record while the partner link's invitation was exchanged;
// nothing when the file cannot be written.
void SavePartnerRecord(GameContext& ctx);
// F3 at the server, or the partner's request: restores the record's score
// and deletes the file. Nothing happens without a record that can stand.
void LoadPartnerRecord(GameContext& ctx);

// The file of this pair of logins; empty when either login breaks the
// profile's login rule.
std::string PartnerRecordPath(const GameContext& ctx);
RecordFields CollectRecordFields(const GameContext& ctx);
RecordBytes FormatRecordFields(const RecordFields& fields);
RecordFields ParseRecordFields(std::span<const char, kRecordSize> bytes);
// Nothing when a value lies outside what a match in play can hold.
std::optional<RecordFields> CheckRecordFields(const RecordFields& fields);
