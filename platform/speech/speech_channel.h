#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's end of the speech link: its own socket, named after its window,
// and the way to the speech server's socket in the same private folder.

namespace platform {

class SpeechChannel {
 public:
  virtual ~SpeechChannel() = default;

  // Opens the game's socket in the private folder of the game folder
  // `gameFolder` (ending in '/'); false when neither can be made.
  virtual bool Open(const std::string& gameFolder) = 0;
  virtual void Close() = 0;
  // The socket to watch for the server's messages; -1 while closed.
  virtual int Descriptor() const = 0;

  // The address of the server's socket when a server is bound there now,
  // else empty.
  virtual std::string FindServer() = 0;
  // Posts a message to the server without waiting; false when it did not leave.
  virtual bool Post(uint32_t code, std::string_view text) = 0;
  // Sends a message and waits up to timeoutMs until the server says it has
  // handled it; false when it did not leave or no answer came in time.
  // Messages the server sent meanwhile are appended to `arrived` in order.
  virtual bool Send(uint32_t code, std::string_view text, uint32_t timeoutMs,
                    std::vector<uint32_t>& arrived) = 0;
  // The code of the next message from the server, without waiting; none when
  // nothing is waiting. Anything not from the server is dropped here.
  virtual std::optional<uint32_t> Receive() = 0;

  // Starts the server's program at `path`: no shell, no wait.
  virtual bool StartServer(const std::string& path) = 0;
};

}  // namespace platform
