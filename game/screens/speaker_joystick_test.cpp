/*
 * Runs two checks on the shared GameContext. The speaker test loads four 3D clips into
 * ctx.SpeakerTestClips, plays each at its placement in turn while the game blocks, then releases
 * them and returns to the main menu. The joystick test loads a nine-clip bank and speaks each
 * direction once until its axis is centred again. It plays a button clip for each button event
 * that reaches it, and leaves on Escape.
 */
#include "game/screens/speaker_joystick_test.h"

#include "game/screens/main_menu.h"
#include "game/screens/spoken_menu.h"
#include "game/context/game_context.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

constexpr float kSpeakerMinDistance = 10.0f;
constexpr uint32_t kPauseAfterSpeakerMs = 1000;

void ReleaseSpeakerClips(GameContext& ctx) {
  for (SpeakerTestClip& clip : ctx.SpeakerTestClips) {
    SoundRelease(clip.control);
    SoundRelease(clip.sound);
  }
}

// All four or none: a clip that fails takes the others with it.
bool LoadSpeakerClips(GameContext& ctx) {
  for (size_t i = 0; i < kSpeakerPlacements.size(); ++i) {
    SpeakerTestClip& clip = ctx.SpeakerTestClips[i];
    clip.sound = LoadSound3D(ctx, kSpeakerPlacements[i].clip);
    clip.control = GetSound3DControl(clip.sound);
    if (!clip.sound || !clip.control) {
      // Releases every slot, including the ones this call has not reached yet.
      ReleaseSpeakerClips(ctx);
      return false;
    }
  }
  return true;
}

void PlaceAndPlay(const SpeakerTestClip& clip, const SpeakerPlacement& place) {
  SoundSetMinDistance3D(clip.control, kSpeakerMinDistance);
  SoundSetPosition3D(clip.control, place.x, place.y, place.z);
  // Blocks until the clip ends; with the pause below, each speaker is followed by one second of
  // silence.
  SoundPlayAndWait(clip.sound, 0, 0);
  PauseGame(kPauseAfterSpeakerMs);
}

void ClearLatches(GameContext& ctx) {
  ctx.DirectionLatch.fill(0);
}

// The latch of a direction event (left, up, right, down).
uint8_t& LatchOf(GameContext& ctx, int direction) {
  // Direction events run from JoystickLeft (1) to JoystickDown (4), so Left uses latch 0 and Down
  // latch 3.
  return ctx.DirectionLatch[size_t(direction - JoystickLeft)];
}

// A held stick is reported on every poll; it is named once until centred.
void SayDirectionOnce(GameContext& ctx, int direction) {
  uint8_t& latch = LatchOf(ctx, direction);
  if (latch) return;
  latch = 1;
  // The bank index is the event number itself: slots 1 to 4 are the direction clips after the
  // slot-0 hint.
  SoundPlay(ctx.JoystickTestBank[size_t(direction)], 0, 0);
}

}  // namespace

bool RunSpeakerTest(GameContext& ctx) {
  ReleaseSpeakerClips(ctx);
  if (!LoadSpeakerClips(ctx)) return false;
  for (size_t i = 0; i < kSpeakerPlacements.size(); ++i) {
    PlaceAndPlay(ctx.SpeakerTestClips[i], kSpeakerPlacements[i]);
  }
  ReleaseSpeakerClips(ctx);
  ReturnToMainMenu(ctx);
  return true;
}

bool EnterJoystickTest(GameContext& ctx) {
  if (!LoadBank(ctx, ctx.JoystickTestBank, kJoystickTestClipNames)) return false;
  // Cleared on entry so that a latch left set on an earlier visit does not silence the first push.
  ClearLatches(ctx);
  SoundPlay(ctx.JoystickTestBank[0], 0, 0);
  return true;
}

void JoystickTestKey(GameContext& ctx, uint32_t key) {
  if (key != platform::vk::kEscape) return;
  StopBank(ctx.JoystickTestBank);
  ReleaseBank(ctx.JoystickTestBank);
  ReturnToMainMenu(ctx);
}

void JoystickTestEvent(GameContext& ctx, int event) {
  switch (event) {
    case JoystickCentredVertically:
      // Centring one axis re-arms only that axis's two directions.
      LatchOf(ctx, JoystickUp) = 0;
      LatchOf(ctx, JoystickDown) = 0;
      break;
    case JoystickCentredHorizontally:
      LatchOf(ctx, JoystickLeft) = 0;
      LatchOf(ctx, JoystickRight) = 0;
      break;
    case JoystickLeft:
    case JoystickUp:
    case JoystickRight:
    case JoystickDown:
      SayDirectionOnce(ctx, event);
      break;
    default:
      if (event >= JoystickButton0 && event <= JoystickButton3) {
        // Button events 5 to 8 are the bank slots of b0 to b3.
        PlayBankItem(ctx.JoystickTestBank, size_t(event));
      }
      break;
  }
}
