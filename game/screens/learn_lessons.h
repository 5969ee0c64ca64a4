#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct GameContext;

// The two lessons of the learn menu: each entry describes a sound in words,
// and Enter plays the sound itself, from the file the match uses.

inline constexpr std::array<std::string_view, 13> kLesson1ClipNames{
    "learn\\level1\\steps.vgz",
    "learn\\level1\\left.vgz",
    "learn\\level1\\middle.vgz",
    "learn\\level1\\right.vgz",
    "learn\\level1\\fall.vgz",
    "learn\\level1\\rise.vgz",
    "game\\return_to_preview_menu.vgz",
    "Level1\\run.vgz",
    "Level1\\side1.vgz",
    "Level1\\middle.vgz",
    "Level1\\side1.vgz",
    "Level1\\fall.vgz",
    "Level1\\up.vgz",
};

inline constexpr std::array<std::string_view, 11> kLesson2ClipNames{
    "learn\\level2\\ball.vgz", "learn\\level2\\return.vgz", "learn\\level2\\fail.vgz",
    "learn\\level2\\earn.vgz", "learn\\level2\\lose.vgz",   "game\\return_to_preview_menu.vgz",
    "Level1\\ball.vgz",        "Level1\\blow.vgz",          "Level1\\err.vgz",
    "Level1\\success.vgz",     "Level1\\miss.vgz",
};

// Lesson 1 or 2: loads its bank and says its first entry; false when a clip is missing.
bool EnterLesson(GameContext& ctx, uint32_t lesson);
// The keys of the lesson named by ActiveLesson.
void LessonKey(GameContext& ctx, uint32_t key);
