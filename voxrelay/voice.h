#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace voxrelay {

// The voice the server speaks with. Each Speak drops whatever is still being
// said, then says the new text; it returns at once, the speech goes on.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual void Speak(std::string_view text) = 0;
};

// speech-dispatcher, at the voice, rate and volume the user has set for it
// (none is changed here); started by its own client library when it is not
// running yet. None when it cannot be reached.
std::unique_ptr<Voice> OpenDispatcherVoice();

// The tests' voice: appends to the file at `path` one line per call it gets,
// "cancel", "say " and the text (backslashes and line feeds escaped), and
// "close" when released. None when the file cannot be opened.
std::unique_ptr<Voice> OpenRecordingVoice(const std::string& path);

// The recording voice when the environment variable that only tests set,
// COURTWISE_VOXRELAY_RECORD, names its file; speech-dispatcher otherwise.
std::unique_ptr<Voice> OpenVoice();

}  // namespace voxrelay
