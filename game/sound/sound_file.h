#pragma once

#include <string>
#include <string_view>

struct GameContext;

// Reads the clip file `name` (relative to the game folder, backslashes allowed,
// any case) into ctx.FileBuffer with one read and restores its header;
// ctx.FileBytesRead tells how many bytes arrived. True when the file is a
// regular file long enough to hold a clip's head; anything else (a pipe, a
// folder) is refused without waiting.
bool ReadSoundFile(GameContext& ctx, std::string_view name);

// BasePath + name, with backslashes turned into '/' and the name lower-cased,
// as the sound tree on disk is all lower case.
std::string SoundFilePath(const GameContext& ctx, std::string_view name);
