#pragma once

#include <string_view>

struct GameContext;

// Where the partner link hands what arrives: the lobby, the partner match,
// the chat, the web lobby and the speech link. The link includes none of
// them; the shell fills this table once at startup (WirePartnerLink) and
// tests fill it with recorders. A route left empty means that module is
// absent: the message is ignored, and a route that answers counts as false.
struct LinkRoutes {
  // Lobby screen
  void (*ReceiveInvitation)(GameContext&, std::string_view rest) = nullptr;
  void (*PartnerAccepted)(GameContext&) = nullptr;
  void (*PartnerDeclined)(GameContext&) = nullptr;
  void (*InvitationChannelClosed)(GameContext&) = nullptr;
  bool (*StartPartnerMatch)(GameContext&) = nullptr;
  void (*LeaveLobby)(GameContext&) = nullptr;
  // Web lobby
  bool (*LobbyRemove)(GameContext&) = nullptr;
  // Speech link
  void (*QuitSpeechServer)(GameContext&) = nullptr;
  // Partner match
  void (*PartnerLost)(GameContext&) = nullptr;
  void (*ReceiveScore)(GameContext&, std::string_view text) = nullptr;
  void (*ReceivePartnerEvent)(GameContext&, std::string_view text) = nullptr;
  void (*PausePartnerMatch)(GameContext&) = nullptr;
  void (*ResumePartnerMatch)(GameContext&) = nullptr;
  void (*PlaceBall)(GameContext&, int h, int p, bool fromPartner) = nullptr;
  // Partner record
  void (*LoadPartnerRecord)(GameContext&) = nullptr;
  // Chat
  bool (*ChatOpen)(GameContext&) = nullptr;
  void (*ChatClose)(GameContext&) = nullptr;
  void (*ChatReceive)(GameContext&, std::string_view text) = nullptr;
  // "$1": the partner has started writing (true); "$2": stopped (false).
  void (*ChatPartnerWriting)(GameContext&, bool writing) = nullptr;
};
