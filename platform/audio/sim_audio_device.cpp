/*
 * A device for tests that mixes nothing: each clip keeps its settings and a play position worked
 * out from a clock, and every change is logged as a Call with the time and the clip's settings.
 * The position is lazy, a frame count at an anchor time, and Settle brings it up to now whenever a
 * method reads it or is about to change how it runs. Tests read the log and the clips back through
 * PlayedNames, NowPlaying, Clip, IsSounding and PositionFrames, and can force failures with
 * failOpen, failListener and refusedNames.
 */
#include "platform/audio/sim_audio_device.h"

#include <cmath>

#include "platform/audio/riff_wave.h"

namespace platform {

bool SimAudioDevice::Open() {
  // Unmuted only on the step from closed to open; Open on a device already open leaves the muting
  // as it is.
  if (!open_) muted_ = false;
  open_ = !failOpen;
  return open_;
}

void SimAudioDevice::SetMuted(bool muted) {
  // A closed device ignores muting, and asking for the state it already has logs nothing, so the
  // log shows only real changes.
  if (!open_ || muted == muted_) return;
  muted_ = muted;
  calls_.push_back(
      Call{clock_.NowMs(), muted ? Op::Mute : Op::Unmute, "", 0, 0, 0, false, 0, 0, 0});
}

void SimAudioDevice::Close() {
  // Clips go without Release entries in the log; next_ is not reset, so an old ID matches no later
  // clip.
  buffers_.clear();
  listener_ = false;
  open_ = false;
}

BufferId SimAudioDevice::CreateBuffer(BufferKind kind, const WaveFormat& format,
                                      std::span<const uint8_t> samples, std::string_view name) {
  if (!open_ || !IsPlayableFormat(format) || samples.size() < format.blockAlign) return kNoBuffer;
  if (kind == BufferKind::Spatial && format.channels != 1) return kNoBuffer;
  // Lets a test make the clip of one name fail to load.
  if (refusedNames.count(std::string(name))) return kNoBuffer;
  // The frame count holds whole frames only: 10 bytes at blockAlign 4 give 2.
  Buffer buffer{kind, format, samples.size() / format.blockAlign, std::string(name),
                format.samplesPerSec};
  const BufferId id = next_++;
  buffers_.emplace(id, std::move(buffer));
  return id;
}

SimAudioDevice::Buffer* SimAudioDevice::Find(BufferId buffer) {
  auto it = buffers_.find(buffer);
  return it == buffers_.end() ? nullptr : &it->second;
}

void SimAudioDevice::Settle(Buffer& buffer) {
  const uint64_t now = clock_.NowMs();
  if (buffer.playing) {
    // At 44100 Hz, 500 ms after an anchor at frame 0 the clip is at frame 22050; a looping clip of
    // 20000 frames wraps to 2050.
    double position = buffer.anchorFrames + double(now - buffer.anchorMs) * buffer.rate / 1000.0;
    if (buffer.looping) {
      position = std::fmod(position, double(buffer.frames));
    } else if (position >= double(buffer.frames)) {
      // A one-shot that has run out stops and goes back to frame 0, so the next Play starts it
      // from the beginning.
      buffer.playing = false;
      position = 0;
    }
    buffer.anchorFrames = position;
  }
  // Moved even while stopped, so time spent stopped never counts once the clip plays again.
  buffer.anchorMs = now;
}

void SimAudioDevice::Record(Op op, const Buffer& buffer) {
  calls_.push_back(Call{clock_.NowMs(), op, buffer.name, buffer.pan, buffer.volume, buffer.rate,
                        buffer.looping, buffer.x, buffer.y, buffer.z});
}

void SimAudioDevice::Release(BufferId buffer) {
  if (Buffer* b = Find(buffer)) {
    // Logged before the erase, while the clip's name and settings still exist.
    Record(Op::Release, *b);
    buffers_.erase(buffer);
  }
}

void SimAudioDevice::Stop(BufferId buffer) {
  if (Buffer* b = Find(buffer)) {
    // Settled first so that the position stays where the clip stopped.
    Settle(*b);
    b->playing = false;
    Record(Op::Stop, *b);
  }
}

void SimAudioDevice::Rewind(BufferId buffer) {
  if (Buffer* b = Find(buffer)) {
    Settle(*b);
    b->anchorFrames = 0;
    Record(Op::Rewind, *b);
  }
}

bool SimAudioDevice::SetRate(BufferId buffer, uint32_t rate) {
  Buffer* b = Find(buffer);
  if (!b || b->kind != BufferKind::VariableRate || rate < kMinRate || rate > kMaxRate) return false;
  // Settled at the old rate first, so time already played counts at the rate it played at.
  Settle(*b);
  b->rate = rate;
  Record(Op::SetRate, *b);
  return true;
}

bool SimAudioDevice::SetPan(BufferId buffer, int32_t pan) {
  Buffer* b = Find(buffer);
  if (!b || b->kind == BufferKind::Spatial || pan < kPanLeft || pan > kPanRight) return false;
  // Pan and volume do not move the position, so there is no Settle here.
  b->pan = pan;
  Record(Op::SetPan, *b);
  return true;
}

bool SimAudioDevice::SetVolume(BufferId buffer, int32_t volume) {
  Buffer* b = Find(buffer);
  if (!b || volume > kVolumeFull || volume < kVolumeSilent) return false;
  b->volume = volume;
  Record(Op::SetVolume, *b);
  return true;
}

void SimAudioDevice::Play(BufferId buffer, bool looping) {
  if (Buffer* b = Find(buffer)) {
    // A clip already playing keeps going from where it is, with only its looping changed; a
    // stopped one continues from its kept position.
    Settle(*b);
    b->playing = true;
    b->looping = looping;
    Record(Op::Play, *b);
  }
}

uint32_t SimAudioDevice::Status(BufferId buffer) {
  Buffer* b = Find(buffer);
  if (!b) return 0;
  // Settled so that a one-shot which has run out reads as 0.
  Settle(*b);
  if (!b->playing) return 0;
  return b->looping ? kStatusPlaying | kStatusLooping : kStatusPlaying;
}

bool SimAudioDevice::IsSpatial(BufferId buffer) {
  const Buffer* b = Find(buffer);
  return b && b->kind == BufferKind::Spatial;
}

bool SimAudioDevice::SetPosition3D(BufferId buffer, float x, float y, float z) {
  Buffer* b = Find(buffer);
  if (!b || b->kind != BufferKind::Spatial) return false;
  b->x = x;
  b->y = y;
  b->z = z;
  Record(Op::SetPosition3D, *b);
  return true;
}

bool SimAudioDevice::SetMinDistance3D(BufferId buffer, float distance) {
  Buffer* b = Find(buffer);
  // The negated test also refuses NaN.
  if (!b || b->kind != BufferKind::Spatial || !(distance > 0)) return false;
  b->minDistance = distance;
  Record(Op::SetMinDistance3D, *b);
  return true;
}

bool SimAudioDevice::CreateListener() {
  // A failed call also clears a listener made earlier.
  listener_ = open_ && !failListener;
  return listener_;
}

void SimAudioDevice::ReleaseListener() {
  listener_ = false;
}

bool SimAudioDevice::PlayWaveFile(const std::string& path, bool wait) {
  const auto wave = ReadRiffWaveFile(path);
  // Logged under the path before the file is read, so a file that cannot be read still shows in
  // the log.
  calls_.push_back(Call{clock_.NowMs(), Op::WaveFile, path, 0, 0, 0, false, 0, 0, 0});
  if (!wave) return false;
  // A waited file moves the test clock on by its length instead of taking real time.
  if (wait) clock_.SleepMs(uint32_t(DurationMs(wave->format, wave->samples.size())));
  return true;
}

std::vector<std::string> SimAudioDevice::PlayedNames() const {
  std::vector<std::string> names;
  for (const Call& call : calls_) {
    if (call.op == Op::Play || call.op == Op::WaveFile) names.push_back(call.name);
  }
  return names;
}

SimAudioDevice::ClipState SimAudioDevice::StateOf(const Buffer& b) const {
  return ClipState{b.name,    b.kind, b.pan, b.volume, b.rate,
                   b.looping, b.x,    b.y,   b.z,      b.minDistance};
}

std::vector<SimAudioDevice::ClipState> SimAudioDevice::NowPlaying() {
  std::vector<ClipState> playing;
  for (auto& [id, buffer] : buffers_) {
    Settle(buffer);
    // Settling every clip first drops one-shots that have run out.
    if (buffer.playing) playing.push_back(StateOf(buffer));
  }
  return playing;
}

std::optional<SimAudioDevice::ClipState> SimAudioDevice::Clip(std::string_view name) {
  for (auto& [id, buffer] : buffers_) {
    // No Settle and no position: only the settings of a clip with that name.
    if (buffer.name == name) return StateOf(buffer);
  }
  return std::nullopt;
}

bool SimAudioDevice::IsSounding(std::string_view name) {
  for (auto& [id, buffer] : buffers_) {
    Settle(buffer);
    if (buffer.name == name && buffer.playing) return true;
  }
  return false;
}

uint64_t SimAudioDevice::PositionFrames(BufferId buffer) {
  Buffer* b = Find(buffer);
  if (!b) return 0;
  Settle(*b);
  // Cut to whole frames.
  return uint64_t(b->anchorFrames);
}

}  // namespace platform
