#pragma once

#include <string>
#include <string_view>

struct GameContext;

// Reads the clip file `name` (relative to the game folder, backslashes allowed,
// any case) into ctx.FileBuffer with one read and restores its header. True
// when at least one byte was read; ctx.FileBytesRead tells how many.
bool ReadSoundFile(GameContext& ctx, std::string_view name);

// BasePath + name, with backslashes turned into '/' and the name lower-cased,
// as the sound tree on disk is all lower case.
std::string SoundFilePath(const GameContext& ctx, std::string_view name);
