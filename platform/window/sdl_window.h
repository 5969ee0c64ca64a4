#pragma once

#include <memory>

#include "platform/window/window.h"

namespace platform {

// The game's window on SDL2. Idle waits block in SDL until an event comes,
// a watched socket becomes readable (a watcher thread wakes SDL) or the
// time-out ends. The window is shown larger than its own size by the whole
// factor that suits the display, picture, controls and text alike; the game
// still sees the window's own size. The chat controls' text is drawn with
// SDL2_ttf in DejaVu Sans at the scaled size, loaded the first time a control
// is shown.
class SdlWindow final : public Window {
 public:
  SdlWindow();
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open(const WindowSpec& spec) override;
  void SetScale(int requested) override;
  void Show() override;
  void Close() override;
  bool WaitEvent(WindowEvent& event, uint32_t timeoutMs) override;
  void Paint() override;
  void ShowAbout(std::string_view title, std::string_view text) override;
  void DefaultHandling(const WindowEvent& event) override;
  Rect ClientRect() override;
  void CreateControl(const ControlSpec& spec) override;
  void ShowControl(ControlId id, bool visible) override;
  void SetControlText(ControlId id, std::string_view text) override;
  void SetControlTextFromStart(ControlId id, std::string_view text) override;
  std::string ControlText(ControlId id) override;
  void FocusControl(ControlId id) override;
  void WatchDescriptor(int descriptor) override;
  void UnwatchDescriptor(int descriptor) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
