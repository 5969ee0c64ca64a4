// How much the calls the game makes many times a second cost on the real
// device: time per call, and heap allocations per call (should be none; the
// clips are loaded whole beforehand). Rendered through the loopback device so
// that no sound card is needed.
#include <benchmark/benchmark.h>


#include "benchmarks/allocation_counter.h"
#include "game/sound/sound.h"
#include "platform/audio/openal_audio_device.h"
#include "tests/support/sim_platform.h"

namespace {

using testing_support::PcmFormat;
using testing_support::ToneSamples;

struct LoadedClip {
  explicit LoadedClip(platform::BufferKind kind) {
    device.Open();
    sound = Sound{&device, device.CreateBuffer(kind, PcmFormat(22050, 1),
                                               ToneSamples(22050, 1, 1000), "bench")};
  }
  platform::OpenAlAudioDevice device{{.loopback = true}};
  Sound sound;
};

// Runs `call` once per iteration, rendering a tick's worth of sound every 64
// calls as the game would between them, and reports allocations per call.
template <typename Call>
void Measure(benchmark::State& state, Call call, platform::OpenAlAudioDevice& device) {
  int64_t calls = 0;
  uint64_t callAllocations = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCount();
    call(calls);
    callAllocations += AllocationCount() - before;
    if (++calls % 64 == 0) {
      state.PauseTiming();
      device.Render(2205);
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_call"] = double(callAllocations) / double(calls);
}

void BM_SoundPlay(benchmark::State& state) {
  LoadedClip clip(platform::BufferKind::Plain);
  Measure(
      state, [&](int64_t i) { SoundPlay(clip.sound, int32_t(i % 20001) - 10000, -600); },
      clip.device);
}
BENCHMARK(BM_SoundPlay);

// The match re-pans and re-pitches each ball loop on every tick.
void BM_SoundUpdateLoop(benchmark::State& state) {
  LoadedClip clip(platform::BufferKind::VariableRate);
  SoundLoop(clip.sound, 0, 0);
  Measure(
      state,
      [&](int64_t i) { SoundUpdateLoop(clip.sound, int32_t(i % 20001) - 10000, -600, 30000); },
      clip.device);
}
BENCHMARK(BM_SoundUpdateLoop);

void BM_SoundIsPlaying(benchmark::State& state) {
  LoadedClip clip(platform::BufferKind::Plain);
  SoundLoop(clip.sound, 0, 0);
  Measure(
      state, [&](int64_t) { benchmark::DoNotOptimize(SoundIsPlaying(clip.sound)); }, clip.device);
}
BENCHMARK(BM_SoundIsPlaying);

void BM_SoundSetPosition3D(benchmark::State& state) {
  LoadedClip clip(platform::BufferKind::Spatial);
  const Sound3DControl control = GetSound3DControl(clip.sound);
  SoundLoop(clip.sound, 0, 0);
  Measure(
      state, [&](int64_t i) { SoundSetPosition3D(control, float(i % 20) - 10, 0, 2); },
      clip.device);
}
BENCHMARK(BM_SoundSetPosition3D);

}  // namespace

BENCHMARK_MAIN();
