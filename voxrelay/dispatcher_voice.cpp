#include <libspeechd.h>

#include <cstdlib>
#include <string>

#include "voxrelay/voice.h"

namespace voxrelay {

namespace {

class DispatcherVoice final : public Voice {
 public:
  explicit DispatcherVoice(SPDConnection* connection) : connection_(connection) {}
  ~DispatcherVoice() override {
    // Releasing the voice silences it, as a quit in the middle of a sentence expects.
    spd_cancel(connection_);
    spd_close(connection_);
  }

  void Speak(std::string_view text) override {
    spd_cancel(connection_);
    const std::string copy(text);
    spd_say(connection_, SPD_TEXT, copy.c_str());
  }

 private:
  SPDConnection* connection_;
};

}  // namespace

std::unique_ptr<Voice> OpenDispatcherVoice() {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("Voxrelay", "speech", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  std::free(error);
  if (!connection) return nullptr;
  return std::make_unique<DispatcherVoice>(connection);
}

}  // namespace voxrelay
