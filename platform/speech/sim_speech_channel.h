#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/speech/speech_channel.h"

namespace platform {

// The speech link of the tests: no socket, no server process. The test plays
// the server: it queues the server's messages (a pipe makes the channel's
// descriptor readable, so the window reports them like a real socket) and
// reads what the game posted, sent and started. A synchronous send is answered
// at once, or lets the virtual clock run for its whole time-out.
class SimSpeechChannel final : public SpeechChannel {
 public:
  struct Request {
    uint32_t code = 0;
    std::string text;
    bool waited = false;  // sent synchronously
    bool operator==(const Request&) const = default;
  };

  explicit SimSpeechChannel(SimClock& clock) : clock_(clock) {}
  ~SimSpeechChannel() override;

  bool Open(const std::string& gameFolder) override;
  void Close() override;
  int Descriptor() const override { return pipe_[0]; }
  std::string FindServer() override { return serverBound ? kServerAddress : std::string(); }
  bool Post(uint32_t code, std::string_view text) override;
  bool Send(uint32_t code, std::string_view text, uint32_t timeoutMs,
            std::vector<uint32_t>& arrived) override;
  std::optional<uint32_t> Receive() override;
  bool StartServer(const std::string& path) override;

  // The server's side.
  void Queue(uint32_t code);
  static constexpr const char* kServerAddress = "sim:Courtwise speech";
  bool serverBound = true;    // a server's socket is there to be found
  bool serverAnswers = true;  // requests reach it and it acknowledges them
  bool failOpen = false;
  bool failStart = false;
  // Messages the server sends while it handles the next synchronous request.
  std::vector<uint32_t> sendDuringRequest;

  // What happened.
  const std::vector<Request>& Requests() const { return requests_; }
  const std::vector<std::string>& Started() const { return started_; }
  const std::vector<std::string>& OpenedFolders() const { return opened_; }

 private:
  SimClock& clock_;
  int pipe_[2] = {-1, -1};
  std::deque<uint32_t> queued_;
  std::vector<Request> requests_;
  std::vector<std::string> started_;
  std::vector<std::string> opened_;
};

}  // namespace platform
