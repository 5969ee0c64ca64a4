#pragma once

#include <cstdint>
#include <string_view>

#include "platform/audio/audio_device.h"

struct GameContext;

// A whole clip in one static buffer of the sound device, or none. Every
// operation accepts none and then does nothing (queries answer false).
struct Sound {
  platform::AudioDevice* device = nullptr;
  platform::BufferId buffer = platform::kNoBuffer;
  explicit operator bool() const { return device && buffer != platform::kNoBuffer; }
};

// The position-in-space control of a 3D sound.
struct Sound3DControl {
  platform::AudioDevice* device = nullptr;
  platform::BufferId buffer = platform::kNoBuffer;
  explicit operator bool() const { return device && buffer != platform::kNoBuffer; }
};

struct SoundListener {
  platform::AudioDevice* device = nullptr;
  explicit operator bool() const { return device != nullptr; }
};

// Every play operation that takes no rate asks for this one.
constexpr uint32_t kBaseRate = 44000;

bool CreateSoundDevice(GameContext& ctx);
void ReleaseSoundDevice(GameContext& ctx);
// Silences the whole device, or lets it be heard again; every clip keeps
// playing, looping and moving meanwhile. Nothing while there is no device.
void MuteSoundDevice(GameContext& ctx, bool muted);

Sound LoadSound(GameContext& ctx, std::string_view name);
Sound LoadSoundVariableRate(GameContext& ctx, std::string_view name);
Sound LoadSound3D(GameContext& ctx, std::string_view name);
Sound3DControl GetSound3DControl(Sound sound);
SoundListener CreateListener(GameContext& ctx);

void SoundPlay(Sound sound, int32_t pan, int32_t volume);
void SoundLoop(Sound sound, int32_t pan, int32_t volume);
void SoundLoopFrequency(Sound sound, int32_t pan, int32_t volume, uint32_t rate);
// Blocks until the clip is no longer playing.
void SoundPlayAndWait(Sound sound, int32_t pan, int32_t volume);
void SoundResumeLoop(Sound sound, int32_t pan, int32_t volume);
void SoundUpdateLoop(Sound sound, int32_t pan, int32_t volume, uint32_t rate);

void SoundStop(Sound sound);
// Releases and empties the handle.
void SoundRelease(Sound& sound);
void SoundRelease(Sound3DControl& control);
void SoundRelease(SoundListener& listener);

bool SoundIsPlaying(Sound sound);
bool SoundIsLooping(Sound sound);

void SoundSetPosition3D(Sound3DControl control, float x, float y, float z);
void SoundSetMinDistance3D(Sound3DControl control, float distance);
