#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/partner/link_routes.h"

constexpr int kLinkChannels = 8;

// One connection of the partner link: its socket, and what has arrived on it
// that does not yet make a whole message.
struct LinkConnection {
  int descriptor = -1;
  // Tells this connection from a later one that reuses its descriptor.
  uint32_t serial = 0;
  // Messages end in a NUL byte; a peer that never sent one is read one
  // message per read.
  bool terminated = false;
  std::string tail;
};

// The socket objects of the link, three per channel: the listener, the
// connection this game opened (as the inviter) and the one it accepted (as
// the invited game). Closed sockets hold -1.
struct LinkSockets {
  bool created = false;
  std::array<int, kLinkChannels> listener{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<bool, kLinkChannels> listenerWatched{};
  std::array<LinkConnection, kLinkChannels> connecting;
  std::array<LinkConnection, kLinkChannels> accepted;
  // Where the invitation channel's connection came from: the one address
  // that may connect the game channels 0 to 6.
  std::string inviterAddress;
  uint32_t nextSerial = 0;
};

// The partner link's part of the game context.
struct PartnerAreas {
  // A listener accepts only while its channel is not busy.
  std::array<bool, kLinkChannels> ChannelBusy{};
  // False: this game connected out (the inviter); true: it accepted (the
  // invited game). Selects the socket every send goes out on.
  bool AcceptedSide = false;
  // The partner's login for the current partner match; it has passed the
  // profile's login rule.
  std::string PartnerLogin;
  struct LinkRoutes LinkRoutes;
  LinkSockets Link;
};
