#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The sound device as the game sees it: static buffers that each hold a whole
// clip, driven in DirectSound's units so that the sound layer above reads like
// the game's own rules.
//   pan     -10000 (left only) .. 0 (centre) .. 10000 (right only), 1/100 dB
//   volume  0 (full) .. -10000 (silent), 1/100 dB of attenuation
//   rate    samples per second
//   3D      x right, y up, z ahead; distances in metres

namespace platform {

constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr int32_t kVolumeFull = 0;
constexpr int32_t kVolumeSilent = -10000;
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;
constexpr uint32_t kMaxFormatRate = 192000;

enum class BufferKind { Plain, VariableRate, Spatial };

// The 16-byte PCM format record of a WAVE file.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// PCM, 1 or 2 channels, 8 or 16 bits, 1..192000 Hz, block alignment matching.
bool IsPlayableFormat(const WaveFormat& format);

using BufferId = uint32_t;
constexpr BufferId kNoBuffer = 0;

// Status bits, as DirectSound reports them.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Opens the default playback device; false when there is none.
  virtual bool Open() = 0;
  // Releases every buffer still held and the device itself.
  virtual void Close() = 0;

  // A static buffer holding the whole clip. Refused (kNoBuffer) when the device
  // is not open, the format is not playable or there is no whole frame of data.
  virtual BufferId CreateBuffer(BufferKind kind, const WaveFormat& format,
                                std::span<const uint8_t> samples, std::string_view name) = 0;
  virtual void Release(BufferId buffer) = 0;

  // Stops where it is; the position is kept.
  virtual void Stop(BufferId buffer) = 0;
  virtual void Rewind(BufferId buffer) = 0;
  // Each setter answers false and keeps the previous value when the request is
  // out of range or the buffer lacks that control (rate on anything but a
  // variable-rate buffer, pan on a 3D one).
  virtual bool SetRate(BufferId buffer, uint32_t rate) = 0;
  virtual bool SetPan(BufferId buffer, int32_t pan) = 0;
  virtual bool SetVolume(BufferId buffer, int32_t volume) = 0;
  // Plays from the current position, once or looping.
  virtual void Play(BufferId buffer, bool looping) = 0;
  virtual uint32_t Status(BufferId buffer) = 0;

  // True for a live 3D buffer: the one kind that has a position-in-space control.
  virtual bool IsSpatial(BufferId buffer) = 0;
  virtual bool SetPosition3D(BufferId buffer, float x, float y, float z) = 0;
  virtual bool SetMinDistance3D(BufferId buffer, float distance) = 0;
  // The listener stays at the origin facing ahead; creating it only has to succeed.
  virtual bool CreateListener() = 0;
  virtual void ReleaseListener() = 0;

  // The simple wave player for plain RIFF WAVE files; works whether or not the
  // device is open. With wait it returns when the file has been played.
  virtual bool PlayWaveFile(const std::string& path, bool wait) = 0;

  // Silences the whole device, or gives it back its sound, without touching
  // any buffer: what plays goes on playing, unheard. The game is muted while
  // its window is not in front. Opening the device starts it unmuted.
  virtual void SetMuted(bool muted) = 0;
};

}  // namespace platform
