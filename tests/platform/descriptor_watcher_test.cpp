/*
 * Tests DescriptorWatcher, which reports readable watched descriptors either on demand or by
 * waking a callback from its own thread once armed, and SimWindow, which turns a readable watched
 * descriptor into a window event. A SocketPair gives each test a connected local stream pair in
 * which a byte written to one end keeps the other readable until drained. ReadyNow returns -1 when
 * no watched descriptor is readable and otherwise takes the readable ones in turn.
 */
#include "platform/window/descriptor_watcher.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/window/sim_window.h"

namespace {

// The destructor closes both ends; a test that closes one itself sets it to -1 first.
struct SocketPair {
  int ends[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
  ~SocketPair() {
    for (int end : ends) close(end);
  }
  void Send(char byte) { ASSERT_EQ(write(ends[1], &byte, 1), 1); }
  void Drain() {
    char byte;
    ASSERT_EQ(read(ends[0], &byte, 1), 1);
  }
};

TEST(DescriptorWatcher, ReportsOnlyReadableWatchedDescriptorsInTurn) {
  platform::DescriptorWatcher watcher;
  SocketPair a, b;
  EXPECT_EQ(watcher.ReadyNow(), -1);
  watcher.Watch(a.ends[0]);
  watcher.Watch(b.ends[0]);
  EXPECT_EQ(watcher.ReadyNow(), -1);
  a.Send('x');
  b.Send('y');
  // Both stay readable until read; neither is reported twice in a row.
  const int first = watcher.ReadyNow();
  const int second = watcher.ReadyNow();
  // With both readable, two calls in a row must name the two different descriptors.
  EXPECT_NE(first, second);
  EXPECT_TRUE((first == a.ends[0] && second == b.ends[0]) ||
              (first == b.ends[0] && second == a.ends[0]));
  a.Drain();
  // Once a is drained, b is the only readable descriptor and is reported on each call.
  EXPECT_EQ(watcher.ReadyNow(), b.ends[0]);
  EXPECT_EQ(watcher.ReadyNow(), b.ends[0]);
  watcher.Unwatch(b.ends[0]);
  EXPECT_EQ(watcher.ReadyNow(), -1);
}

TEST(DescriptorWatcher, ReportsThePeersClose) {
  platform::DescriptorWatcher watcher;
  SocketPair pair;
  watcher.Watch(pair.ends[0]);
  // Closing the peer end leaves the watched end readable at end of stream, so it is reported with
  // no data sent.
  close(pair.ends[1]);
  pair.ends[1] = -1;
  EXPECT_EQ(watcher.ReadyNow(), pair.ends[0]);
}

TEST(DescriptorWatcher, ArmedWatcherWakesOnceWhenDataArrives) {
  std::atomic<int> wakes{0};
  platform::DescriptorWatcher watcher([&] { ++wakes; });
  SocketPair pair;
  watcher.Arm();  // nothing watched: no thread, no wake
  watcher.Watch(pair.ends[0]);
  watcher.Arm();
  // No wake may come in 50 ms without data; then up to 1 s (200 × 5 ms) is allowed for the wake,
  // and 50 ms more must bring no second one while the byte stays unread.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(wakes, 0);
  pair.Send('x');
  for (int i = 0; i < 200 && wakes == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(wakes, 1) << "one wake per arming, however long the data waits";
  // Rearming with the byte still unread wakes again, since the descriptor is still readable.
  watcher.Arm();
  for (int i = 0; i < 200 && wakes == 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(wakes, 2);
}

TEST(SimWindow, ReadableSocketIsAnEventBeforeTimeRuns) {
  platform::SimClock clock;
  platform::SimWindow window(clock);
  SocketPair pair;
  window.WatchDescriptor(pair.ends[0]);
  platform::WindowEvent event;
  // The simulated clock advances by the whole 50 ms when nothing is readable, but not at all when
  // a readable descriptor ends the wait.
  const uint64_t start = clock.NowMs();
  EXPECT_FALSE(window.WaitEvent(event, 50));
  EXPECT_EQ(clock.NowMs(), start + 50);
  pair.Send('x');
  ASSERT_TRUE(window.WaitEvent(event, 50));
  EXPECT_EQ(event.kind, platform::WindowEvent::Kind::Readable);
  EXPECT_EQ(event.descriptor, pair.ends[0]);
  EXPECT_EQ(clock.NowMs(), start + 50);
  window.UnwatchDescriptor(pair.ends[0]);
  EXPECT_FALSE(window.WaitEvent(event, 50));
}

}  // namespace
