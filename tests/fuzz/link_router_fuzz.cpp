// What the partner link does with any message on any channel, received by
// either of a channel's sockets, in any game state: a run of messages, each
// a header byte (channel, side, state, what the modules answer), a length
// byte and the text. The modules behind the routes do what the real ones
// do to the link (the match starts, a lost partner tears the link down) and
// check what the link promises them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "game/context/game_context.h"
#include "game/partner/partner_link.h"
#include "platform/registry.h"
#include "profile/profile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr uint32_t kStates[] = {StateLobby, StateMatchPartner, StateChat, StateMainMenu};

// Set for each message: what the routes answer and how long the text is.
bool gChatOpens = false;
bool gMatchStarts = false;
size_t gTextLength = 0;
volatile char gSink = 0;

// Reads every byte it is handed, so that a view past the message shows.
void Touch(std::string_view text) {
  for (char c : text) gSink = char(gSink ^ c);
}

void OnlyInLobby(GameContext& ctx) {
  Require(ctx.GameState == StateLobby);
}

void FillRoutes(LinkRoutes& r) {
  r.ReceiveInvitation = [](GameContext& ctx, std::string_view rest) {
    OnlyInLobby(ctx);
    Touch(rest);
  };
  r.PartnerAccepted = OnlyInLobby;
  r.PartnerDeclined = OnlyInLobby;
  r.InvitationChannelClosed = [](GameContext&) {};
  r.StartPartnerMatch = [](GameContext& ctx) {
    OnlyInLobby(ctx);
    Require(profile::IsValidLogin(ctx.PartnerLogin));
    if (gMatchStarts) ctx.GameState = StateMatchPartner;
    return gMatchStarts;
  };
  r.LeaveLobby = [](GameContext& ctx) {
    ctx.GameState = StateMainMenu;
    NetworkTeardown(ctx);
  };
  r.LobbyRemove = [](GameContext&) { return true; };
  r.QuitSpeechServer = [](GameContext&) {};
  r.PartnerLost = [](GameContext& ctx) {
    ctx.GameState = StateGameOver;
    NetworkTeardown(ctx);
  };
  r.ReceiveScore = [](GameContext&, std::string_view text) { Touch(text); };
  r.ReceivePartnerEvent = [](GameContext&, std::string_view text) { Touch(text); };
  r.PausePartnerMatch = [](GameContext&) {};
  r.ResumePartnerMatch = [](GameContext&) {};
  r.PlaceBall = [](GameContext&, int h, int p, bool fromPartner) {
    Require(gTextLength >= 3 && fromPartner);
    gSink = char(gSink ^ h ^ p);
  };
  r.LoadPartnerRecord = [](GameContext&) {};
  r.ChatOpen = [](GameContext& ctx) {
    if (gChatOpens) ctx.GameState = StateChat;
    return gChatOpens;
  };
  r.ChatClose = [](GameContext&) {};
  r.ChatReceive = [](GameContext&, std::string_view text) { Touch(text); };
  r.ChatPartnerWriting = [](GameContext&, bool) {};
}

GameContext& TheGame() {
  static const std::unique_ptr<GameContext> ctx = [] {
    platform::Registry() = platform::Services{};
    auto made = std::make_unique<GameContext>();
    FillRoutes(made->LinkRoutes);
    return made;
  }();
  return *ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameContext& ctx = TheGame();
  ctx.AcceptedSide = false;
  ctx.InvitationExchanged = false;
  ctx.PartnerLogin.clear();
  ctx.iServe = 0;
  ctx.serveReady = 0;
  while (size >= 2) {
    const uint8_t header = data[0];
    const size_t length = std::min<size_t>(data[1], size - 2);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), length);
    data += 2 + length;
    size -= 2 + length;

    const int channel = header & 7;
    const LinkSide side = (header & 8) ? LinkSide::Accepted : LinkSide::Connecting;
    ctx.GameState = kStates[(header >> 4) & 3];
    gChatOpens = (header & 0x40) != 0;
    gMatchStarts = (header & 0x80) != 0;
    gTextLength = text.size();

    const bool inLobby = ctx.GameState == StateLobby;
    const bool acceptedBefore = ctx.AcceptedSide;
    const std::string loginBefore = ctx.PartnerLogin;
    RouteLinkMessage(ctx, channel, side, text);
    if (!inLobby) Require(ctx.AcceptedSide == acceptedBefore);
    if (ctx.PartnerLogin != loginBefore) Require(profile::IsValidLogin(ctx.PartnerLogin));
    Require(ctx.serveReady == 0 || ctx.serveReady == -1);
  }
  return 0;
}
