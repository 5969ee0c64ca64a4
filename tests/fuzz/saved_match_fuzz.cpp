// "game.dat" as the main menu finds it and the match resumes it, and a little
// play after a resume.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/match/saved_match.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file.h"
#include "platform/audio/sim_audio_device.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

// Bounds the play after a resume: 20 ticks of kTickMs move the simulated clock by at most 1000 ms.
constexpr int kTicksAfterResume = 20;
constexpr uint32_t kTickMs = 50;

// Aborts so that the fuzzer records the input as a crash; unlike assert, it is not compiled out
// under NDEBUG.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Creates the clip's parent folders first, because the path SoundFilePath gives may lie in a
// subfolder of the game folder. The sample buffer is all zero bytes.
void WriteSilentClip(GameContext& ctx, std::string_view name) {
  const platform::WaveFormat format{1, 1, 22050, 44100, 2, 16};
  const std::vector<uint8_t> samples(2205 * 2, 0);
  const std::filesystem::path path = SoundFilePath(ctx, name);
  std::filesystem::create_directories(path.parent_path());
  const std::vector<uint8_t> file = clip::BuildClipFile(format, samples);
  fuzz_support::WriteFile(path.string(), file.data(), file.size());
}

// Members are built in declaration order, so clock exists before audio's initializer passes it in.
struct Game {
  platform::SimClock clock;
  platform::SimAudioDevice audio{clock};
  std::unique_ptr<GameContext> ctx = std::make_unique<GameContext>();
  std::string savePath;

  // Writes every match clip and points the registry at the simulated audio and clock before
  // CreateSoundDevice runs. The C random generator is seeded here once for the process, not once
  // per input.
  Game() {
    ctx->BasePath = fuzz_support::ScratchFolder();
    savePath = ctx->BasePath + "game.dat";
    for (size_t i = 0; i < kMatchClipCount; ++i) WriteSilentClip(*ctx, MatchClipName(i));
    platform::Registry().audio = &audio;
    platform::Registry().clock = &clock;
    Require(CreateSoundDevice(*ctx));
    std::srand(1);
  }
};

// A function-local static: it is built on the first input and shared by every later one.
Game& TheGame() {
  static Game game;
  return game;
}

// Leaves early if a tick ends the match. LeaveComputerMatch runs only if the match is still on,
// and the clips are released in either case.
void PlayOnAndLeave(Game& game) {
  GameContext& ctx = *game.ctx;
  for (int i = 0; i < kTicksAfterResume && ctx.GameState == StateMatchComputer; ++i) {
    game.clock.Advance(kTickMs);
    ComputerMatchTick(ctx);
  }
  if (ctx.GameState == StateMatchComputer) LeaveComputerMatch(ctx);
  ReleaseMatchClips(ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& game = TheGame();
  GameContext& ctx = *game.ctx;
  // Each input replaces the whole save file, because the write truncates it.
  fuzz_support::WriteFile(game.savePath, data, size);
  SavedMatchReadable(ctx);

  // Whatever the file holds, what is accepted writes back to the same match.
  if (size >= kSavedMatchSize) {
    const auto fields = CheckSavedFields(ParseSavedFields(std::span<const char, kSavedMatchSize>(
        reinterpret_cast<const char*>(data), kSavedMatchSize)));
    if (fields) Require(CheckSavedFields(ParseSavedFields(FormatSavedFields(*fields))) == fields);
  }

  // The resume is always tried from the main menu, whatever state the last input left behind.
  ctx.GameState = StateMainMenu;
  if (ResumeSavedMatch(ctx)) {
    // A successful resume uses up the save file.
    Require(!std::filesystem::exists(game.savePath));
    PlayOnAndLeave(game);
  }
  // Keeps the device's call log from growing across millions of inputs.
  game.audio.ClearCalls();
  return 0;
}
