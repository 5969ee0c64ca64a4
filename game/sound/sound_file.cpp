#include "game/sound/sound_file.h"

#include <algorithm>
#include <cctype>

#include "game/context/game_context.h"
#include "game/sound/clip_format.h"
#include "platform/file/regular_file.h"

namespace {

// Paths are built in an area of 1,000 characters with its terminator.
constexpr size_t kMaxPathLength = 999;

}  // namespace

std::string SoundFilePath(const GameContext& ctx, std::string_view name) {
  std::string relative(name);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::transform(relative.begin(), relative.end(), relative.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ctx.BasePath + relative;
}

bool ReadSoundFile(GameContext& ctx, std::string_view name) {
  const std::string path = SoundFilePath(ctx, name);
  if (path.size() > kMaxPathLength) return false;
  const std::optional<size_t> read = platform::ReadFileStart(path, ctx.FileBuffer);
  ctx.FileBytesRead = read.value_or(0);
  // A shorter file would take the rest of its head from the clip read before it.
  if (ctx.FileBytesRead < clip::kScrambledSize) return false;
  clip::UnscrambleHead(
      std::span<uint8_t, clip::kScrambledSize>(ctx.FileBuffer.data(), clip::kScrambledSize));
  return true;
}
