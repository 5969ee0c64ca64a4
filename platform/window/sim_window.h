#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/window/descriptor_watcher.h"
#include "platform/window/window.h"

namespace platform {

// The window of the tests: no display. The test queues the events; with
// nothing queued, a watched descriptor that can be read now (looked at
// without waiting, so real sockets work in virtual time) is the next event,
// and otherwise waiting lets the virtual clock run for the whole time-out.
// Everything the game does to the window is kept for the test to look at.
class SimWindow final : public Window {
 public:
  struct Control {
    ControlSpec spec;
    bool visible = false;
    bool fromStart = false;  // the text was set to be shown from its first line
  };

  explicit SimWindow(SimClock& clock) : clock_(clock) {}

  bool Open(const WindowSpec& spec) override;
  // Like a real window, it is painted once it shows.
  void SetScale(int requested) override { requestedScale_ = requested; }
  void Show() override;
  void Close() override;
  bool WaitEvent(WindowEvent& event, uint32_t timeoutMs) override;
  void Paint() override { ++paints_; }
  void ShowAbout(std::string_view title, std::string_view text) override;
  void DefaultHandling(const WindowEvent& event) override;
  Rect ClientRect() override { return Rect{0, 0, spec_.width, spec_.height}; }
  void CreateControl(const ControlSpec& spec) override;
  void ShowControl(ControlId id, bool visible) override;
  void SetControlText(ControlId id, std::string_view text) override;
  void SetControlTextFromStart(ControlId id, std::string_view text) override;
  std::string ControlText(ControlId id) override;
  void FocusControl(ControlId id) override { focus_ = id; }
  void WatchDescriptor(int descriptor) override { watcher_.Watch(descriptor); }
  void UnwatchDescriptor(int descriptor) override { watcher_.Unwatch(descriptor); }

  // Feeding events.
  void Queue(WindowEvent event) { events_.push_back(std::move(event)); }
  // Another window comes in front (false), or this one comes back (true).
  void QueueFocus(bool inFront) {
    WindowEvent event;
    event.kind = inFront ? WindowEvent::Kind::FocusGained : WindowEvent::Kind::FocusLost;
    Queue(event);
  }
  bool HasQueuedEvents() const { return !events_.empty(); }

  // Failure injection.
  bool failOpen = false;

  // What happened.
  bool IsOpen() const { return open_; }
  bool IsShown() const { return shown_; }
  const WindowSpec& Spec() const { return spec_; }
  int Paints() const { return paints_; }
  struct About {
    std::string title;
    std::string text;
  };
  const std::vector<About>& AboutBoxes() const { return about_; }
  const std::map<ControlId, Control>& Controls() const { return controls_; }
  ControlId Focus() const { return focus_; }
  // The factor the game asked the window to be shown at.
  int RequestedScale() const { return requestedScale_; }

 private:
  SimClock& clock_;
  WindowSpec spec_;
  bool open_ = false;
  bool shown_ = false;
  int paints_ = 0;
  std::deque<WindowEvent> events_;
  std::vector<About> about_;
  std::map<ControlId, Control> controls_;
  ControlId focus_ = 0;
  int requestedScale_ = kAutomaticScale;
  DescriptorWatcher watcher_;
};

}  // namespace platform
