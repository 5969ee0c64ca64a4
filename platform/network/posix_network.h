#pragma once

#include "platform/network/network.h"

namespace platform {

// POSIX sockets. Every connection has TCP_NODELAY: the link's messages are a
// few bytes each and must not wait for the next one.
class PosixNetwork final : public Network {
 public:
  int Listen(const std::string& address, uint16_t port, int backlog) override;
  int Accept(int listener, std::string& peerAddress) override;
  int Connect(const std::string& host, uint16_t port, const std::string& sourceAddress,
              uint32_t timeoutMs) override;
  bool SendAll(int socket, std::string_view bytes, uint32_t timeoutMs) override;
  Received Receive(int socket, std::span<char> buffer) override;
  void Close(int socket) override;
};

}  // namespace platform
