#pragma once

struct GameContext;

// Fills ctx.LinkRoutes with the modules this program has, so that the
// partner link can hand them what arrives. Run once at startup.
void WirePartnerLink(GameContext& ctx);
