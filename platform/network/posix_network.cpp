/*
 * Implements the Network interface on non-blocking IPv4 TCP sockets, handing the caller raw
 * descriptors and kNoSocket on failure. Listen and Connect resolve names through ResolveIpv4, and
 * both Accept and Connect switch on TCP_NODELAY. Every socket is made non-blocking and
 * close-on-exec when it is created. Waiting is rebuilt with poll: ConnectWithin and SendAll each
 * fix one steady-clock deadline, and WaitFor polls again with whatever time is left, so signals do
 * not stretch the time-out. Receive never waits, so callers pair it with their own readiness
 * watch.
 */
#include "platform/network/posix_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// An IPv4 address for `host` and `port`; empty host: every local address.
std::optional<sockaddr_in> ResolveIpv4(const std::string& host, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (host.empty()) {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return address;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Only the first result is used, and the hints restrict it to IPv4, so casting ai_addr to
  // sockaddr_in matches its layout.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return address;
}

int NewStreamSocket() {
  return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool Bind(int socket, const sockaddr_in& address) {
  return bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void SetNoDelay(int socket) {
  const int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Clamped at 0 because a negative poll time-out would block forever; a deadline that has passed
// becomes an immediate check.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Waits for `events` on the socket until the deadline; false on time-out.
bool WaitFor(int socket, short events, SteadyClock::time_point deadline) {
  for (;;) {
    pollfd fd{socket, events, 0};
    const int ready = poll(&fd, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    // On EINTR the loop polls again with the time recomputed from the deadline, so an interrupted
    // wait does not start the whole time-out over.
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool ConnectWithin(int socket, const sockaddr_in& address, uint32_t timeoutMs) {
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return true;
  // The socket is non-blocking, so a connection still under way is reported as EINPROGRESS rather
  // than as a failure.
  if (errno != EINPROGRESS) return false;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  if (!WaitFor(socket, POLLOUT, deadline)) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // Writability only shows that the attempt finished; SO_ERROR holds whether it succeeded, and is
  // non-zero for a refused connection, for example.
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

int PosixNetwork::Listen(const std::string& address, uint16_t port, int backlog) {
  const auto local = ResolveIpv4(address, port);
  if (!local) return kNoSocket;
  const int listener = NewStreamSocket();
  if (listener < 0) return kNoSocket;
  const int on = 1;
  // SO_REUSEADDR lets a restarted program bind the port while old connections on it linger in
  // TIME_WAIT; a failure here is not treated as fatal.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (!Bind(listener, *local) || listen(listener, backlog) != 0) {
    close(listener);
    return kNoSocket;
  }
  return listener;
}

int PosixNetwork::Accept(int listener, std::string& peerAddress) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  // accept4 makes the new socket non-blocking and close-on-exec in the same call, matching the
  // sockets NewStreamSocket makes.
  const int accepted =
      accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (accepted < 0) return kNoSocket;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  peerAddress = text;
  SetNoDelay(accepted);
  return accepted;
}

int PosixNetwork::Connect(const std::string& host, uint16_t port, const std::string& sourceAddress,
                          uint32_t timeoutMs) {
  const auto remote = ResolveIpv4(host, port);
  const auto source = ResolveIpv4(sourceAddress, 0);
  // An empty host is refused because ResolveIpv4 would turn it into the any-address; an empty
  // source address resolves to that any-address and is then not bound at all.
  if (!remote || host.empty() || !source) return kNoSocket;
  const int connection = NewStreamSocket();
  if (connection < 0) return kNoSocket;
  // Binding before connect fixes the local address the connection leaves from; when nothing is
  // bound, the system picks one.
  const bool bound = sourceAddress.empty() || Bind(connection, *source);
  if (!bound || !ConnectWithin(connection, *remote, timeoutMs)) {
    close(connection);
    return kNoSocket;
  }
  SetNoDelay(connection);
  return connection;
}

bool PosixNetwork::SendAll(int socket, std::string_view bytes, uint32_t timeoutMs) {
  // One deadline covers the whole message, so several partial sends share timeoutMs rather than
  // each getting it afresh.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(size_t(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(socket, POLLOUT, deadline))
      continue;
    // Reached on a zero-byte send, on any other error, or when the deadline passes while the
    // socket stays full.
    return false;
  }
  return true;
}

Received PosixNetwork::Receive(int socket, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got > 0) return Received{Received::Kind::Data, size_t(got)};
    if (got == 0) return Received{Received::Kind::Closed, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Received{};
    // Any error other than an interruption or an empty queue is reported as a closed connection.
    return Received{Received::Kind::Closed, 0};
  }
}

void PosixNetwork::Close(int socket) {
  if (socket >= 0) close(socket);
}

}  // namespace platform
