/*
 * Implements the speech channel on a LinkSocket in the game folder's private link folder, and
 * starts server programs with SpawnProgram. Synchronous sends number their requests and wait for
 * the matching kHandled, passing on every other message that arrives meanwhile. Started servers
 * are kept as process ids and reaped without waiting, both before each new start and at
 * destruction.
 */
#include "platform/speech/socket_speech_channel.h"

#include <algorithm>
#include <chrono>

#include "platform/process/spawn.h"

namespace platform {

SocketSpeechChannel::~SocketSpeechChannel() {
  Close();
  // Servers still running at destruction are dropped from the list, not waited for.
  CollectEndedServers();
}

bool SocketSpeechChannel::Open(const std::string& gameFolder) {
  const std::string folder = speech::LinkFolder(gameFolder);
  return !folder.empty() &&
         socket_.Open(folder, speech::kGameSocketName, speech::kServerSocketName);
}

std::string SocketSpeechChannel::FindServer() {
  if (!socket_.IsOpen() || !speech::SocketIsLive(socket_.PeerPath())) return {};
  return socket_.PeerPath();
}

bool SocketSpeechChannel::Post(uint32_t code, std::string_view text) {
  return socket_.Send({code, 0, std::string(text)});
}

bool SocketSpeechChannel::Send(uint32_t code, std::string_view text, uint32_t timeoutMs,
                               std::vector<uint32_t>& arrived) {
  // Zero is skipped on wrap-around because a request number of 0 tells the server that nobody is
  // waiting.
  if (++lastRequest_ == 0) lastRequest_ = 1;
  const uint32_t request = lastRequest_;
  if (!socket_.Send({code, request, std::string(text)})) return false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    while (auto message = socket_.Receive()) {
      // Only kHandled with this request's number ends the wait; a kHandled for an earlier request
      // lands in arrived like any other message.
      if (message->code == speech::kHandled && message->request == request) return true;
      arrived.push_back(message->code);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The remaining time is truncated to whole milliseconds, so one is added to keep the poll from
    // waking before the deadline.
    if (left <= 0 || !socket_.WaitReadable(int(left) + 1)) return false;
  }
}

std::optional<uint32_t> SocketSpeechChannel::Receive() {
  if (auto message = socket_.Receive()) return message->code;
  return std::nullopt;
}

bool SocketSpeechChannel::StartServer(const std::string& path) {
  CollectEndedServers();
  const pid_t server = SpawnProgram(path);
  if (server < 0) return false;
  servers_.push_back(server);
  return true;
}

void SocketSpeechChannel::CollectEndedServers() {
  std::erase_if(servers_, [](pid_t server) { return ProgramEnded(server); });
}

}  // namespace platform
