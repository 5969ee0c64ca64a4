/*
 * Builds, shows and drives the four chat controls on the main window. CreateChatControls places
 * them at fixed ids and stores those ids in the context. The other functions reach the controls
 * only through those stored ids and ctx.MainDialog, which must be set before they run.
 */
#include "game/shell/chat_controls.h"

#include "game/context/game_context.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/window/window.h"

namespace {

constexpr platform::ControlId kListCaptionId = 10000;
constexpr platform::ControlId kListId = 10001;
constexpr platform::ControlId kInputCaptionId = 10002;
constexpr platform::ControlId kInputId = 10003;
constexpr int kMargin = 5;

}  // namespace

void CreateChatControls(GameContext& ctx) {
  platform::Window& window = *ctx.MainWindow;
  const platform::Rect client = window.ClientRect();
  // The list and the input box stretch across the client area less a 5-pixel margin on each side,
  // while the captions keep fixed rectangles.
  const int left = client.left + kMargin;
  const int right = client.right - kMargin;
  window.CreateControl({kListCaptionId, {5, 5, 150, 25}, false, false, "List of messages:"});
  // The list differs from the input box only in its second flag.
  window.CreateControl({kListId, {left, 30, right, 100}, true, true, ""});
  window.CreateControl({kInputCaptionId, {5, 105, 150, 125}, false, false, "Send message:"});
  window.CreateControl({kInputId, {left, 130, right, 200}, true, false, ""});
  ctx.ChatListCaption = kListCaptionId;
  ctx.ChatList = kListId;
  ctx.ChatInputCaption = kInputCaptionId;
  ctx.ChatInput = kInputId;
}

void ShowChatControls(GameContext& ctx, bool visible) {
  platform::Window& window = *ctx.MainDialog;
  for (const platform::ControlId id :
       {ctx.ChatListCaption, ctx.ChatList, ctx.ChatInputCaption, ctx.ChatInput})
    window.ShowControl(id, visible);
}

bool IsChatKey(uint32_t key) {
  namespace vk = platform::vk;
  switch (key) {
    case vk::kEnter:
    case vk::kEscape:
    case vk::kPageUp:
    case vk::kPageDown:
    case vk::kF3:
    case vk::kF5:
    case vk::kF6:
    case vk::kF7:
    case vk::kF8:
    case vk::kF9:
      return true;
    default:
      return false;
  }
}

void HandleChatKey(GameContext& ctx, uint32_t key) {
  platform::Window& window = *ctx.MainDialog;
  switch (key) {
    case platform::vk::kF5:
      window.FocusControl(ctx.ChatInput);
      break;
    case platform::vk::kF6:
      window.FocusControl(ctx.ChatList);
      break;
    case platform::vk::kF7:
      // Empties the message list by setting its text to the empty string; the input box keeps its
      // text.
      window.SetControlText(ctx.ChatList, "");
      break;
    default:
      break;
  }
}
