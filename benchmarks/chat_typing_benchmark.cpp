// A key typed into the chat's input box, on the real window: the whole window
// is drawn again (picture, the four controls, the caret) and presented. The
// window sits on a private Xvfb whose screen decides its scale, so the cost of
// the legible, scaled-up window is seen beside the window at its own size;
// the message list holds a full history of 1,000 messages.
//
//   chat_typing_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/keyboard/virtual_keys.h"
#include "platform/window/sdl_window.h"
#include "resources/resources.h"
#include "tests/shell/virtual_display.h"

namespace {

constexpr platform::ControlId kListCaption = 10000;
constexpr platform::ControlId kList = 10001;
constexpr platform::ControlId kInputCaption = 10002;
constexpr platform::ControlId kInput = 10003;

std::string FullHistory() {
  std::string history;
  for (int i = 0; i < 1000; ++i) {
    if (!history.empty()) history += '\n';
    history += "from partner: message " + std::to_string(i) +
               ", long enough to be wrapped over a few lines of the list";
  }
  return history;
}

// Screen height as the argument: 480 gives scale 1, 1080 scale 3.
void BM_KeyTypedIntoTheChat(benchmark::State& state) {
  const int height = int(state.range(0));
  testing_support::VirtualDisplay display(height * 16 / 9, height);
  if (display.Name().empty()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", display.Name().c_str(), 1);
  platform::SdlWindow window;
  if (!window.Open({"Courtwise", 215, 228, resources::CourtPicture(), resources::WindowIcon()})) {
    state.SkipWithError("the window did not open");
    return;
  }
  window.CreateControl({kListCaption, {5, 5, 150, 25}, false, false, "List of messages:"});
  window.CreateControl({kList, {5, 30, 210, 100}, true, true, FullHistory()});
  window.CreateControl({kInputCaption, {5, 105, 150, 125}, false, false, "Send message:"});
  window.CreateControl({kInput, {5, 130, 210, 200}, true, false, ""});
  window.Show();
  for (const platform::ControlId id : {kListCaption, kList, kInputCaption, kInput})
    window.ShowControl(id, true);
  window.FocusControl(kInput);

  platform::WindowEvent key;
  key.kind = platform::WindowEvent::Kind::Text;
  key.text = "a";
  platform::WindowEvent backspace;
  backspace.kind = platform::WindowEvent::Kind::KeyDown;
  backspace.key.virtualKey = platform::vk::kBackspace;
  int typed = 0;
  for (auto _ : state) {
    // Up to a few lines of typing, then taken back, so the box stays busy.
    window.DefaultHandling(typed < 300 ? key : backspace);
    typed = (typed + 1) % 600;
  }
  const auto shown = testing_support::SnapshotOfWindow(display.Name(), "Courtwise");
  state.counters["shown_width"] = shown ? shown->width : 0;
  window.Close();
}
BENCHMARK(BM_KeyTypedIntoTheChat)->Arg(480)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
