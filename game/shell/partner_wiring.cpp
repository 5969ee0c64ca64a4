#include "game/shell/partner_wiring.h"

#include "game/context/game_context.h"
#include "game/partner/chat.h"

// The top of the house: each module that receives from the partner link
// adds its line here. A route left empty makes the link ignore its messages.
void WirePartnerLink(GameContext& ctx) {
  ctx.LinkRoutes = LinkRoutes{};
  ctx.LinkRoutes.ChatOpen = ChatOpen;
  ctx.LinkRoutes.ChatClose = ChatClose;
  ctx.LinkRoutes.ChatReceive = ChatReceive;
  ctx.LinkRoutes.ChatPartnerWriting = ChatPartnerWriting;
}
