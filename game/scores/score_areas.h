#pragma once

#include <array>
#include <string>

#include "game/sound/sound.h"

constexpr size_t kSendScoreClipCount = 3;

// The score-sending screen's part of the game context.
struct ScoreAreas {
  // Loaded on entry to the screen, released when it is left.
  std::array<Sound, kSendScoreClipCount> SendScoreClips{};
  // The submit address while it is built, then the place query.
  std::string ScoreRequest;
};
