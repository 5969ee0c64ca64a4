/*
 * Stands in for a window in tests. It records what the game does, replays queued events, and keeps
 * controls in a map without drawing them. WaitEvent gives queued events first, then a descriptor
 * the watcher finds readable right now. Otherwise it advances the shared SimClock by the whole
 * time-out and reports no event.
 */
#include "platform/window/sim_window.h"

#include "platform/keyboard/virtual_keys.h"

namespace platform {

bool SimWindow::Open(const WindowSpec& spec) {
  if (failOpen) return false;
  spec_ = spec;
  open_ = true;
  return true;
}

void SimWindow::Show() {
  shown_ = true;
  // This Paint comes out of the next WaitEvent ahead of any event queued later.
  Queue(WindowEvent{WindowEvent::Kind::Paint, {}, {}});
}

void SimWindow::Close() {
  open_ = false;
  shown_ = false;
}

bool SimWindow::WaitEvent(WindowEvent& event, uint32_t timeoutMs) {
  if (!events_.empty()) {
    event = std::move(events_.front());
    events_.pop_front();
    return true;
  }
  if (const int ready = watcher_.ReadyNow(); ready >= 0) {
    event = WindowEvent{};
    event.kind = WindowEvent::Kind::Readable;
    event.descriptor = ready;
    return true;
  }
  // Waiting forever with nothing to deliver returns at once and leaves the clock where it is.
  if (timeoutMs != kWaitForever) clock_.Advance(timeoutMs);
  return false;
}

void SimWindow::ShowAbout(std::string_view title, std::string_view text) {
  about_.push_back(About{std::string(title), std::string(text)});
}

// Like an edit control: typed text and Backspace change the focused text box
// unless it is read-only.
void SimWindow::DefaultHandling(const WindowEvent& event) {
  const auto focused = controls_.find(focus_);
  if (focused == controls_.end() || !focused->second.spec.textBox || focused->second.spec.readOnly)
    return;
  std::string& text = focused->second.spec.text;
  if (event.kind == WindowEvent::Kind::Text) text += event.text;
  if (event.kind != WindowEvent::Kind::KeyDown || event.key.virtualKey != vk::kBackspace) return;
  // Backspace takes a whole UTF-8 character, as the real window's does.
  while (!text.empty()) {
    // Bytes of the form 10xxxxxx continue a character, so they are popped until the lead byte goes
    // too. For a two-byte "é", both bytes are removed.
    const bool continuation = (uint8_t(text.back()) & 0xC0) == 0x80;
    text.pop_back();
    if (!continuation) break;
  }
}

void SimWindow::CreateControl(const ControlSpec& spec) {
  // Creating an existing id again replaces that control and hides it.
  controls_[spec.id] = Control{spec, false};
}

void SimWindow::ShowControl(ControlId id, bool visible) {
  if (auto found = controls_.find(id); found != controls_.end()) found->second.visible = visible;
}

void SimWindow::SetControlText(ControlId id, std::string_view text) {
  if (auto found = controls_.find(id); found != controls_.end()) {
    found->second.spec.text = text;
    found->second.fromStart = false;
  }
}

void SimWindow::SetControlTextFromStart(ControlId id, std::string_view text) {
  if (auto found = controls_.find(id); found != controls_.end()) {
    found->second.spec.text = text;
    found->second.fromStart = true;
  }
}

std::string SimWindow::ControlText(ControlId id) {
  const auto found = controls_.find(id);
  return found == controls_.end() ? std::string() : found->second.spec.text;
}

}  // namespace platform
