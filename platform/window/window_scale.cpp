/*
 * Picks the window's magnification as the smaller of the whole factors that fit its width and its
 * height in the display's usable area.
 */
#include "platform/window/window_scale.h"

#include <algorithm>

namespace platform {

namespace {

// The largest factor at which size fits numerator/denominator of usable.
int FactorWithin(int size, int usable, int numerator, int denominator) {
  if (size <= 0) return 1;
  // long long keeps usable times numerator from overflowing int. At 3/4 of 1920 usable pixels,
  // room is 1440; for a 215-pixel width that gives 6.
  const long long room = static_cast<long long>(usable) * numerator / denominator;
  return static_cast<int>(room / size);
}

int FactorFitting(int width, int height, int usableWidth, int usableHeight, int numerator,
                  int denominator) {
  return std::min(FactorWithin(width, usableWidth, numerator, denominator),
                  FactorWithin(height, usableHeight, numerator, denominator));
}

}  // namespace

int WindowScaleFor(int windowWidth, int windowHeight, int usableWidth, int usableHeight,
                   int requested) {
  const int factor =
      requested > 0 ? std::min(requested, FactorFitting(windowWidth, windowHeight, usableWidth,
                                                        usableHeight, 1, 1))
                    : FactorFitting(windowWidth, windowHeight, usableWidth, usableHeight, 3, 4);
  // A usable area of zero or less gives a factor of 0 or below, which is raised here to 1.
  return std::max(factor, 1);
}

}  // namespace platform
