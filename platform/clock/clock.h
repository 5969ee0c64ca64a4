#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, and a wait that blocks the caller.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// Wall time from the monotonic clock; SleepMs really sleeps.
class RealClock final : public Clock {
 public:
  uint64_t NowMs() override;
  void SleepMs(uint32_t ms) override;
};

// Virtual time for tests: time moves only when someone waits or advances it,
// so a three-second wait costs nothing.
class SimClock final : public Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void Advance(uint64_t ms) { now_ += ms; }

 private:
  uint64_t now_ = 0;
};

}  // namespace platform
