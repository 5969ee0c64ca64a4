#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "game/sound/sound.h"

constexpr size_t kChatClipCount = 9;

// The chat's part of the game context. `ChatActive` itself lives with the
// game-flow flags, since the key filter reads it.
struct ChatAreas {
  // F3 may close the chat: set when it opens and whenever a message
  // arrives, cleared when the player has sent one (so the partner gets to
  // read and answer first).
  bool ChatMayClose = false;
  // The received messages, oldest first, as they arrived (no prefix).
  std::deque<std::string> History;
  int32_t HistoryCount = 0;
  // The entry read aloud last.
  int32_t HistoryCursor = 0;
  std::array<Sound, kChatClipCount> ChatClips{};
  // The key press before it was an Alt combination: the text that press
  // produces is not typed.
  bool ChatTextSwallowed = false;
};
