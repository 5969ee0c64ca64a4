#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A virtual X display for tests of the real window, and what the X server
// shows of a window on it, so that a test sees what a player would see.
// Nothing of Xlib leaks into the tests that use it.

namespace testing_support {

// An Xvfb of its own with one screen of the given size, on a display number
// it picks itself, so that tests running side by side never share one. It is
// stopped when this goes.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N" once the server is ready, empty when it did not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

// The pixels of a top-level window as the X server shows them.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row

  uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
  // Ink rather than paper: darker than mid grey.
  bool Dark(int x, int y) const {
    const uint32_t p = At(x, y);
    return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 110;
  }
};

// The window captioned title on the display; nothing when there is none.
std::optional<Snapshot> SnapshotOfWindow(const std::string& display, const std::string& title);

}  // namespace testing_support
