/*
 * Milliseconds from steady_clock, which never steps back when the system time is changed, and a
 * sleep that really blocks the thread.
 */
#include <chrono>
#include <thread>

#include "platform/clock/clock.h"

namespace platform {

uint64_t RealClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
