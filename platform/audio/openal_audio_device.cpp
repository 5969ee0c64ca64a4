#include "platform/audio/openal_audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "platform/audio/riff_wave.h"

namespace platform {
namespace {

// OpenAL Soft allows 256 sources unless asked for more. Every plain clip holds
// two, and the menus' banks together with a match keep a few hundred clips
// loaded at once.
constexpr ALCint kMonoSources = 256;
constexpr ALCint kStereoSources = 2048;
// DirectSound's default maximum distance: a 3D sound keeps fading with
// distance however far it goes.
constexpr float kMaxDistance = 1e9f;
constexpr auto kWavePollInterval = std::chrono::milliseconds(10);

// Hundredths of a decibel to a linear amplitude factor.
float GainOf(int32_t hundredthsOfDb) {
  return std::pow(10.0f, float(hundredthsOfDb) / 2000.0f);
}

// One OpenAL device with its context.
class Session {
 public:
  static std::unique_ptr<Session> OpenDefault() {
    const ALCint attributes[] = {
        ALC_HRTF_SOFT,  ALC_TRUE, ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES,
        kStereoSources, 0};
    return Start(alcOpenDevice(nullptr), attributes);
  }

  static std::unique_ptr<Session> OpenLoopback(uint32_t rate) {
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 ALCint(rate),
                                 ALC_HRTF_SOFT,
                                 ALC_TRUE,
                                 ALC_MONO_SOURCES,
                                 kMonoSources,
                                 ALC_STEREO_SOURCES,
                                 kStereoSources,
                                 0};
    return Start(alcLoopbackOpenDeviceSOFT(nullptr), attributes);
  }

  ~Session() {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ALCdevice* Device() const { return device_; }

  // Several sessions may be alive at once (the wave player's own device, the
  // tests' loopback devices), so every entry point selects its own first.
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

 private:
  Session(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

  static std::unique_ptr<Session> Start(ALCdevice* device, const ALCint* attributes) {
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
      alcCloseDevice(device);
      return nullptr;
    }
    std::unique_ptr<Session> session(new Session(device, context));
    if (!alcMakeContextCurrent(context)) return nullptr;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return session;
  }

  ALCdevice* device_;
  ALCcontext* context_;
};

// The sources and buffers that play one clip: one mono source for a 3D clip;
// for any other, the left and right side of the clip, each on its own source.
struct Voice {
  BufferKind kind;
  uint32_t ownRate;
  ALsizei count;
  int32_t pan = 0;
  int32_t volume = 0;
  std::array<ALuint, 2> buffers{};
  std::array<ALuint, 2> sources{};

  bool IsPlaying() const {
    ALint state = AL_STOPPED;
    alGetSourcei(sources[0], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  bool IsLooping() const {
    ALint looping = AL_FALSE;
    alGetSourcei(sources[0], AL_LOOPING, &looping);
    return looping == AL_TRUE;
  }
};

int16_t SampleAt(const WaveFormat& format, const uint8_t* frame, size_t channel) {
  if (format.bitsPerSample == 8) return int16_t((frame[channel] - 128) * 256);
  const uint8_t* sample = frame + channel * 2;
  return int16_t(sample[0] | sample[1] << 8);
}

// A stereo image holding the clip's channel of that side (a mono clip's only
// channel for both sides) on that side, and silence on the other.
void FillOneSide(std::vector<int16_t>& out, const WaveFormat& format,
                 std::span<const uint8_t> samples, size_t side) {
  const size_t frames = samples.size() / format.blockAlign;
  const size_t channel = format.channels == 1 ? 0 : side;
  out.assign(frames * 2, 0);
  for (size_t i = 0; i < frames; ++i) {
    out[i * 2 + side] = SampleAt(format, samples.data() + i * format.blockAlign, channel);
  }
}

void SetUpSides(Voice& voice, const WaveFormat& format, std::span<const uint8_t> samples) {
  std::vector<int16_t> side;
  for (size_t s = 0; s < 2; ++s) {
    FillOneSide(side, format, samples, s);
    alBufferData(voice.buffers[s], AL_FORMAT_STEREO16, side.data(),
                 ALsizei(side.size() * sizeof(int16_t)), ALsizei(format.samplesPerSec));
    alSourcei(voice.sources[s], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(voice.sources[s], AL_BUFFER, ALint(voice.buffers[s]));
  }
}

void SetUpSpatial(Voice& voice, const WaveFormat& format, std::span<const uint8_t> samples) {
  const ALenum alFormat = format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  alBufferData(voice.buffers[0], alFormat, samples.data(), ALsizei(samples.size()),
               ALsizei(format.samplesPerSec));
  const ALuint source = voice.sources[0];
  alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
  alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
  alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
  alSourcei(source, AL_BUFFER, ALint(voice.buffers[0]));
}

// Both sides change in the same mixing cycle, so a pan never wobbles.
void ApplyGains(const Voice& voice) {
  alDeferUpdatesSOFT();
  if (voice.kind == BufferKind::Spatial) {
    alSourcef(voice.sources[0], AL_GAIN, GainOf(voice.volume));
  } else {
    alSourcef(voice.sources[0], AL_GAIN, GainOf(voice.volume - std::max(voice.pan, 0)));
    alSourcef(voice.sources[1], AL_GAIN, GainOf(voice.volume + std::min(voice.pan, 0)));
  }
  alProcessUpdatesSOFT();
}

void DeleteVoice(Voice& voice) {
  alDeleteSources(voice.count, voice.sources.data());
  alDeleteBuffers(voice.count, voice.buffers.data());
}

// 16-bit stereo frames of a wave: a mono wave's one channel on both sides.
std::vector<int16_t> StereoImage(const WaveFormat& format, std::span<const uint8_t> samples) {
  const size_t frames = samples.size() / format.blockAlign;
  std::vector<int16_t> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = samples.data() + i * format.blockAlign;
    out[i * 2] = SampleAt(format, frame, 0);
    out[i * 2 + 1] = SampleAt(format, frame, format.channels == 1 ? 0 : 1);
  }
  return out;
}

// The simple wave player: one source on the device it is given, or on a
// device of its own when it is given none.
class WavePlayer {
 public:
  ~WavePlayer() { Release(); }

  bool Play(const RiffWave& wave, Session* shared, bool wait) {
    Release();
    if (!shared) own_ = Session::OpenDefault();
    session_ = shared ? shared : own_.get();
    if (!session_) return false;
    session_->MakeCurrent();
    alGetError();
    alGenBuffers(1, &buffer_);
    alGenSources(1, &source_);
    // As a clip in the centre: each channel straight to its speaker at full
    // level. A mono buffer would go through the 3D mixer and its HRTF.
    const std::vector<int16_t> stereo = StereoImage(wave.format, wave.samples);
    alBufferData(buffer_, AL_FORMAT_STEREO16, stereo.data(),
                 ALsizei(stereo.size() * sizeof(int16_t)), ALsizei(wave.format.samplesPerSec));
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(source_, AL_BUFFER, ALint(buffer_));
    alSourcePlay(source_);
    if (alGetError() != AL_NO_ERROR) {
      Release();
      return false;
    }
    if (wait) {
      while (Playing()) std::this_thread::sleep_for(kWavePollInterval);
      Release();
    }
    return true;
  }

  bool Playing() {
    if (!session_ || !source_) return false;
    session_->MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  // Stops the sound and lets go of its source, its buffer and its own device.
  void Release() {
    if (session_) {
      session_->MakeCurrent();
      if (source_) alDeleteSources(1, &source_);
      if (buffer_) alDeleteBuffers(1, &buffer_);
    }
    source_ = buffer_ = 0;
    session_ = nullptr;
    own_.reset();
  }

 private:
  std::unique_ptr<Session> own_;
  Session* session_ = nullptr;
  ALuint source_ = 0;
  ALuint buffer_ = 0;
};

}  // namespace

struct OpenAlAudioDevice::State {
  Options options;
  bool muted = false;
  ALfloat gainBeforeMute = 1.0f;
  std::unique_ptr<Session> session;
  std::map<BufferId, Voice> voices;
  BufferId next = 1;
  WavePlayer wave;

  // The clip's voice with its device made current, or null.
  Voice* Use(BufferId buffer) {
    if (!session) return nullptr;
    auto it = voices.find(buffer);
    if (it == voices.end()) return nullptr;
    session->MakeCurrent();
    return &it->second;
  }

  Voice* UseSpatial(BufferId buffer) {
    Voice* voice = Use(buffer);
    return voice && voice->kind == BufferKind::Spatial ? voice : nullptr;
  }
};

OpenAlAudioDevice::OpenAlAudioDevice() : OpenAlAudioDevice(Options{}) {}

OpenAlAudioDevice::OpenAlAudioDevice(Options options) : state_(std::make_unique<State>()) {
  state_->options = options;
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  Close();
}

bool OpenAlAudioDevice::Open() {
  State& s = *state_;
  if (!s.session) {
    s.session =
        s.options.loopback ? Session::OpenLoopback(s.options.loopbackRate) : Session::OpenDefault();
    s.muted = false;
  }
  return s.session != nullptr;
}

// The listener's gain scales everything the context mixes, clips and wave
// files alike, and leaves every source as it is.
void OpenAlAudioDevice::SetMuted(bool muted) {
  State& s = *state_;
  if (!s.session || muted == s.muted) return;
  s.session->MakeCurrent();
  if (muted) {
    alGetListenerf(AL_GAIN, &s.gainBeforeMute);
    alListenerf(AL_GAIN, 0.0f);
  } else {
    alListenerf(AL_GAIN, s.gainBeforeMute);
  }
  s.muted = muted;
}

void OpenAlAudioDevice::Close() {
  State& s = *state_;
  s.wave.Release();
  if (!s.session) return;
  s.session->MakeCurrent();
  for (auto& [id, voice] : s.voices) DeleteVoice(voice);
  s.voices.clear();
  s.session.reset();
}

BufferId OpenAlAudioDevice::CreateBuffer(BufferKind kind, const WaveFormat& format,
                                         std::span<const uint8_t> samples, std::string_view) {
  State& s = *state_;
  if (!s.session || !IsPlayableFormat(format) || samples.size() < format.blockAlign)
    return kNoBuffer;
  if (kind == BufferKind::Spatial && format.channels != 1) return kNoBuffer;
  s.session->MakeCurrent();
  Voice voice{kind, format.samplesPerSec, kind == BufferKind::Spatial ? 1 : 2};
  alGetError();
  alGenBuffers(voice.count, voice.buffers.data());
  if (alGetError() != AL_NO_ERROR) return kNoBuffer;
  alGenSources(voice.count, voice.sources.data());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(voice.count, voice.buffers.data());
    return kNoBuffer;
  }
  const auto wholeFrames = samples.first(samples.size() - samples.size() % format.blockAlign);
  if (kind == BufferKind::Spatial) {
    SetUpSpatial(voice, format, wholeFrames);
  } else {
    SetUpSides(voice, format, wholeFrames);
  }
  ApplyGains(voice);
  if (alGetError() != AL_NO_ERROR) {
    DeleteVoice(voice);
    return kNoBuffer;
  }
  const BufferId id = s.next++;
  s.voices.emplace(id, voice);
  return id;
}

void OpenAlAudioDevice::Release(BufferId buffer) {
  if (Voice* voice = state_->Use(buffer)) {
    DeleteVoice(*voice);
    state_->voices.erase(buffer);
  }
}

// Pausing keeps the position, so that the next Play continues from there.
void OpenAlAudioDevice::Stop(BufferId buffer) {
  if (Voice* voice = state_->Use(buffer)) alSourcePausev(voice->count, voice->sources.data());
}

// Rewinding hands the sources back to OpenAL (initial state), so the next
// start takes its pan and volume at once instead of gliding from the old ones.
void OpenAlAudioDevice::Rewind(BufferId buffer) {
  Voice* voice = state_->Use(buffer);
  if (!voice) return;
  const bool playing = voice->IsPlaying();
  alSourceRewindv(voice->count, voice->sources.data());
  if (playing) alSourcePlayv(voice->count, voice->sources.data());
}

bool OpenAlAudioDevice::SetRate(BufferId buffer, uint32_t rate) {
  Voice* voice = state_->Use(buffer);
  if (!voice || voice->kind != BufferKind::VariableRate || rate < kMinRate || rate > kMaxRate) {
    return false;
  }
  const float pitch = float(rate) / float(voice->ownRate);
  alDeferUpdatesSOFT();
  for (ALsizei i = 0; i < voice->count; ++i) alSourcef(voice->sources[i], AL_PITCH, pitch);
  alProcessUpdatesSOFT();
  return true;
}

bool OpenAlAudioDevice::SetPan(BufferId buffer, int32_t pan) {
  Voice* voice = state_->Use(buffer);
  if (!voice || voice->kind == BufferKind::Spatial || pan < kPanLeft || pan > kPanRight)
    return false;
  voice->pan = pan;
  ApplyGains(*voice);
  return true;
}

bool OpenAlAudioDevice::SetVolume(BufferId buffer, int32_t volume) {
  Voice* voice = state_->Use(buffer);
  if (!voice || volume > kVolumeFull || volume < kVolumeSilent) return false;
  voice->volume = volume;
  ApplyGains(*voice);
  return true;
}

// OpenAL restarts a playing source from the beginning; DirectSound only
// changes its looping, which is what the loops that are re-panned rely on.
void OpenAlAudioDevice::Play(BufferId buffer, bool looping) {
  Voice* voice = state_->Use(buffer);
  if (!voice) return;
  for (ALsizei i = 0; i < voice->count; ++i) {
    alSourcei(voice->sources[i], AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  }
  if (!voice->IsPlaying()) alSourcePlayv(voice->count, voice->sources.data());
}

uint32_t OpenAlAudioDevice::Status(BufferId buffer) {
  const Voice* voice = state_->Use(buffer);
  if (!voice || !voice->IsPlaying()) return 0;
  return voice->IsLooping() ? kStatusPlaying | kStatusLooping : kStatusPlaying;
}

bool OpenAlAudioDevice::IsSpatial(BufferId buffer) {
  return state_->UseSpatial(buffer) != nullptr;
}

// DirectSound's z points ahead, OpenAL's behind.
bool OpenAlAudioDevice::SetPosition3D(BufferId buffer, float x, float y, float z) {
  Voice* voice = state_->UseSpatial(buffer);
  if (!voice || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  alSource3f(voice->sources[0], AL_POSITION, x, y, -z);
  return true;
}

bool OpenAlAudioDevice::SetMinDistance3D(BufferId buffer, float distance) {
  Voice* voice = state_->UseSpatial(buffer);
  if (!voice || !std::isfinite(distance) || !(distance > 0)) return false;
  alSourcef(voice->sources[0], AL_REFERENCE_DISTANCE, distance);
  return true;
}

bool OpenAlAudioDevice::CreateListener() {
  if (!state_->session) return false;
  state_->session->MakeCurrent();
  const ALfloat aheadAndUp[] = {0, 0, -1, 0, 1, 0};
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerfv(AL_ORIENTATION, aheadAndUp);
  return true;
}

// The listener is part of the context; there is nothing of its own to free.
void OpenAlAudioDevice::ReleaseListener() {}

bool OpenAlAudioDevice::PlayWaveFile(const std::string& path, bool wait) {
  const auto wave = ReadRiffWaveFile(path);
  if (!wave || !IsPlayableFormat(wave->format) || wave->samples.empty()) return false;
  // Only a waited sound needs a device that plays in real time.
  Session* shared = state_->options.loopback && wait ? nullptr : state_->session.get();
  return state_->wave.Play(*wave, shared, wait);
}

std::vector<float> OpenAlAudioDevice::Render(size_t frames) {
  if (!state_->options.loopback || !state_->session) return {};
  std::vector<float> out(frames * 2);
  alcRenderSamplesSOFT(state_->session->Device(), out.data(), ALCsizei(frames));
  return out;
}

bool OpenAlAudioDevice::HrtfEnabled() {
  if (!state_->session) return false;
  ALCint status = ALC_HRTF_DISABLED_SOFT;
  alcGetIntegerv(state_->session->Device(), ALC_HRTF_STATUS_SOFT, 1, &status);
  return status == ALC_HRTF_ENABLED_SOFT;
}

uint64_t OpenAlAudioDevice::PositionFrames(BufferId buffer) {
  const Voice* voice = state_->Use(buffer);
  if (!voice) return 0;
  ALint offset = 0;
  alGetSourcei(voice->sources[0], AL_SAMPLE_OFFSET, &offset);
  return uint64_t(offset);
}

bool OpenAlAudioDevice::WaveFilePlaying() {
  return state_->wave.Playing();
}

}  // namespace platform
