#include "game/shell/partner_wiring.h"

#include "game/context/game_context.h"
#include "game/match/partner_match.h"
#include "game/match/partner_messages.h"
#include "game/match/partner_record.h"
#include "game/partner/chat.h"
#include "game/partner/lobby.h"
#include "game/partner/lobby_web.h"
#include "game/speech/speech_link.h"

// The top of the house: each module that receives from the partner link
// adds its line here. A route left empty makes the link ignore its messages.
void WirePartnerLink(GameContext& ctx) {
  ctx.LinkRoutes = LinkRoutes{};
  LinkRoutes& routes = ctx.LinkRoutes;
  routes.ReceiveInvitation = ReceiveInvitation;
  routes.PartnerAccepted = PartnerAccepted;
  routes.PartnerDeclined = PartnerDeclined;
  routes.InvitationChannelClosed = InvitationChannelClosed;
  routes.StartPartnerMatch = StartPartnerMatch;
  routes.LeaveLobby = LeaveLobby;
  routes.LobbyRemove = LobbyRemove;
  routes.QuitSpeechServer = QuitSpeechServer;
  routes.ChatOpen = ChatOpen;
  routes.ChatClose = ChatClose;
  routes.ChatReceive = ChatReceive;
  routes.ChatPartnerWriting = ChatPartnerWriting;
  routes.PartnerLost = PartnerLost;
  routes.ReceiveScore = ReceiveScore;
  routes.ReceivePartnerEvent = ReceivePartnerEvent;
  routes.PausePartnerMatch = PausePartnerMatch;
  routes.ResumePartnerMatch = ResumePartnerMatch;
  routes.PlaceBall = PlaceBall;
  routes.LoadPartnerRecord = LoadPartnerRecord;
}
