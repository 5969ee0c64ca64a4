/*
 * Routes main-window key and text events either to the chat, while ctx.ChatActive is set, or to
 * the active screen through DispatchKey and DispatchKeyUp. A key-down decides whether the text
 * event that follows it is typed into the chat. F12 and F1 get their own handling around dispatch.
 */
#include "game/shell/keyboard_input.h"

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/partner_match.h"
#include "game/partner/chat.h"
#include "game/shell/chat_controls.h"
#include "game/shell/key_event.h"
#include "game/shell/main_window.h"
#include "game/shell/state_machine.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/window/window.h"

namespace {

// Alt combinations do nothing in the chat, and the character an Alt+letter
// would make is not typed either.
void ChatKeyDown(GameContext& ctx, const platform::WindowEvent& event) {
  // Set on every chat key-down and read by OnTextTyped, so the character made by an Alt press is
  // dropped.
  ctx.ChatTextSwallowed = IsSystemKey(event.key);
  if (ctx.ChatTextSwallowed) return;
  if (IsChatKey(event.key.virtualKey)) {
    ChatKey(ctx, event.key.virtualKey);
    return;
  }
  ctx.MainWindow->DefaultHandling(event);
}

}  // namespace

void OnKeyDown(GameContext& ctx, const platform::WindowEvent& event) {
  if (ctx.ChatActive) {
    ChatKeyDown(ctx, event);
    return;
  }
  const bool systemKey = IsSystemKey(event.key);
  if (!systemKey && event.key.virtualKey == platform::vk::kF12) {
    ShowAboutBox(ctx);
    return;
  }
  const KeyEvent key = BuildKeyEvent(event.key);
  // A screen answering false ends the run.
  if (!DispatchKey(ctx, key.key, key.repeat, key.leftSide)) {
    ctx.CloseRequested = true;
    return;
  }
  // F1 is handled after dispatch, so the screen sees it before the help starts.
  if (!systemKey && event.key.virtualKey == platform::vk::kF1) RaiseHelpRequest(ctx);
}

void OnKeyUp(GameContext& ctx, const platform::WindowEvent& event) {
  if (ctx.ChatActive) {
    ctx.MainWindow->DefaultHandling(event);
    return;
  }
  // The release of a system key is left to the system, which does nothing with it.
  if (IsSystemKey(event.key)) return;
  DispatchKeyUp(ctx, event.key.virtualKey);
}

void OnTextTyped(GameContext& ctx, const platform::WindowEvent& event) {
  if (ctx.ChatActive && !ctx.ChatTextSwallowed) ChatTextTyped(ctx, event);
}

void RaiseHelpRequest(GameContext& ctx) {
  if (ctx.MatchHelpActive) return;
  // Starts the help of whichever match is running; its answer records whether the help is now
  // speaking.
  if (ctx.GameState == StateMatchComputer) ctx.MatchHelpActive = StartHelp(ctx);
  if (ctx.GameState == StateMatchPartner) ctx.MatchHelpActive = StartPartnerHelp(ctx);
}
