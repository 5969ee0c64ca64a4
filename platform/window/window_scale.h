#pragma once

// The whole factor by which the window, its picture and its text are drawn
// larger than the window's own size, so that the chat can be read by a player
// with some sight. Sizes are in pixels.

namespace platform {

// The factor a player asks for: 0 for the automatic choice.
inline constexpr int kAutomaticScale = 0;

// Automatic: the largest factor that leaves room on the display's usable area
// (the window takes at most three quarters of its width and of its height).
// Asked for: that factor, lowered to the largest whose window fits the usable
// area at all. Never below 1; an unknown display (zero or negative) gives 1.
int WindowScaleFor(int windowWidth, int windowHeight, int usableWidth, int usableHeight,
                   int requested = kAutomaticScale);

}  // namespace platform
