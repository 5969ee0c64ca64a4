#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/sound/sound.h"

// The fields of the web lobby, the lobby screen and the connection check.
// GameContext gathers them, so every field is reached as ctx.Field.

// One player of the lobby's list. Login "0" is the placeholder of an empty
// list; an empty Login is announced like the way back to the main menu.
// Address is only written when an invitation goes out.
struct PartnerEntry {
  std::string Login;
  std::string FirstName;
  std::string LastName;
  std::string Address;
};

inline constexpr size_t kPartnerListSize = 1000;
// The position after the last entry is the way back, so one entry fewer than
// the list holds can come from the server.
inline constexpr int32_t kMostListedPartners = int32_t(kPartnerListSize) - 1;

struct LobbyAreas {
  std::array<Sound, 14> LobbyClips{};
  std::array<PartnerEntry, kPartnerListSize> PartnerList{};
  int32_t PartnerCount = 1;
  // -1 until the key help has ended; PartnerCount is the way back.
  int32_t PartnerCursor = -1;
  int32_t PreviousPartnerCount = -1;

  bool InvitationSent = false;
  bool QuestionPlaying = false;
  bool AnswerPending = false;
  bool Declined = false;
  bool NameSpellPending = false;
  uint32_t LobbySpellingActive = 0;
  uint32_t RefreshTicks = 0;

  // The connection check's one question.
  std::array<Sound, 1> ConnectionCheckBank{};
};
