#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct GameContext;

// The lobby (StateLobby): the players waiting on the web lobby, heard one by
// one; Enter invites one, and an invited player answers Y or N.

enum LobbyClip : size_t {
  LobbyKeysHelp = 0,
  LobbyNoPartner = 1,
  LobbyPartner = 2,
  LobbyReturn = 3,
  LobbyNoInternet = 4,
  LobbyUrlNotOpened = 5,
  LobbyReadFailed = 6,
  LobbyServerError = 7,
  LobbyCantConnectToPartner = 8,
  LobbyYourSelf = 9,
  LobbyMusic = 10,
  LobbyWaitAnswer = 11,
  LobbyQuestion = 12,
  LobbyDeclinedClip = 13,
};

inline constexpr std::array<std::string_view, 14> kLobbyClipNames{
    "level3\\keys.vgz",        "level3\\not_partner.vgz",  "level3\\partner.vgz",
    "level3\\return.vgz",      "level3\\cant_connect.vgz", "level3\\not_url.vgz",
    "level3\\not_partner.vgz", "level3\\error.vgz",        "level3\\cant_connect_to_partner.vgz",
    "level3\\your_self.vgz",   "menu\\bgrn.vgz",           "level3\\wait_answer.vgz",
    "level3\\question.vgz",    "level3\\no.vgz",
};

// The automatic refresh runs when RefreshTicks exceeds this: about every 45 s.
constexpr uint32_t kRefreshAfterTicks = 900;

// Loads the bank, opens the link, starts the speech server and announces the
// player; false when any of it failed (after a web failure the lobby has
// already been left for the main menu).
bool LobbyEnter(GameContext& ctx);
// Back to the main menu; the link is torn down.
void LeaveLobby(GameContext& ctx);
// From the lobby into the partner match; false (and "&" to the partner)
// when the match cannot start.
bool StartPartnerMatch(GameContext& ctx);

void SilenceLobby(GameContext& ctx);
void AnnounceEntry(GameContext& ctx);
void SpeakEntry(GameContext& ctx);

void LobbyKey(GameContext& ctx, uint32_t key);
void LobbyTick(GameContext& ctx);

// The inviter's side once the invitation went out: entry 0 keeps what the
// answer needs.
void RecordInvitation(GameContext& ctx, std::string_view ownLogin, std::string_view secondValue,
                      std::string_view partnerLogin, std::string_view partnerAddress);

// Called by the partner link.
void ReceiveInvitation(GameContext& ctx, std::string_view text);
void PartnerAccepted(GameContext& ctx);
void PartnerDeclined(GameContext& ctx);
void InvitationChannelClosed(GameContext& ctx);
