#pragma once

#include <string>
#include <string_view>

struct GameContext;

// The partner link: eight TCP channels between two games, on ports 2300 to
// 2307 of the invited game. The inviter opens every connection: channel 7
// with the invitation, channels 0 to 6 once the invited player said yes.
// What arrives is handed on through ctx.LinkRoutes (game/partner/link_routes.h).
//
// Channels: 0 game (hello, score, quit), 1 chat from the invited game,
// 2 chat from the inviter, 3 events, 4 pause, 5 strokes, 6 serve,
// 7 invitation, answer and record request.

constexpr int kChatChannel = 1;  // ChannelSend(ctx, kChatChannel, ...) sends chat; 2 means chat too
constexpr int kInvitationChannel = 7;
constexpr int kFirstLinkPort = 2300;

// The longest texts that fit the link's buffers.
constexpr size_t kMaxMessageLength = 999;
constexpr size_t kMaxHandshakeLength = 199;
constexpr size_t kMaxAddressLength = 99;

// How long a connect or a send may hold the game.
constexpr unsigned kLinkWaitMs = 3000;

// Makes a fresh, unopened link; false when there is no network service.
bool NetworkCreate(GameContext& ctx);
// Listeners on ports 2300 to 2307 of ctx.LinkAddress (empty: every local
// address); stops at the first that fails, leaving the ones before it open.
bool NetworkListen(GameContext& ctx);
// Connects channel 7 to the partner and sends "!ownLogin|first|last".
bool SendInvitation(GameContext& ctx, std::string_view partnerLogin,
                    std::string_view partnerAddress, std::string_view ownLogin,
                    std::string_view secondField);
// Connects channels 0 to 6 to the partner and sends the hello
// "!helloFirst|helloSecond" on channel 0.
bool ConnectGameChannels(GameContext& ctx, std::string_view partnerLogin,
                         std::string_view partnerAddress, std::string_view helloFirst,
                         std::string_view helloSecond);
// One message on the socket this side uses for the channel (1 and 2 both
// mean the chat). False when the text is too long or the socket is not
// connected; nothing is retried.
bool ChannelSend(GameContext& ctx, int channel, std::string_view text);
// The invited game's answer to the hello; true once the match has started.
bool ReceiveHello(GameContext& ctx, std::string_view text);
// Closes every socket; also asks the speech server to quit and takes the
// player off the web lobby. Safe to repeat.
void NetworkTeardown(GameContext& ctx);
// The main loop's hand-over of a readable descriptor; true when it was one
// of the link's.
bool HandleLinkReadable(GameContext& ctx, int descriptor);

// Which of a channel's sockets received a message: the one this game opened
// as the inviter, or the one it accepted as the invited game.
enum class LinkSide { Connecting, Accepted };

// The receiving rules of every channel, over the context alone: what one
// whole message does at this game. No socket is read here.
void RouteLinkMessage(GameContext& ctx, int channel, LinkSide side, std::string_view text);
