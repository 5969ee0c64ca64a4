#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/speech/speech_channel.h"
#include "platform/speech/speech_socket.h"

namespace platform {

// The speech link on a Unix-domain datagram socket (speech_socket.h).
class SocketSpeechChannel final : public SpeechChannel {
 public:
  ~SocketSpeechChannel() override;

  bool Open(const std::string& gameFolder) override;
  void Close() override { socket_.Close(); }
  int Descriptor() const override { return socket_.Descriptor(); }
  std::string FindServer() override;
  bool Post(uint32_t code, std::string_view text) override;
  bool Send(uint32_t code, std::string_view text, uint32_t timeoutMs,
            std::vector<uint32_t>& arrived) override;
  std::optional<uint32_t> Receive() override;
  bool StartServer(const std::string& path) override;

 private:
  void CollectEndedServers();

  speech::LinkSocket socket_;
  uint32_t lastRequest_ = 0;
  // Servers started and not yet seen to end; collected without waiting, so
  // none lingers as a zombie.
  std::vector<pid_t> servers_;
};

}  // namespace platform
