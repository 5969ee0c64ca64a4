#include "platform/window/window_scale.h"

#include <algorithm>

namespace platform {

namespace {

// The share of the display the window may take, as a fraction.
constexpr int kRoomNumerator = 3;
constexpr int kRoomDenominator = 4;

int FactorWithin(int size, int usable) {
  if (size <= 0) return 1;
  const long long room = static_cast<long long>(usable) * kRoomNumerator / kRoomDenominator;
  return static_cast<int>(room / size);
}

}  // namespace

int WindowScaleFor(int windowWidth, int windowHeight, int usableWidth, int usableHeight) {
  const int factor =
      std::min(FactorWithin(windowWidth, usableWidth), FactorWithin(windowHeight, usableHeight));
  return std::max(factor, 1);
}

}  // namespace platform
