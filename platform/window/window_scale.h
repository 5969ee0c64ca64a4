#pragma once

// The whole factor by which the window, its picture and its text are drawn
// larger than the window's own size, so that the chat can be read by a player
// with some sight: the largest that leaves room on the display's usable area
// (at most three quarters of its width and of its height), never below 1.
// Sizes are in pixels; an unknown display (zero or negative) gives 1.

namespace platform {

int WindowScaleFor(int windowWidth, int windowHeight, int usableWidth, int usableHeight);

}  // namespace platform
