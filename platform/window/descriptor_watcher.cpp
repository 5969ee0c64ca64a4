/*
 * Watches descriptors for readability in two ways. ReadyNow polls them without waiting. Arm hands
 * them to a background thread, started on first use, that blocks in poll and calls wake once one
 * becomes readable. The mutex guards the set and flags, and a nonblocking self-pipe lets Arm,
 * Unwatch and the destructor break the thread out of poll. Each Arm gives at most one wake, since
 * the thread clears armed before calling it.
 */
#include "platform/window/descriptor_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

namespace platform {

DescriptorWatcher::DescriptorWatcher(std::function<void()> wake) : wake_(std::move(wake)) {}

DescriptorWatcher::~DescriptorWatcher() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  // Both steps are needed: the notify frees a thread waiting to be armed, and the pipe byte frees
  // one blocked in poll.
  armedChanged_.notify_all();
  Interrupt();
  if (thread_.joinable()) thread_.join();
  for (int end : interruptPipe_)
    if (end >= 0) close(end);
}

void DescriptorWatcher::Watch(int descriptor) {
  std::lock_guard lock(mutex_);
  watched_.insert(descriptor);
}

void DescriptorWatcher::Unwatch(int descriptor) {
  {
    std::lock_guard lock(mutex_);
    watched_.erase(descriptor);
  }
  // The thread may be polling the descriptor that is about to be closed.
  Interrupt();
}

int DescriptorWatcher::ReadyNow() {
  std::vector<pollfd> fds;
  {
    std::lock_guard lock(mutex_);
    // Rotates the order so the search starts after the last descriptor reported. With 3, 5 and 7
    // watched and 5 last, the order is 7, 3, 5.
    auto after = watched_.upper_bound(lastReady_);
    for (auto it = after; it != watched_.end(); ++it) fds.push_back(pollfd{*it, POLLIN, 0});
    for (auto it = watched_.begin(); it != after; ++it) fds.push_back(pollfd{*it, POLLIN, 0});
  }
  if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0) return -1;
  for (const pollfd& fd : fds) {
    if (fd.revents == 0) continue;
    lastReady_ = fd.fd;
    return fd.fd;
  }
  return -1;
}

void DescriptorWatcher::Arm() {
  {
    std::lock_guard lock(mutex_);
    if (watched_.empty() || !wake_) return;
    armed_ = true;
    if (!thread_.joinable()) {
      if (pipe2(interruptPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
      thread_ = std::thread([this] { Run(); });
    }
  }
  armedChanged_.notify_all();
  Interrupt();
}

void DescriptorWatcher::Interrupt() {
  if (interruptPipe_[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(interruptPipe_[1], &byte, 1);
}

void DescriptorWatcher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    armedChanged_.wait(lock, [this] { return armed_ || quitting_; });
    if (quitting_) return;
    std::vector<pollfd> fds{pollfd{interruptPipe_[0], POLLIN, 0}};
    for (int descriptor : watched_) fds.push_back(pollfd{descriptor, POLLIN, 0});
    lock.unlock();
    // The lock is released here, so Watch, Arm and ReadyNow are not held up while the thread
    // blocks.
    poll(fds.data(), fds.size(), -1);
    char drained[64];
    // Drains the pipe so a leftover byte does not end the next poll at once; the nonblocking read
    // stops when the pipe is empty.
    while (read(interruptPipe_[0], drained, sizeof drained) > 0) {
    }
    bool ready = false;
    for (size_t i = 1; i < fds.size(); ++i) ready = ready || fds[i].revents != 0;
    lock.lock();
    // A wake by the pipe alone, or one after disarming or quitting, only loops back to wait and
    // rebuild the list.
    if (ready && armed_ && !quitting_) {
      armed_ = false;
      wake_();
    }
  }
}

}  // namespace platform
