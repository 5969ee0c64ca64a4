#include "game/screens/learn_lessons.h"

#include <span>

#include "game/screens/learn_menu.h"
#include "game/context/game_context.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

// What Enter on an entry plays.
struct Demonstration {
  size_t slot;
  int32_t pan;
  bool looped;
};

constexpr std::array<Demonstration, 6> kLesson1Demonstrations{{
    {7, 0, true},                      // steps: the run, until the next key
    {8, platform::kPanLeft, false},    // the ball at the left side
    {9, 0, false},                     // the ball in the middle
    {10, platform::kPanRight, false},  // the ball at the right side
    {11, 0, false},                    // falling
    {12, 0, false},                    // rising
}};

constexpr std::array<Demonstration, 5> kLesson2Demonstrations{{
    {6, 0, true},  // the ball, until the next key
    {7, 0, false},
    {8, 0, false},
    {9, 0, false},
    {10, 0, false},
}};

// One lesson seen through its own bank, cursor and entries; the last entry
// leads back to the learn menu.
struct Lesson {
  std::span<Sound> bank;
  std::span<const std::string_view> names;
  int32_t& cursor;
  std::span<const Demonstration> demonstrations;
  int32_t BackEntry() const { return int32_t(demonstrations.size()); }
};

Lesson LessonOf(GameContext& ctx, uint32_t lesson) {
  if (lesson == 1) {
    return Lesson{ctx.Lesson1Bank, kLesson1ClipNames, ctx.Lesson1Cursor, kLesson1Demonstrations};
  }
  return Lesson{ctx.Lesson2Bank, kLesson2ClipNames, ctx.Lesson2Cursor, kLesson2Demonstrations};
}

void Announce(const Lesson& lesson) {
  PlayBankItem(lesson.bank, size_t(lesson.cursor));
}

void Demonstrate(const Lesson& lesson) {
  StopBank(lesson.bank);
  const Demonstration& demo = lesson.demonstrations[size_t(lesson.cursor)];
  const Sound sound = lesson.bank[demo.slot];
  if (demo.looped) {
    SoundLoop(sound, demo.pan, 0);
  } else {
    SoundPlay(sound, demo.pan, 0);
  }
}

void LeaveLesson(GameContext& ctx, const Lesson& lesson) {
  StopBank(lesson.bank);
  ReleaseBank(lesson.bank);
  ReturnToLearnMenu(ctx);
}

}  // namespace

bool EnterLesson(GameContext& ctx, uint32_t lessonNumber) {
  const Lesson lesson = LessonOf(ctx, lessonNumber);
  lesson.cursor = 0;
  if (!LoadBank(ctx, lesson.bank, lesson.names)) return false;
  Announce(lesson);
  return true;
}

void LessonKey(GameContext& ctx, uint32_t key) {
  const Lesson lesson = LessonOf(ctx, ctx.ActiveLesson);
  switch (key) {
    case platform::vk::kUp:
      lesson.cursor = lesson.cursor == 0 ? lesson.BackEntry() : lesson.cursor - 1;
      Announce(lesson);
      break;
    case platform::vk::kDown:
      lesson.cursor = lesson.cursor == lesson.BackEntry() ? 0 : lesson.cursor + 1;
      Announce(lesson);
      break;
    case platform::vk::kEnter:
      if (lesson.cursor == lesson.BackEntry()) {
        LeaveLesson(ctx, lesson);
      } else {
        Demonstrate(lesson);
      }
      break;
    case platform::vk::kEscape:
      LeaveLesson(ctx, lesson);
      break;
    default:
      break;
  }
}
