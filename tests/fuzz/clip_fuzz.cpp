// A clip file as the game loads it (every kind of buffer), and the same bytes
// as a plain WAVE file for the simple wave player.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/context/game_context.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "platform/audio/sim_audio_device.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

constexpr const char* kClipName = "level1\\fuzz.vgz";

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Game {
  platform::SimClock clock;
  platform::SimAudioDevice audio{clock};
  std::unique_ptr<GameContext> ctx = std::make_unique<GameContext>();

  Game() {
    ctx->BasePath = fuzz_support::ScratchFolder();
    std::filesystem::create_directories(ctx->BasePath + "level1");
    platform::Registry().audio = &audio;
    platform::Registry().clock = &clock;
    Require(CreateSoundDevice(*ctx));
  }
};

Game& TheGame() {
  static Game game;
  return game;
}

void LoadAndPlay(GameContext& ctx, Sound (*load)(GameContext&, std::string_view)) {
  Sound sound = load(ctx, kClipName);
  if (!sound) return;
  // A loaded clip held its whole head and every sample its header promised.
  Require(ctx.FileBytesRead >= clip::kScrambledSize);
  const clip::Header header = clip::ReadHeader(
      std::span<const uint8_t, clip::kHeaderSize>(ctx.FileBuffer.data(), clip::kHeaderSize));
  Require(header.dataLength <= ctx.FileBytesRead - clip::kHeaderSize);
  SoundPlay(sound, 0, 0);
  SoundRelease(sound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& game = TheGame();
  const std::string path = game.ctx->BasePath + "level1/fuzz.vgz";
  fuzz_support::WriteFile(path, data, size);
  LoadAndPlay(*game.ctx, LoadSound);
  LoadAndPlay(*game.ctx, LoadSoundVariableRate);
  LoadAndPlay(*game.ctx, LoadSound3D);
  game.audio.PlayWaveFile(path, false);
  game.audio.ClearCalls();
  Require(game.audio.LiveBuffers() == 0);
  return 0;
}
