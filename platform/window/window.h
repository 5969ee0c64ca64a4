#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/window/window_scale.h"

// The game's one window and the source of everything that happens to it: key
// presses, typed text, requests to repaint or to close. The game's loop waits
// here while it is idle.

namespace platform {

// A key as a PC keyboard reports it: the Windows virtual-key code, the set-1
// scan code and extended flag of the key's position, whether Alt was down
// (also for the Alt key itself), and whether the press is an automatic
// repetition of a held key.
struct KeyStroke {
  uint32_t virtualKey = 0;
  uint8_t scanCode = 0;
  bool extended = false;
  bool altDown = false;
  bool autoRepeat = false;
};

struct WindowEvent {
  // FocusLost and FocusGained: the window lost or regained the keyboard
  // focus (another window came in front, or this one came back).
  enum class Kind { KeyDown, KeyUp, Text, Paint, Close, Readable, FocusLost, FocusGained };
  Kind kind = Kind::Paint;
  KeyStroke key;     // KeyDown, KeyUp
  std::string text;  // Text: what the player typed, UTF-8
  // Readable: a watched descriptor with something to read (data, a waiting
  // connection, or the peer's close).
  int descriptor = -1;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

using ControlId = uint32_t;

// A child control: a caption (static text) or a multi-line text box.
struct ControlSpec {
  ControlId id = 0;
  Rect rect;
  bool textBox = false;   // false: a static caption
  bool readOnly = false;  // text boxes only: the player cannot type into it
  std::string text;
};

struct WindowSpec {
  std::string caption;
  int width = 0;  // client area, pixels
  int height = 0;
  // BMP images; a picture that does not load leaves the client area blank.
  std::span<const uint8_t> picture;  // stretched over the client area
  std::span<const uint8_t> icon;
};

constexpr uint32_t kWaitForever = UINT32_MAX;

class Window {
 public:
  virtual ~Window() = default;

  // Creates the window hidden; false when there is no display to put it on.
  virtual bool Open(const WindowSpec& spec) = 0;
  // The whole factor the window is shown at, larger than its own size
  // (kAutomaticScale: as large as suits the display, which is how it opens);
  // a factor the display cannot hold is lowered to one it can. Everything the
  // game sees stays in the window's own pixels. Called before Show.
  virtual void SetScale(int requested) = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;

  // Blocks until the next event or until timeoutMs has passed (false).
  virtual bool WaitEvent(WindowEvent& event, uint32_t timeoutMs) = 0;

  // The partner link's and the speech link's sockets are watched here, so
  // that their notifications arrive as Readable events on the game's one
  // thread, between keys and ticks. Readiness is level-triggered: a
  // descriptor is reported again by every WaitEvent until what it holds has
  // been read. Unwatch before closing the descriptor.
  virtual void WatchDescriptor(int descriptor) = 0;
  virtual void UnwatchDescriptor(int descriptor) = 0;

  // Draws the picture stretched over the client area and the visible controls.
  virtual void Paint() = 0;
  // A modal box with one OK button; returns when the player closes it.
  virtual void ShowAbout(std::string_view title, std::string_view text) = 0;
  // What the window does with input the game leaves alone: typing and editing
  // keys go to the focused text box.
  virtual void DefaultHandling(const WindowEvent& event) = 0;

  virtual Rect ClientRect() = 0;
  virtual void CreateControl(const ControlSpec& spec) = 0;
  virtual void ShowControl(ControlId id, bool visible) = 0;
  // A text box whose text has more lines than fit shows its last lines (the
  // typing, the message that just arrived)...
  virtual void SetControlText(ControlId id, std::string_view text) = 0;
  // ...or, set this way, its first ones: a text read aloud is seen from where
  // the voice begins. The next SetControlText shows the last lines again.
  virtual void SetControlTextFromStart(ControlId id, std::string_view text) = 0;
  virtual std::string ControlText(ControlId id) = 0;
  virtual void FocusControl(ControlId id) = 0;
};

}  // namespace platform
