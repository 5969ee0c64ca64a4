#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// TCP over IPv4 for the partner link. The service holds no state of its own:
// every socket is a descriptor that its caller owns, so that two games in one
// process each keep their own. Every socket is non-blocking; the calls that
// must wait (connect, send) wait with a time-out instead of for ever.

namespace platform {

constexpr int kNoSocket = -1;

struct Received {
  enum class Kind { Data, Nothing, Closed };
  Kind kind = Kind::Nothing;
  size_t count = 0;  // Data: the bytes written into the buffer
};

class Network {
 public:
  virtual ~Network() = default;

  // A listening socket on `address` (a dotted IPv4 address or a host name;
  // empty: every local address) and `port`, with SO_REUSEADDR. kNoSocket when
  // the address cannot be resolved or bound.
  virtual int Listen(const std::string& address, uint16_t port, int backlog) = 0;
  // Takes one waiting connection without waiting; kNoSocket when none waits.
  // `peerAddress` receives the connecting side's dotted IPv4 address.
  virtual int Accept(int listener, std::string& peerAddress) = 0;
  // Connects to `host` (dotted IPv4 or a name) and `port`, from
  // `sourceAddress` when it is not empty, giving up after `timeoutMs`.
  virtual int Connect(const std::string& host, uint16_t port, const std::string& sourceAddress,
                      uint32_t timeoutMs) = 0;
  // Every byte or failure; a peer that takes nothing for `timeoutMs` fails it.
  virtual bool SendAll(int socket, std::string_view bytes, uint32_t timeoutMs) = 0;
  // What the socket holds now, without waiting. A reset counts as a close.
  virtual Received Receive(int socket, std::span<char> buffer) = 0;
  virtual void Close(int socket) = 0;
};

}  // namespace platform
