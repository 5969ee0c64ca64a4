#pragma once

#include <array>
#include <cstdint>

#include "game/sound/sound.h"

// The areas of the screens outside the match: each screen's bank, cursor and
// flags. GameContext gathers them, so every field is reached as ctx.Field.

// A speaker-test clip with its position control.
struct SpeakerTestClip {
  Sound sound;
  Sound3DControl control;
  uint32_t Is3D = 1;
};

struct ScreenAreas {
  // Main menu: hint, ten items, background music and two messages.
  std::array<Sound, 14> MainMenuBank{};
  int32_t MainMenuCursor = 0;
  uint32_t SpellingActive = 0;

  // Difficulty menu: hint, five levels and the way back.
  std::array<Sound, 7> DifficultyBank{};
  int32_t DifficultyCursor = 0;

  // Learn menu and its two lessons; ActiveLesson says who has the keys.
  std::array<Sound, 4> LearnMenuBank{};
  int32_t LearnMenuCursor = 0;
  uint32_t ActiveLesson = 0;
  std::array<Sound, 13> Lesson1Bank{};
  int32_t Lesson1Cursor = 0;
  std::array<Sound, 11> Lesson2Bank{};
  int32_t Lesson2Cursor = 0;

  // Intro, exit sentence and match endings.
  Sound IntroClip;
  Sound EndingClip;

  // Speaker test: front left, front right, rear left, rear right.
  std::array<SpeakerTestClip, 4> SpeakerTestClips{};

  // Joystick test: its bank and one latch per stick direction, in the order of
  // the direction events (left, up, right, down).
  std::array<Sound, 9> JoystickTestBank{};
  std::array<uint8_t, 4> DirectionLatch{};

  // In-match help pages.
  std::array<Sound, 22> HelpClips{};
  int32_t HelpCount = 0;
  int32_t HelpCursor = 0;
  // The state the help was opened over; it gets the keys back on closing.
  uint32_t HelpOpenedFrom = 0;

  // Numbers, words and letters, and the phrase being said with them.
  std::array<Sound, 64> ScoreClips{};
  std::array<int32_t, 20> SayQueue = [] {
    std::array<int32_t, 20> queue;
    queue.fill(-1);
    return queue;
  }();
  int32_t SayCursor = 0;
};
