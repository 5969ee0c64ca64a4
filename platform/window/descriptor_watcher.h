#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

// The sockets a window watches for its one thread. ReadyNow looks without
// waiting; a window that blocks in a library of its own (SDL) arms the
// watcher before it blocks, and a background thread calls `wake` once a
// watched descriptor becomes readable, so the blocked wait returns. The
// thread only wakes the window: every handler still runs on the window's
// thread.
class DescriptorWatcher {
 public:
  explicit DescriptorWatcher(std::function<void()> wake = {});
  ~DescriptorWatcher();
  DescriptorWatcher(const DescriptorWatcher&) = delete;
  DescriptorWatcher& operator=(const DescriptorWatcher&) = delete;

  void Watch(int descriptor);
  void Unwatch(int descriptor);

  // A watched descriptor that can be read now, or -1. The one after the last
  // reported comes first, so that a busy socket starves no other.
  int ReadyNow();

  // Calls `wake` once, from the background thread, when a watched descriptor
  // becomes readable. Does nothing while nothing is watched.
  void Arm();

 private:
  void Run();
  void Interrupt();

  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable armedChanged_;
  std::set<int> watched_;
  bool armed_ = false;
  bool quitting_ = false;
  int lastReady_ = -1;
  int interruptPipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace platform
