#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "game/match/record_file.h"

struct GameContext;

// The saved match "game.dat": 65 fields of 10 bytes, each a decimal number or
// a flag "1"/"0" ended by a zero byte and filled with zero bytes.
constexpr size_t kSavedFieldCount = 65;
constexpr size_t kSavedFieldSize = kRecordFieldBytes;
constexpr size_t kSavedMatchSize = kSavedFieldCount * kSavedFieldSize;

using SavedFields = std::array<int32_t, kSavedFieldCount>;
using SavedBytes = std::array<char, kSavedMatchSize>;

// F2: writes the match and leaves it. When the file cannot be written the
// match goes on unsaved.
void SaveMatch(GameContext& ctx);
// The file opens and its first field reads 1.
bool SavedMatchReadable(GameContext& ctx);
// Loads the clip set, restores the match exactly where it was saved and
// deletes the file. False, with nothing changed, when the file is missing or
// damaged beyond use or the clips do not load.
bool ResumeSavedMatch(GameContext& ctx);

// The parts of the file format, for the tests and the save itself.
SavedFields CollectSavedFields(const GameContext& ctx);
SavedBytes FormatSavedFields(const SavedFields& fields);
SavedFields ParseSavedFields(std::span<const char, kSavedMatchSize> bytes);
// Clamps the values a damaged file may carry into their ranges; nothing when
// the file describes no match this game could be playing.
std::optional<SavedFields> CheckSavedFields(SavedFields fields);
