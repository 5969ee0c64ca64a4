/*
 * Implements the test speech channel, where a non-blocking pipe replaces the socket and each
 * queued server code is matched by one byte written to it. Requests are recorded instead of sent,
 * and the virtual clock takes the place of real waiting.
 */
#include "platform/speech/sim_speech_channel.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

SimSpeechChannel::~SimSpeechChannel() {
  Close();
}

bool SimSpeechChannel::Open(const std::string& gameFolder) {
  if (failOpen) return false;
  // Closing first drops any earlier pipe and its queued codes, so reopening leaks no descriptor.
  Close();
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  opened_.push_back(gameFolder);
  return true;
}

void SimSpeechChannel::Close() {
  for (int& end : pipe_) {
    if (end >= 0) close(end);
    end = -1;
  }
  // The pipe's bytes go away with it, so the queue is emptied too, keeping codes and bytes one for
  // one.
  queued_.clear();
}

bool SimSpeechChannel::Post(uint32_t code, std::string_view text) {
  if (pipe_[0] < 0 || !serverAnswers) return false;
  requests_.push_back({code, std::string(text), false});
  return true;
}

bool SimSpeechChannel::Send(uint32_t code, std::string_view text, uint32_t timeoutMs,
                            std::vector<uint32_t>& arrived) {
  if (pipe_[0] < 0) return false;
  if (!serverAnswers) {
    // A server that never answers costs the caller its full time-out on the virtual clock, as a
    // real wait would.
    clock_.Advance(timeoutMs);
    return false;
  }
  requests_.push_back({code, std::string(text), true});
  arrived.insert(arrived.end(), sendDuringRequest.begin(), sendDuringRequest.end());
  sendDuringRequest.clear();
  return true;
}

std::optional<uint32_t> SimSpeechChannel::Receive() {
  char byte;
  // One byte is consumed per code, and the non-blocking read fails at once when nothing was
  // queued.
  if (pipe_[0] < 0 || read(pipe_[0], &byte, 1) != 1 || queued_.empty()) return std::nullopt;
  const uint32_t code = queued_.front();
  queued_.pop_front();
  return code;
}

bool SimSpeechChannel::StartServer(const std::string& path) {
  started_.push_back(path);
  return !failStart;
}

void SimSpeechChannel::Queue(uint32_t code) {
  if (pipe_[1] < 0) return;
  queued_.push_back(code);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(pipe_[1], &byte, 1);
}

}  // namespace platform
