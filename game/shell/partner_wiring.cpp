#include "game/shell/partner_wiring.h"

#include "game/context/game_context.h"
#include "game/match/partner_match.h"
#include "game/match/partner_messages.h"
#include "game/match/partner_record.h"

// The top of the house: each module that receives from the partner link
// adds its line here. A route left empty makes the link ignore its messages.
void WirePartnerLink(GameContext& ctx) {
  ctx.LinkRoutes = LinkRoutes{};
  LinkRoutes& to = ctx.LinkRoutes;
  to.PartnerLost = PartnerLost;
  to.ReceiveScore = ReceiveScore;
  to.ReceivePartnerEvent = ReceivePartnerEvent;
  to.PausePartnerMatch = PausePartnerMatch;
  to.ResumePartnerMatch = ResumePartnerMatch;
  to.PlaceBall = PlaceBall;
  to.LoadPartnerRecord = LoadPartnerRecord;
}
