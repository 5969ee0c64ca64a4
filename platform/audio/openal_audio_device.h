#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_device.h"

namespace platform {

// The game's sound device on OpenAL Soft. OpenAL's headers stay inside the
// .cpp so that nothing above the platform layer ever sees them.
//
// A plain or variable-rate clip is played by two sources started together,
// one per output channel, each on a stereo buffer holding one side of the
// clip and played with direct channels: that is the only way OpenAL Soft
// gives DirectSound's pan law exactly (far channel down by |pan|/100 dB, near
// channel at full level). A 3D clip is one mono source placed in space.
class OpenAlAudioDevice final : public AudioDevice {
 public:
  struct Options {
    // Renders into memory through OpenAL Soft's loopback device instead of
    // opening the default playback device: stereo float32 at loopbackRate,
    // advanced only by Render(). For tests, which have no sound card.
    bool loopback = false;
    uint32_t loopbackRate = 44100;
  };

  OpenAlAudioDevice();
  explicit OpenAlAudioDevice(Options options);
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  bool Open() override;
  void Close() override;
  BufferId CreateBuffer(BufferKind kind, const WaveFormat& format, std::span<const uint8_t> samples,
                        std::string_view name) override;
  void Release(BufferId buffer) override;
  void Stop(BufferId buffer) override;
  void Rewind(BufferId buffer) override;
  bool SetRate(BufferId buffer, uint32_t rate) override;
  bool SetPan(BufferId buffer, int32_t pan) override;
  bool SetVolume(BufferId buffer, int32_t volume) override;
  void Play(BufferId buffer, bool looping) override;
  uint32_t Status(BufferId buffer) override;
  bool IsSpatial(BufferId buffer) override;
  bool SetPosition3D(BufferId buffer, float x, float y, float z) override;
  bool SetMinDistance3D(BufferId buffer, float distance) override;
  bool CreateListener() override;
  void ReleaseListener() override;
  // Plays on the open device, or on a device of its own while this one is
  // closed or renders only into memory (a loopback device would never finish
  // a waited sound). A new file cuts the previous one short.
  bool PlayWaveFile(const std::string& path, bool wait) override;
  void SetMuted(bool muted) override;

  // Loopback only: mixes the next `frames` frames, interleaved left/right.
  // Empty when the device is not open in loopback mode.
  std::vector<float> Render(size_t frames);
  // Whether the open device renders 3D sources through HRTF.
  bool HrtfEnabled();
  // Play position of the clip in its own frames.
  uint64_t PositionFrames(BufferId buffer);
  // Whether the last wave file started without waiting is still sounding.
  bool WaveFilePlaying();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
