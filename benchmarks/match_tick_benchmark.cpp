// The match's 50 ms tick with five balls in flight and the player running:
// time per tick, and how many heap allocations play makes (there should be
// none). Run: build/benchmarks/match_tick_benchmark

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/allocation_counter.h"
#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file.h"
#include "platform/audio/audio_device.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"

namespace {

using platform::BufferId;
using platform::BufferKind;

// A sound device that keeps its state in a table sized up front, so that
// whatever allocates during play is the game and not the device. Clips play
// for their length in the clock's time, as on the real device.
class QuietAudioDevice final : public platform::AudioDevice {
 public:
  // The table is sized up front so that no allocation happens during play. Slot 0 is never handed
  // out because next_ starts at 1, so after 255 buffers CreateBuffer returns kNoBuffer.
  explicit QuietAudioDevice(platform::Clock& clock) : clock_(clock) { buffers_.resize(256); }

  bool Open() override { return open_ = true; }
  void Close() override { open_ = false; }
  BufferId CreateBuffer(BufferKind kind, const platform::WaveFormat& format,
                        std::span<const uint8_t> samples, std::string_view) override {
    // A zero blockAlign would divide by zero below. A 200 ms clip from WriteClipFile has 8820
    // bytes and a blockAlign of 2, giving 4410 frames at 22050 per second.
    if (!open_ || next_ >= buffers_.size() || format.blockAlign == 0) return platform::kNoBuffer;
    buffers_[next_] = Buffer{true, kind, samples.size() / format.blockAlign, format.samplesPerSec};
    return BufferId(next_++);
  }
  void Release(BufferId id) override { At(id).live = false; }
  void Stop(BufferId id) override {
    Settle(At(id));
    At(id).playing = false;
  }
  // Restarts the clip's timing from now without changing whether it plays.
  void Rewind(BufferId id) override { At(id).startMs = clock_.NowMs(); }
  bool SetRate(BufferId id, uint32_t rate) override {
    if (At(id).kind != BufferKind::VariableRate) return false;
    At(id).rate = rate;
    return true;
  }
  bool SetPan(BufferId, int32_t) override { return true; }
  bool SetVolume(BufferId, int32_t) override { return true; }
  // Settling first means a clip that has already ended is started again from now, while one still
  // playing keeps its start time.
  void Play(BufferId id, bool looping) override {
    Buffer& b = At(id);
    Settle(b);
    if (!b.playing) b.startMs = clock_.NowMs();
    b.playing = true;
    b.looping = looping;
  }
  uint32_t Status(BufferId id) override {
    Buffer& b = At(id);
    Settle(b);
    if (!b.playing) return 0;
    return b.looping ? platform::kStatusPlaying | platform::kStatusLooping
                     : platform::kStatusPlaying;
  }
  bool IsSpatial(BufferId id) override { return At(id).kind == BufferKind::Spatial; }
  bool SetPosition3D(BufferId, float, float, float) override { return true; }
  bool SetMinDistance3D(BufferId, float) override { return true; }
  bool CreateListener() override { return open_; }
  void ReleaseListener() override {}
  bool PlayWaveFile(const std::string&, bool) override { return false; }
  void SetMuted(bool) override {}

 private:
  struct Buffer {
    bool live = false;
    BufferKind kind = BufferKind::Plain;
    uint64_t frames = 0;
    uint32_t rate = 0;
    bool playing = false;
    bool looping = false;
    uint64_t startMs = 0;
  };

  // Out-of-range ids fall back to slot 0, which no caller of CreateBuffer ever receives.
  Buffer& At(BufferId id) { return buffers_[id < buffers_.size() ? id : 0]; }
  // Looping or zero-rate buffers never end by themselves. Otherwise elapsed ms × rate / 1000 is
  // compared with frames; with 4410 frames at 22050, play ends once 200 ms have passed.
  void Settle(Buffer& b) {
    if (!b.playing || b.looping || b.rate == 0) return;
    if ((clock_.NowMs() - b.startMs) * b.rate / 1000 >= b.frames) b.playing = false;
  }

  platform::Clock& clock_;
  bool open_ = false;
  size_t next_ = 1;
  std::vector<Buffer> buffers_;
};

// Writes a silent clip of the given length where SoundFilePath puts it. The sample count is kRate
// × ms / 1000 × 2 bytes, so 200 ms gives 8820 zero bytes.
void WriteClipFile(const GameContext& ctx, std::string_view name, uint32_t milliseconds) {
  constexpr uint32_t kRate = 22050;
  const platform::WaveFormat format{1, 1, kRate, kRate * 2, 2, 16};
  const std::vector<uint8_t> samples(size_t(kRate) * milliseconds / 1000 * 2, 0);
  const std::vector<uint8_t> file = clip::BuildClipFile(format, samples);
  const std::filesystem::path path = SoundFilePath(ctx, name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// Five balls spread over the court, far enough that none arrives for a while.
void PutFiveBalls(GameContext& ctx) {
  // Activates only the even slots below ten (0, 2, 4, 6, 8) and clears the rest. Pans run j × 1000
  // − 5500, so slot 0 gets −5500 and slot 8 gets 2500.
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    BallSlot& slot = ctx.BallSlots[j];
    slot.active = j % 2 == 0 && j < 10;
    slot.pan = int32_t(j) * 1000 - 5500;
    slot.volume = -2000;
  }
}

void BM_MatchTickFiveBalls(benchmark::State& state) {
  platform::SimClock clock;
  QuietAudioDevice audio(clock);
  platform::Registry() = platform::Services{};
  platform::Registry().audio = &audio;
  platform::Registry().clock = &clock;
  auto ctx = std::make_unique<GameContext>();
  // The process id keeps concurrent runs apart; the folder is removed at the end.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("courtwise-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ctx->BasePath = dir.string() + "/";
  // Every match clip must exist as a file before StartComputerMatch loads them.
  for (size_t i = 0; i < kMatchClipCount; ++i) WriteClipFile(*ctx, MatchClipName(i), 200);
  if (!CreateSoundDevice(*ctx)) {
    state.SkipWithError("no sound device");
    return;
  }
  ctx->Difficulty = 5;
  ctx->GameState = StateMatchComputer;
  if (!StartComputerMatch(*ctx)) {
    state.SkipWithError("match clips did not load");
    return;
  }
  while (AdvanceAnnouncements(*ctx)) clock.Advance(50);
  clock.Advance(1000);  // the serve announcement is over
  ctx->ballLimit = 4;   // five in flight: the opponent waits
  ctx->opponentStamina = 1000;
  ctx->fatigueLimit = 1 << 30;
  ctx->runDirection = 2;
  PutFiveBalls(*ctx);

  uint64_t ticks = 0;
  // Taken after all setup, so only allocations made by the ticks themselves fall into the
  // difference.
  const uint64_t before = AllocationCount();
  for (auto _ : state) {
    clock.Advance(50);
    ComputerMatchTick(*ctx);
    // Before the nearest ball arrives, the rally starts over; at a side line
    // the player turns round.
    if (++ticks % 300 == 0) PutFiveBalls(*ctx);
    // A zero direction is replaced by 1 when playerX is positive, otherwise 2.
    if (ctx->runDirection == 0) ctx->runDirection = ctx->playerX > 0 ? 1 : 2;
  }
  const uint64_t during = AllocationCount() - before;
  state.counters["allocations_before_play"] = double(before);  // shows the counter counts
  state.counters["allocations"] = double(during);
  state.counters["allocations_per_tick"] = benchmark::Counter(double(during) / double(ticks));
  state.counters["balls_in_flight"] = BallsInFlight(*ctx);

  // Clips are released before the device they were created on, then the Registry is cleared.
  ReleaseMatchClips(*ctx);
  ReleaseSoundDevice(*ctx);
  platform::Registry() = platform::Services{};
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MatchTickFiveBalls);

}  // namespace

BENCHMARK_MAIN();
