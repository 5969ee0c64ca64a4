#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/clock/clock.h"

namespace platform {

// The sound device of the tests: no sound card, virtual time from the clock it
// is given (a clip plays for its length at its rate, a loop never ends), and a
// record of every call so that a test can assert what the player hears.
class SimAudioDevice final : public AudioDevice {
 public:
  enum class Op {
    Stop,
    Rewind,
    SetRate,
    SetPan,
    SetVolume,
    Play,
    SetPosition3D,
    SetMinDistance3D,
    Release,
    WaveFile,
    Mute,
    Unmute
  };

  struct Call {
    uint64_t timeMs;
    Op op;
    std::string name;  // the clip's name, or the wave file's path
    int32_t pan;
    int32_t volume;
    uint32_t rate;
    bool looping;
    float x, y, z;
  };

  // What a clip sounds like right now.
  struct ClipState {
    std::string name;
    BufferKind kind;
    int32_t pan;
    int32_t volume;
    uint32_t rate;
    bool looping;
    float x, y, z;
    float minDistance;
  };

  explicit SimAudioDevice(Clock& clock) : clock_(clock) {}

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
  bool PlayWaveFile(const std::string& path, bool wait) override;
  void SetMuted(bool muted) override;

  // Failure injection.
  bool failOpen = false;
  bool failListener = false;
  std::set<std::string> refusedNames;  // CreateBuffer refuses these clip names

  // Queries.
  bool IsOpen() const { return open_; }
  bool IsMuted() const { return muted_; }
  bool HasListener() const { return listener_; }
  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // Names of the clips started, in order (every Play call, and wave files).
  std::vector<std::string> PlayedNames() const;
  // Every clip playing or looping now.
  std::vector<ClipState> NowPlaying();
  // The state of the named clip's buffer, whether or not it plays.
  std::optional<ClipState> Clip(std::string_view name);
  bool IsSounding(std::string_view name);
  size_t LiveBuffers() const { return buffers_.size(); }
  // Play position in frames, for tests of stop and resume.
  uint64_t PositionFrames(BufferId buffer);

 private:
  struct Buffer {
    BufferKind kind;
    WaveFormat format;
    uint64_t frames;
    std::string name;
    uint32_t rate;
    int32_t pan = 0;
    int32_t volume = 0;
    bool playing = false;
    bool looping = false;
    double anchorFrames = 0;  // position at anchorMs
    uint64_t anchorMs = 0;
    float x = 0, y = 0, z = 0;
    float minDistance = 1;
  };

  Buffer* Find(BufferId buffer);
  // Brings the buffer's position and playing flag up to the clock's time.
  void Settle(Buffer& buffer);
  void Record(Op op, const Buffer& buffer);
  ClipState StateOf(const Buffer& buffer) const;

  Clock& clock_;
  bool open_ = false;
  bool muted_ = false;
  bool listener_ = false;
  BufferId next_ = 1;
  std::map<BufferId, Buffer> buffers_;
  std::vector<Call> calls_;
};

}  // namespace platform
