#include "game/partner/connection_check.h"

#include <array>

#include "game/context/game_context.h"
#include "game/partner/lobby.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

constexpr std::array<std::string_view, 1> kClipNames{kConnectionCheckClip};

void CloseQuestion(GameContext& ctx) {
  StopBank(ctx.ConnectionCheckBank);
  ReleaseBank(ctx.ConnectionCheckBank);
  SpellStop(ctx);
}

}  // namespace

bool ConnectionCheckEnter(GameContext& ctx) {
  if (!LoadBank(ctx, ctx.ConnectionCheckBank, kClipNames)) return false;
  SoundPlay(ctx.ConnectionCheckBank[0], 0, 0);
  return true;
}

// The state becomes the lobby's only once the lobby is entered: the web
// requests of the entry run while this screen still holds the keys.
void ConnectionCheckKey(GameContext& ctx, uint32_t key) {
  switch (key) {
    case platform::vk::kEscape:
    case 'N':
      CloseQuestion(ctx);
      ReturnToMainMenu(ctx);
      break;
    case 'Y':
      CloseQuestion(ctx);
      if (LobbyEnter(ctx))
        ctx.GameState = StateLobby;
      else
        ReturnToMainMenu(ctx);
      break;
    default:
      break;
  }
}
