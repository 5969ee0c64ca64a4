// The speech link between the game and Voxrelay, with the real programs:
// how long a speak request takes from the game until the server has handed
// the text to its voice and said so, and how much CPU the server takes while
// it waits for requests.
//
//   build/benchmarks/voxrelay_benchmark
//
// The round trip includes the acknowledgement's way back, so it bounds the
// one-way time from above. voice:0 is the tests' recording voice; voice:1 and
// voice:2 a speech-dispatcher of the benchmark's own (skipped where it is not
// installed) whose output module writes the text to a file at once: the text
// has reached speech-dispatcher when its client library's say returns.
// voice:1 waits until each text has been said before the next request;
// voice:2 sends the next at once, so the cancel waits for the module to stop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/speech/speech_wire.h"
#include "tests/speech/voxrelay_session.h"

namespace {

namespace fs = std::filesystem;
namespace wire = platform::speech;

constexpr const char* kText = "ann7 Ann Lee";

// The recording voice; speech-dispatcher with nothing left to cancel (each
// text is said to the end before the next request); speech-dispatcher
// cancelling the text before (its output module must stop first).
// voice:3 is speech-dispatcher with its espeak-ng module, each request
// cutting the one before short, as the lobby's cut and announcement do.
enum Back { kRecording, kDispatcher, kDispatcherInterrupting, kEspeak };

// A server on the chosen voice, ready; none (with the reason set) when it
// cannot be had.
struct Server {
  testing_support::VoxrelaySession session;
  testing_support::PrivateSpeechDispatcher dispatcher;

  bool Start(benchmark::State& state, Back back) {
    if (back != kRecording) {
      if (!testing_support::PrivateSpeechDispatcher::Installed()) {
        state.SkipWithError("speech-dispatcher is not installed");
        return false;
      }
      if (back == kEspeak) {
        if (!testing_support::PrivateSpeechDispatcher::HasModule("espeak-ng")) {
          state.SkipWithError("speech-dispatcher's espeak-ng module is not installed");
          return false;
        }
        dispatcher.module = "espeak-ng";
      }
      // A module that finishes at once, as a real one does with a short text.
      if (!dispatcher.Start(session.Root(), "0")) {
        state.SkipWithError("speech-dispatcher did not start");
        return false;
      }
    }
    // The recording voice writes to /dev/null: the file's growth is not measured.
    const bool started =
        session.OpenGame() && (back == kDispatcher ? session.StartServerOnDispatcher()
                                                   : session.StartServer("/dev/null"));
    const auto ready = started ? session.NextMessage() : std::nullopt;
    if (!ready || ready->code != wire::kReady) {
      state.SkipWithError("Voxrelay did not say ready");
      return false;
    }
    return true;
  }
};

// Waits until the output module has written `lines` texts.
bool SpokenLines(const fs::path& spoken, uint32_t lines) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(spoken);
    uint32_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    if (count >= lines) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

void BM_SpeakRequestHandled(benchmark::State& state) {
  const Back back = Back(state.range(0));
  Server server;
  if (!server.Start(state, back)) return;
  uint32_t request = 0;
  for (auto _ : state) {
    if (back == kDispatcher && request > 0) {
      state.PauseTiming();
      const bool said = SpokenLines(server.dispatcher.Spoken(), request);
      state.ResumeTiming();
      if (!said) {
        state.SkipWithError("the text before was never said");
        return;
      }
    }
    ++request;
    if (!server.session.Game().Send({wire::kSpeak, request, kText})) {
      state.SkipWithError("the request did not leave");
      return;
    }
    for (;;) {
      const auto answer = server.session.NextMessage(1000);
      if (!answer) {
        state.SkipWithError("no answer within a second");
        return;
      }
      if (answer->code == wire::kHandled && answer->request == request) break;
    }
  }
}
BENCHMARK(BM_SpeakRequestHandled)
    ->ArgName("voice")
    ->Arg(kRecording)
    ->Arg(kDispatcher)
    ->Arg(kDispatcherInterrupting)
    ->Arg(kEspeak)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Nanoseconds on the CPU of every thread of `process` (the scheduler's
// account, finer than the clock ticks of /proc/PID/stat).
uint64_t CpuNanoseconds(pid_t process) {
  uint64_t total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
    uint64_t onCpu = 0;
    std::ifstream(task.path() / "schedstat") >> onCpu;
    total += onCpu;
  }
  return total;
}

void BM_ServerIdleCpu(benchmark::State& state) {
  Server server;
  if (!server.Start(state, Back(state.range(0)))) return;
  // One request first, so the voice is fully set up before the quiet time.
  server.session.Game().Send({wire::kSpeak, 1, kText});
  server.session.NextMessage(1000);
  constexpr int kQuietSeconds = 12;  // more than one look for the game
  double percent = 0;
  for (auto _ : state) {
    const uint64_t before = CpuNanoseconds(server.session.Server());
    std::this_thread::sleep_for(std::chrono::seconds(kQuietSeconds));
    const uint64_t used = CpuNanoseconds(server.session.Server()) - before;
    percent = 100.0 * double(used) / (kQuietSeconds * 1e9);
  }
  state.counters["cpu_percent_of_a_core"] = percent;
}
BENCHMARK(BM_ServerIdleCpu)
    ->ArgName("voice")
    ->Arg(kRecording)
    ->Arg(kDispatcher)
    ->Arg(kEspeak)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // The Voxrelay of this build, unless the caller names another game folder.
  setenv("COURTWISE_GAME_DIR", COURTWISE_GAME_DIR, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
