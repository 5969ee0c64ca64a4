#include "game/partner/partner_link.h"

#include <array>
#include <initializer_list>
#include <string>

#include "game/context/game_context.h"
#include "platform/audio/audio_device.h"
#include "platform/network/network.h"
#include "platform/registry.h"
#include "platform/window/window.h"
#include "profile/profile.h"

namespace {

constexpr int kGameChannel = 0;
constexpr int kChatFromInvited = 1;
constexpr int kChatFromInviter = 2;
constexpr int kBacklog = 5;
constexpr size_t kReadSize = 4096;
constexpr size_t kChatReadSize = 5000;
constexpr char kTerminator = '\0';
constexpr const char* kAlertWave = "level3/reminder.wav";

// The families of receiving rules. A socket that only sends reads nothing.
enum class Rules {
  None,
  GameInviter,
  GameInvited,
  Chat,
  Events,
  Pause,
  Strokes,
  Serve,
  InvitationInviter,
  InvitationInvited,
};

// The three sockets of every channel and the rules each reads with. Every
// channel has a listener on port 2300 + channel (ServerSocket, ServerSocket1
// to ServerSocket7 in the names these sockets have always had); the inviter
// connects (ClientSocket...), the invited game accepts (ReceiveSocket...).
// Channels 1 and 2 are one chat channel: one connection each way.
struct ChannelRole {
  Rules connecting;
  Rules accepted;
};

constexpr std::array<ChannelRole, kLinkChannels> kChannels = {{
    {Rules::GameInviter, Rules::GameInvited},  // 0 ClientSocket, ReceiveSocket
    {Rules::Chat, Rules::None},                // 1 ClientSocket1 reads, ReceiveSocket1 sends
    {Rules::None, Rules::Chat},                // 2 ClientSocket2 sends, ReceiveSocket2 reads
    {Rules::Events, Rules::Events},            // 3
    {Rules::Pause, Rules::Pause},              // 4
    {Rules::Strokes, Rules::Strokes},          // 5
    {Rules::Serve, Rules::Serve},              // 6
    {Rules::InvitationInviter, Rules::InvitationInvited},  // 7 ClientSocket7, ReceiveSocket7
}};

platform::Network* Net() {
  return platform::Registry().network;
}

bool InLobby(const GameContext& ctx) {
  return ctx.GameState == StateLobby;
}

bool InPartnerMatch(const GameContext& ctx) {
  return ctx.GameState == StateMatchPartner || ctx.GameState == StateChat;
}

char First(std::string_view text) {
  return text.empty() ? '\0' : text[0];
}
char Second(std::string_view text) {
  return text.size() < 2 ? '\0' : text[1];
}

// Texts are formatted as C strings: a NUL byte ends them.
std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::string Handshake(std::initializer_list<std::string_view> fields) {
  std::string text = "!";
  for (std::string_view field : fields) {
    if (text.size() > 1) text += '|';
    text += UpToNul(field);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Receiving rules

void GameInviterRules(GameContext& ctx, std::string_view text) {
  const LinkRoutes& to = ctx.LinkRoutes;
  switch (First(text)) {
    case '@':
      ctx.iServe = 1;
      break;
    case '^':
      if (to.ReceiveScore) to.ReceiveScore(ctx, text);
      break;
    case '&':
      if (to.PartnerLost) to.PartnerLost(ctx);
      break;
  }
}

// The hello starts a match only from the lobby: a second one, or one after
// the lobby is gone, must not start another.
void GameInvitedRules(GameContext& ctx, std::string_view text) {
  if (First(text) == '!' && InLobby(ctx)) {
    if (!ReceiveHello(ctx, text)) {
      if (ctx.LinkRoutes.LeaveLobby) ctx.LinkRoutes.LeaveLobby(ctx);
      return;
    }
    ctx.iServe = 0;
  }
  GameInviterRules(ctx, text);
}

void ChatRules(GameContext& ctx, std::string_view text) {
  const LinkRoutes& to = ctx.LinkRoutes;
  switch (First(text)) {
    case '#':
      if (to.ChatOpen && !to.ChatOpen(ctx)) ChannelSend(ctx, kChatChannel, "~");
      break;
    case '~':
      if (to.ChatClose) to.ChatClose(ctx);
      break;
    case '$':
      if (to.ChatPartnerWriting && (Second(text) == '1' || Second(text) == '2'))
        to.ChatPartnerWriting(ctx, Second(text) == '1');
      break;
    default:
      if (to.ChatReceive) to.ChatReceive(ctx, text);
      break;
  }
}

void EventRules(GameContext& ctx, std::string_view text) {
  if (First(text) == '*' && Second(text) == '3' && ctx.LinkRoutes.ReceivePartnerEvent)
    ctx.LinkRoutes.ReceivePartnerEvent(ctx, text);
}

void PauseRules(GameContext& ctx, std::string_view text) {
  if (First(text) != '*') return;
  if (Second(text) == '1' && ctx.LinkRoutes.PausePartnerMatch)
    ctx.LinkRoutes.PausePartnerMatch(ctx);
  if (Second(text) == '2' && ctx.LinkRoutes.ResumePartnerMatch)
    ctx.LinkRoutes.ResumePartnerMatch(ctx);
}

// "#hp": the partner's stroke. Without both digits there is no ball to place.
void StrokeRules(GameContext& ctx, std::string_view text) {
  if (First(text) != '#' || text.size() < 3 || !ctx.LinkRoutes.PlaceBall) return;
  ctx.LinkRoutes.PlaceBall(ctx, text[1] - '0', text[2] - '0', true);
}

void ServeRules(GameContext& ctx, std::string_view text) {
  if (First(text) != '$') return;
  if (Second(text) == '1') {
    ctx.iServe = 1;
    ctx.serveReady = -1;
  } else if (Second(text) == '2') {
    ctx.iServe = 0;
    ctx.serveReady = 0;
  }
}

// The answer belongs to the lobby that waits for it; a late "1" must not
// connect the game channels a second time.
void InvitationInviterRules(GameContext& ctx, std::string_view text) {
  const LinkRoutes& to = ctx.LinkRoutes;
  if (First(text) == '1' && InLobby(ctx) && to.PartnerAccepted) to.PartnerAccepted(ctx);
  if (First(text) == '2' && InLobby(ctx) && to.PartnerDeclined) to.PartnerDeclined(ctx);
  if (First(text) == '#' && to.LoadPartnerRecord) to.LoadPartnerRecord(ctx);
}

// Outside the lobby an invitation finds no lobby to ask the player, and must
// not switch this game's sends over to the accepted sockets.
void InvitationInvitedRules(GameContext& ctx, std::string_view text) {
  const LinkRoutes& to = ctx.LinkRoutes;
  const bool inLobby = InLobby(ctx);
  if (inLobby && First(text) == '!') {
    text.remove_prefix(1);
    if (to.ReceiveInvitation) to.ReceiveInvitation(ctx, text);
  }
  if (First(text) == '#' && to.LoadPartnerRecord) to.LoadPartnerRecord(ctx);
  if (!inLobby) return;
  ctx.AcceptedSide = true;
  ctx.InvitationExchanged = true;
}

Rules RulesOf(int channel, LinkSide side) {
  const ChannelRole& role = kChannels[size_t(channel)];
  return side == LinkSide::Connecting ? role.connecting : role.accepted;
}

// ---------------------------------------------------------------------------
// Sockets

LinkConnection& ConnectionOf(GameContext& ctx, int channel, LinkSide side) {
  return side == LinkSide::Connecting ? ctx.Link.connecting[size_t(channel)]
                                      : ctx.Link.accepted[size_t(channel)];
}

void Watch(GameContext& ctx, int descriptor) {
  if (ctx.MainWindow) ctx.MainWindow->WatchDescriptor(descriptor);
}

void Unwatch(GameContext& ctx, int descriptor) {
  if (ctx.MainWindow) ctx.MainWindow->UnwatchDescriptor(descriptor);
}

void Adopt(GameContext& ctx, LinkConnection& connection, int descriptor) {
  connection = LinkConnection{};
  connection.descriptor = descriptor;
  connection.serial = ++ctx.Link.nextSerial;
  Watch(ctx, descriptor);
}

void CloseConnection(GameContext& ctx, LinkConnection& connection) {
  if (connection.descriptor < 0) return;
  Unwatch(ctx, connection.descriptor);
  Net()->Close(connection.descriptor);
  connection = LinkConnection{};
}

bool StillOpen(GameContext& ctx, int channel, LinkSide side, uint32_t serial) {
  const LinkConnection& connection = ConnectionOf(ctx, channel, side);
  return connection.descriptor >= 0 && connection.serial == serial;
}

// A listener is watched only while it has something to do, so that a
// connection left waiting in its backlog does not wake the game again and
// again. During a match the invitation channel's listener is watched even
// when busy: a third game's connection is taken and closed at once.
bool ListenerWanted(const GameContext& ctx, int channel) {
  if (ctx.Link.listener[size_t(channel)] < 0) return false;
  const bool busy = ctx.ChannelBusy[size_t(channel)];
  if (channel == kInvitationChannel) return !busy || InPartnerMatch(ctx);
  return !busy && !InPartnerMatch(ctx);
}

void UpdateListenerWatches(GameContext& ctx) {
  for (int channel = 0; channel < kLinkChannels; ++channel) {
    const bool wanted = ListenerWanted(ctx, channel);
    bool& watched = ctx.Link.listenerWatched[size_t(channel)];
    if (wanted == watched) continue;
    const int listener = ctx.Link.listener[size_t(channel)];
    if (wanted)
      Watch(ctx, listener);
    else if (listener >= 0)
      Unwatch(ctx, listener);
    watched = wanted;
  }
}

void CloseListener(GameContext& ctx, int channel) {
  int& listener = ctx.Link.listener[size_t(channel)];
  if (listener < 0) return;
  if (ctx.Link.listenerWatched[size_t(channel)]) Unwatch(ctx, listener);
  ctx.Link.listenerWatched[size_t(channel)] = false;
  Net()->Close(listener);
  listener = -1;
}

void CloseAllSockets(GameContext& ctx) {
  for (int channel = 0; channel < kLinkChannels; ++channel) {
    ctx.ChannelBusy[size_t(channel)] = false;
    CloseListener(ctx, channel);
    CloseConnection(ctx, ctx.Link.connecting[size_t(channel)]);
    CloseConnection(ctx, ctx.Link.accepted[size_t(channel)]);
  }
  ctx.Link.inviterAddress.clear();
  ctx.Link.created = false;
}

bool OpenConnection(GameContext& ctx, int channel, std::string_view address) {
  LinkConnection& connection = ctx.Link.connecting[size_t(channel)];
  CloseConnection(ctx, connection);
  const int descriptor = Net()->Connect(std::string(address), uint16_t(kFirstLinkPort + channel),
                                        ctx.LinkAddress, kLinkWaitMs);
  if (descriptor < 0) return false;
  Adopt(ctx, connection, descriptor);
  return true;
}

// The text and its terminator, in one send.
bool SendMessage(const LinkConnection& connection, std::string_view text) {
  if (connection.descriptor < 0 || text.size() > kMaxMessageLength) return false;
  std::array<char, kMaxMessageLength + 1> wire;
  text.copy(wire.data(), text.size());
  wire[text.size()] = kTerminator;
  return Net()->SendAll(connection.descriptor, std::string_view(wire.data(), text.size() + 1),
                        kLinkWaitMs);
}

// The alert file, through the sound layer's plain wave player.
void PlayAlert(GameContext& ctx, bool wait) {
  platform::AudioDevice* device = ctx.SoundDevice ? ctx.SoundDevice : platform::Registry().audio;
  if (device) device->PlayWaveFile(ctx.BasePath + kAlertWave, wait);
}

// ---------------------------------------------------------------------------
// Notifications

void RefuseWaitingConnections(GameContext& ctx, int channel) {
  std::string peer;
  for (int descriptor; (descriptor = Net()->Accept(ctx.Link.listener[size_t(channel)], peer)) >= 0;)
    Net()->Close(descriptor);
}

void OnAccept(GameContext& ctx, int channel) {
  if (InPartnerMatch(ctx)) {
    if (channel == kInvitationChannel) RefuseWaitingConnections(ctx, channel);
    return;
  }
  if (ctx.ChannelBusy[size_t(channel)]) return;
  std::string peer;
  const int descriptor = Net()->Accept(ctx.Link.listener[size_t(channel)], peer);
  if (descriptor < 0) return;
  if (channel != kInvitationChannel && peer != ctx.Link.inviterAddress) {
    Net()->Close(descriptor);
    return;
  }
  LinkConnection& connection = ctx.Link.accepted[size_t(channel)];
  CloseConnection(ctx, connection);
  Adopt(ctx, connection, descriptor);
  ctx.ChannelBusy[size_t(channel)] = true;
  if (channel == kInvitationChannel) ctx.Link.inviterAddress = peer;
  UpdateListenerWatches(ctx);
  if (channel == kGameChannel && !ctx.InvitationExchanged) PlayAlert(ctx, false);
  if (channel == kInvitationChannel) PlayAlert(ctx, true);
}

// Connections that waited while the game was busy are taken before anything
// is read: the partner opened them before it sent what is about to be read.
void AcceptWaiting(GameContext& ctx) {
  for (int channel = 0; channel < kLinkChannels; ++channel) {
    if (ctx.Link.listenerWatched[size_t(channel)]) OnAccept(ctx, channel);
  }
}

// The game channels report a lost partner, except in the lobby, where there
// is no match to lose: the lobby is left as when the invitation channel closes.
void OnClose(GameContext& ctx, int channel, LinkSide side) {
  CloseConnection(ctx, ConnectionOf(ctx, channel, side));
  const LinkRoutes& to = ctx.LinkRoutes;
  if (channel == kInvitationChannel) {
    if (to.InvitationChannelClosed) to.InvitationChannelClosed(ctx);
    if (side == LinkSide::Accepted) {
      ctx.ChannelBusy[kInvitationChannel] = false;
      UpdateListenerWatches(ctx);
    }
    return;
  }
  if (InLobby(ctx)) {
    if (to.LeaveLobby) to.LeaveLobby(ctx);
  } else if (to.PartnerLost) {
    to.PartnerLost(ctx);
  }
}

// Splits what arrived into messages at their NUL bytes, keeping an unfinished
// tail for the next read. A read on a connection that never carried a NUL is
// one whole message, as older games send them. Any rule may close this very
// connection (or the whole link); the rest of the read is then dropped.
void Deliver(GameContext& ctx, int channel, LinkSide side, std::string_view bytes) {
  LinkConnection& connection = ConnectionOf(ctx, channel, side);
  if (!connection.terminated && bytes.find(kTerminator) == std::string_view::npos) {
    RouteLinkMessage(ctx, channel, side, bytes);
    return;
  }
  const uint32_t serial = connection.serial;
  connection.terminated = true;
  std::string pending = std::move(connection.tail);
  connection.tail.clear();
  pending.append(bytes);
  size_t start = 0;
  for (size_t end; (end = pending.find(kTerminator, start)) != std::string::npos; start = end + 1) {
    RouteLinkMessage(ctx, channel, side, std::string_view(pending).substr(start, end - start));
    if (!StillOpen(ctx, channel, side, serial)) return;
  }
  pending.erase(0, start);
  if (pending.size() > kMaxMessageLength) {
    OnClose(ctx, channel, side);
    return;
  }
  ConnectionOf(ctx, channel, side).tail = std::move(pending);
}

void OnReadable(GameContext& ctx, int channel, LinkSide side) {
  const Rules rules = RulesOf(channel, side);
  std::array<char, kChatReadSize> buffer;
  const size_t size = rules == Rules::Chat ? kChatReadSize : kReadSize;
  const platform::Received got =
      Net()->Receive(ConnectionOf(ctx, channel, side).descriptor, std::span(buffer.data(), size));
  if (got.kind == platform::Received::Kind::Closed) OnClose(ctx, channel, side);
  if (got.kind != platform::Received::Kind::Data || rules == Rules::None) return;
  Deliver(ctx, channel, side, std::string_view(buffer.data(), got.count));
}

}  // namespace

void RouteLinkMessage(GameContext& ctx, int channel, LinkSide side, std::string_view text) {
  if (channel < 0 || channel >= kLinkChannels) return;
  switch (RulesOf(channel, side)) {
    case Rules::None:
      break;
    case Rules::GameInviter:
      GameInviterRules(ctx, text);
      break;
    case Rules::GameInvited:
      GameInvitedRules(ctx, text);
      break;
    case Rules::Chat:
      ChatRules(ctx, text);
      break;
    case Rules::Events:
      EventRules(ctx, text);
      break;
    case Rules::Pause:
      PauseRules(ctx, text);
      break;
    case Rules::Strokes:
      StrokeRules(ctx, text);
      break;
    case Rules::Serve:
      ServeRules(ctx, text);
      break;
    case Rules::InvitationInviter:
      InvitationInviterRules(ctx, text);
      break;
    case Rules::InvitationInvited:
      InvitationInvitedRules(ctx, text);
      break;
  }
}

bool NetworkCreate(GameContext& ctx) {
  if (!Net()) return false;
  CloseAllSockets(ctx);
  ctx.Link.created = true;
  return true;
}

bool NetworkListen(GameContext& ctx) {
  if (!ctx.Link.created) return false;
  for (int channel = 0; channel < kLinkChannels; ++channel) {
    CloseListener(ctx, channel);
    const int listener =
        Net()->Listen(ctx.LinkAddress, uint16_t(kFirstLinkPort + channel), kBacklog);
    if (listener < 0) return false;
    ctx.Link.listener[size_t(channel)] = listener;
    UpdateListenerWatches(ctx);
  }
  return true;
}

bool SendInvitation(GameContext& ctx, std::string_view, std::string_view partnerAddress,
                    std::string_view ownLogin, std::string_view) {
  const std::string invitation = Handshake({ownLogin, ctx.PlayerFirstName, ctx.PlayerLastName});
  const std::string_view address = UpToNul(partnerAddress);
  if (!ctx.Link.created || invitation.size() > kMaxHandshakeLength ||
      address.size() > kMaxAddressLength)
    return false;
  if (!OpenConnection(ctx, kInvitationChannel, address)) return false;
  return SendMessage(ctx.Link.connecting[kInvitationChannel], invitation);
}

bool ConnectGameChannels(GameContext& ctx, std::string_view partnerLogin,
                         std::string_view partnerAddress, std::string_view helloFirst,
                         std::string_view helloSecond) {
  const std::string hello = Handshake({helloFirst, helloSecond});
  const std::string_view login = UpToNul(partnerLogin);
  const std::string_view address = UpToNul(partnerAddress);
  if (!ctx.Link.created || !profile::IsValidLogin(login) || hello.size() > kMaxHandshakeLength ||
      address.size() > kMaxAddressLength)
    return false;
  ctx.PartnerLogin = login;
  for (int channel = 0; channel < kInvitationChannel; ++channel) {
    if (!OpenConnection(ctx, channel, address)) return false;
  }
  if (!SendMessage(ctx.Link.connecting[kGameChannel], hello)) return false;
  for (int channel = 0; channel < kInvitationChannel; ++channel)
    ctx.ChannelBusy[size_t(channel)] = true;
  ctx.AcceptedSide = false;
  UpdateListenerWatches(ctx);
  return true;
}

bool ChannelSend(GameContext& ctx, int channel, std::string_view text) {
  text = UpToNul(text);
  if (channel < 0 || channel >= kLinkChannels || text.size() > kMaxMessageLength) return false;
  const bool chat = channel == kChatFromInvited || channel == kChatFromInviter;
  if (chat) channel = ctx.AcceptedSide ? kChatFromInvited : kChatFromInviter;
  const LinkSide side = ctx.AcceptedSide ? LinkSide::Accepted : LinkSide::Connecting;
  return SendMessage(ConnectionOf(ctx, channel, side), text);
}

bool ReceiveHello(GameContext& ctx, std::string_view text) {
  if (!text.empty()) text.remove_prefix(1);
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return false;
  const std::string_view login = text.substr(0, bar);
  if (!profile::IsValidLogin(login)) return false;
  ctx.PartnerLogin = login;
  if (!ctx.LinkRoutes.StartPartnerMatch || !ctx.LinkRoutes.StartPartnerMatch(ctx)) return false;
  ctx.AcceptedSide = true;
  return true;
}

void NetworkTeardown(GameContext& ctx) {
  ctx.InvitationExchanged = false;
  if (ctx.LinkRoutes.QuitSpeechServer) ctx.LinkRoutes.QuitSpeechServer(ctx);
  CloseAllSockets(ctx);
  if (ctx.LinkRoutes.LobbyRemove) ctx.LinkRoutes.LobbyRemove(ctx);
}

bool HandleLinkReadable(GameContext& ctx, int descriptor) {
  if (!ctx.Link.created || descriptor < 0) return false;
  UpdateListenerWatches(ctx);
  for (int channel = 0; channel < kLinkChannels; ++channel) {
    if (ctx.Link.listener[size_t(channel)] != descriptor) continue;
    OnAccept(ctx, channel);
    UpdateListenerWatches(ctx);
    return true;
  }
  for (LinkSide side : {LinkSide::Connecting, LinkSide::Accepted}) {
    for (int channel = 0; channel < kLinkChannels; ++channel) {
      if (ConnectionOf(ctx, channel, side).descriptor != descriptor) continue;
      AcceptWaiting(ctx);
      if (ConnectionOf(ctx, channel, side).descriptor == descriptor) OnReadable(ctx, channel, side);
      UpdateListenerWatches(ctx);
      return true;
    }
  }
  return false;
}
