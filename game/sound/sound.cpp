/*
 * Wraps the registry's audio device in small handles copied by value. CreateSoundDevice must run
 * first: a load reads and unscrambles the clip into ctx.FileBuffer, finds its samples and creates
 * a buffer of the kind asked for, and fails without a device. Every play call goes through Start;
 * the Play and Loop calls rewind, the Resume and Update calls do not. Queries compare the device's
 * status flags.
 */
#include "game/sound/sound.h"

#include "game/context/game_context.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound_file.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"

using platform::BufferKind;

namespace {

// How often SoundPlayAndWait looks at the clip; it sleeps in between.
constexpr uint32_t kWaitPollMs = 5;

Sound LoadKind(GameContext& ctx, std::string_view name, BufferKind kind) {
  // Every failure, from no device to a refused buffer, gives an empty Sound.
  if (!ctx.SoundDevice || !ReadSoundFile(ctx, name)) return {};
  const std::optional<clip::Clip> clip =
      clip::FindSamples(std::span<const uint8_t>(ctx.FileBuffer.data(), ctx.FileBytesRead));
  if (!clip) return {};
  const platform::BufferId buffer =
      ctx.SoundDevice->CreateBuffer(kind, clip->header.format, clip->samples, name);
  if (buffer == platform::kNoBuffer) return {};
  return Sound{ctx.SoundDevice, buffer};
}

// Stop, rewind when asked, set rate, pan and volume, then play.
void Start(Sound sound, bool rewind, uint32_t rate, int32_t pan, int32_t volume, bool looping) {
  if (!sound) return;
  platform::AudioDevice& device = *sound.device;
  // Without the rewind a sound keeps its place, so a running loop changes rate, pan and volume
  // without restarting.
  if (rewind) {
    device.Stop(sound.buffer);
    device.Rewind(sound.buffer);
  }
  device.SetRate(sound.buffer, rate);
  device.SetPan(sound.buffer, pan);
  device.SetVolume(sound.buffer, volume);
  device.Play(sound.buffer, looping);
}

uint32_t StatusOf(Sound sound) {
  // 0 for an empty sound, so every query answers false.
  return sound ? sound.device->Status(sound.buffer) : 0;
}

}  // namespace

bool CreateSoundDevice(GameContext& ctx) {
  platform::AudioDevice* device = platform::Registry().audio;
  // On failure ctx.SoundDevice keeps its previous value.
  if (!device || !device->Open()) return false;
  ctx.SoundDevice = device;
  return true;
}

void ReleaseSoundDevice(GameContext& ctx) {
  if (!ctx.SoundDevice) return;
  ctx.SoundDevice->Close();
  ctx.SoundDevice = nullptr;
}

Sound LoadSound(GameContext& ctx, std::string_view name) {
  return LoadKind(ctx, name, BufferKind::Plain);
}

Sound LoadSoundVariableRate(GameContext& ctx, std::string_view name) {
  return LoadKind(ctx, name, BufferKind::VariableRate);
}

Sound LoadSound3D(GameContext& ctx, std::string_view name) {
  return LoadKind(ctx, name, BufferKind::Spatial);
}

Sound3DControl GetSound3DControl(Sound sound) {
  // Only a buffer created as spatial gives a control.
  if (!sound || !sound.device->IsSpatial(sound.buffer)) return {};
  return Sound3DControl{sound.device, sound.buffer};
}

SoundListener CreateListener(GameContext& ctx) {
  if (!ctx.SoundDevice || !ctx.SoundDevice->CreateListener()) return {};
  return SoundListener{ctx.SoundDevice};
}

void SoundPlay(Sound sound, int32_t pan, int32_t volume) {
  Start(sound, true, kBaseRate, pan, volume, false);
}

void SoundLoop(Sound sound, int32_t pan, int32_t volume) {
  Start(sound, true, kBaseRate, pan, volume, true);
}

void SoundLoopFrequency(Sound sound, int32_t pan, int32_t volume, uint32_t rate) {
  Start(sound, true, rate, pan, volume, true);
}

void SoundPlayAndWait(Sound sound, int32_t pan, int32_t volume) {
  SoundPlay(sound, pan, volume);
  // Blocks the calling thread, looking every 5 ms; an empty sound returns at once.
  platform::Clock& clock = *platform::Registry().clock;
  while (SoundIsPlaying(sound)) clock.SleepMs(kWaitPollMs);
}

void SoundResumeLoop(Sound sound, int32_t pan, int32_t volume) {
  Start(sound, false, kBaseRate, pan, volume, true);
}

void SoundUpdateLoop(Sound sound, int32_t pan, int32_t volume, uint32_t rate) {
  Start(sound, false, rate, pan, volume, true);
}

void SoundStop(Sound sound) {
  if (sound) sound.device->Stop(sound.buffer);
}

void SoundRelease(Sound& sound) {
  if (sound) sound.device->Release(sound.buffer);
  // Emptied even when it held nothing, so a second release of the same handle does nothing.
  sound = {};
}

// The control is part of its sound's buffer; releasing it only lets go of the handle.
void SoundRelease(Sound3DControl& control) {
  control = {};
}

void SoundRelease(SoundListener& listener) {
  if (listener) listener.device->ReleaseListener();
  listener = {};
}

bool SoundIsPlaying(Sound sound) {
  // Compared for equality with the playing flag alone, so a status that also carries the looping
  // flag answers false here and true in SoundIsLooping.
  return StatusOf(sound) == platform::kStatusPlaying;
}

bool SoundIsLooping(Sound sound) {
  return StatusOf(sound) == (platform::kStatusPlaying | platform::kStatusLooping);
}

void SoundSetPosition3D(Sound3DControl control, float x, float y, float z) {
  // Does nothing for an empty control, as after its SoundRelease.
  if (control) control.device->SetPosition3D(control.buffer, x, y, z);
}

void SoundSetMinDistance3D(Sound3DControl control, float distance) {
  if (control) control.device->SetMinDistance3D(control.buffer, distance);
}
