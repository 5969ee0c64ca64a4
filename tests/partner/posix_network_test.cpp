// The TCP service under the partner link, on this process's loopback pair.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/network/posix_network.h"
#include "tests/support/loopback.h"

namespace {

// One fixed port for every test; ConnectAndListenFailCleanly relies on a second Listen on it being
// refused while the first listener is still open.
constexpr uint16_t kPort = 2399;

class PosixNetworkTest : public ::testing::Test {
 protected:
  // Closes every descriptor recorded by Keep, so a test that closes one itself must first erase it
  // from `opened`, as the send test does, or it would be closed twice.
  ~PosixNetworkTest() override {
    for (int descriptor : opened) network.Close(descriptor);
  }

  // Only non-negative descriptors are recorded, so a failed call's negative result passes straight
  // through to the caller's ASSERT without being closed later.
  int Keep(int descriptor) {
    if (descriptor >= 0) opened.push_back(descriptor);
    return descriptor;
  }

  // A connection from `first` to a listener on `second`, and its accepted end.
  void Connect() {
    listener = Keep(network.Listen(addresses.second, kPort, 5));
    ASSERT_GE(listener, 0);
    connected = Keep(network.Connect(addresses.second, kPort, addresses.first, 1000));
    ASSERT_GE(connected, 0);
    // Waits up to 1000 ms for the listener to turn readable, so that Accept, which returns at once
    // when nothing waits, finds the connection queued.
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 1000), 1);
    accepted = Keep(network.Accept(listener, peer));
    ASSERT_GE(accepted, 0);
  }

  // True only when getsockopt succeeds and reports TCP_NODELAY set on the socket.
  static bool NoDelay(int descriptor) {
    int value = 0;
    socklen_t length = sizeof value;
    return getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 && value != 0;
  }

  platform::PosixNetwork network;
  // `first` is the address connections leave from and `second` the address listened on.
  std::pair<std::string, std::string> addresses = testing_support::LoopbackPair();
  std::vector<int> opened;
  int listener = -1;
  int connected = -1;
  int accepted = -1;
  // Filled by Accept with the address the accepted connection came from.
  std::string peer;
};

TEST_F(PosixNetworkTest, ConnectionsLeaveFromTheSourceAddressWithoutDelay) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_EQ(peer, addresses.first);
  EXPECT_TRUE(NoDelay(connected));
  EXPECT_TRUE(NoDelay(accepted));
}

TEST_F(PosixNetworkTest, ReceiveTellsDataNothingAndCloseApart) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  char buffer[16];
  // Before anything is sent, Receive must return Nothing at once rather than wait or report a
  // close.
  EXPECT_EQ(network.Receive(accepted, buffer).kind, platform::Received::Kind::Nothing);
  ASSERT_TRUE(network.SendAll(connected, "abc", 1000));
  pollfd readable{accepted, POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 1000), 1);
  const platform::Received got = network.Receive(accepted, buffer);
  EXPECT_EQ(got.kind, platform::Received::Kind::Data);
  EXPECT_EQ(std::string(buffer, got.count), "abc");
  ::shutdown(connected, SHUT_WR);
  // Once the write side of `connected` is shut, the accepted end turns readable at end of stream,
  // and Receive must report Closed rather than Nothing.
  ASSERT_EQ(poll(&readable, 1, 1000), 1);
  EXPECT_EQ(network.Receive(accepted, buffer).kind, platform::Received::Kind::Closed);
}

TEST_F(PosixNetworkTest, AcceptWithNothingWaitingReturnsAtOnce) {
  listener = Keep(network.Listen(addresses.second, kPort, 5));
  ASSERT_GE(listener, 0);
  EXPECT_EQ(network.Accept(listener, peer), platform::kNoSocket);
}

TEST_F(PosixNetworkTest, ConnectAndListenFailCleanly) {
  EXPECT_EQ(network.Connect(addresses.second, kPort, addresses.first, 1000), platform::kNoSocket)
      << "nobody listens";
  EXPECT_EQ(network.Connect("", kPort, "", 1000), platform::kNoSocket);
  ASSERT_GE(Keep(network.Listen(addresses.second, kPort, 5)), 0);
  EXPECT_EQ(network.Listen(addresses.second, kPort, 5), platform::kNoSocket) << "port held";
}

// A peer that takes nothing cannot hold the sender for longer than its
// time-out; a peer that has gone makes the send fail (and raises no signal).
TEST_F(PosixNetworkTest, SendGivesUpOnAPeerThatReadsNothing) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Up to 64 blocks of 1 MiB, each with a 100 ms time-out: since the peer never reads, the socket
  // buffers fill and some SendAll must give up and return false.
  const std::string block(1 << 20, 'x');
  bool sent = true;
  for (int i = 0; i < 64 && sent; ++i) sent = network.SendAll(connected, block, 100);
  EXPECT_FALSE(sent);

  // The peer is closed here and erased from `opened` so the destructor does not close it again;
  // sends to the gone peer must then fail within 64 tries.
  network.Close(accepted);
  opened.erase(std::find(opened.begin(), opened.end(), accepted));
  bool failed = false;
  for (int i = 0; i < 64 && !failed; ++i) failed = !network.SendAll(connected, "x", 100);
  EXPECT_TRUE(failed);
}

}  // namespace
