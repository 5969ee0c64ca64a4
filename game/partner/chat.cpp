/*
 * Runs the chat screen that stands in for a partner match. ChatOpen loads the chat clips and sets
 * GameState to StateChat. ChatTick greets the player and shows the controls once, ChatKey
 * dispatches keys, and ChatClose tells the partner, empties the controls, returns to the match and
 * then releases the clips. ChatActive gates receiving and closing, and ChatMayClose gates F3.
 * Received messages go into a bounded History that the reading keys walk with HistoryCursor.
 */
#include "game/partner/chat.h"

#include <string>

#include "game/context/game_context.h"
#include "game/partner/lobby_web.h"
#include "game/partner/partner_link.h"
#include "game/partner/utf8_text.h"
#include "game/shell/chat_controls.h"
#include "game/sound/bank.h"
#include "game/speech/speech_link.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

namespace vk = platform::vk;

Sound Clip(const GameContext& ctx, ChatClip clip) {
  return ctx.ChatClips[clip];
}

void PlayClip(GameContext& ctx, ChatClip clip) {
  SoundPlay(Clip(ctx, clip), 0, 0);
}

platform::Window& Dialog(GameContext& ctx) {
  return *ctx.MainDialog;
}

std::string TypedText(GameContext& ctx) {
  return Dialog(ctx).ControlText(ctx.ChatInput);
}

// The partner's game reads a message that starts with '#', '~' or '$' as an
// order to open or close the chat or as the writing signal, so such a text
// would never be seen there (and "~..." would close the partner's chat). A
// blank in front makes it an ordinary message to every partner game.
std::string AsChatMessage(std::string_view text) {
  // text must not be empty; ChatSend returns on empty text before calling this.
  const bool readAsControl = text.front() == '#' || text.front() == '~' || text.front() == '$';
  if (!readAsControl) return std::string(text);
  // The text is cut to 998 bytes so that, with the blank, it still fits in 999. A 999-byte "#..."
  // is sent as a blank plus its first 998 bytes.
  return " " + std::string(CutUtf8(text, kChatInputLimit - 1));
}

void RememberReceived(GameContext& ctx, std::string text) {
  // When full, the oldest message goes and the cursor moves down one, so it still points at the
  // same message.
  if (ctx.History.size() == kHistorySize) {
    ctx.History.pop_front();
    if (ctx.HistoryCursor > 0) ctx.HistoryCursor -= 1;
  }
  ctx.History.push_back(std::move(text));
  ctx.HistoryCount = int32_t(ctx.History.size());
}

// Every chat clip stops except the partner-writing loop, which goes on.
void StopClipsForReading(GameContext& ctx) {
  for (size_t i = 0; i < ctx.ChatClips.size(); ++i)
    if (i != ChatPartnerWritingLoop) SoundStop(ctx.ChatClips[i]);
}

bool SpeechLinkUp(const GameContext& ctx) {
  return ctx.SpeechMessage != 0 && !ctx.SpeechWindow.empty();
}

void SpeakEntry(GameContext& ctx, int32_t index) {
  SpeakText(ctx, ctx.History[size_t(index)]);
}

// Page Up steps back first and then speaks, so at entry 0 it plays the refusal clip.
void ReadPrevious(GameContext& ctx) {
  if (ctx.HistoryCursor <= 0) {
    PlayClip(ctx, ChatNotPreview);
    return;
  }
  ctx.HistoryCursor -= 1;
  SpeakEntry(ctx, ctx.HistoryCursor);
}

void ReadNext(GameContext& ctx) {
  // Example with three messages and the cursor at 0: Page Down reads entry 1, then entry 2, then
  // refuses because 3 >= 3.
  if (ctx.HistoryCursor + 1 >= ctx.HistoryCount) {
    PlayClip(ctx, ChatCantPlay);
    return;
  }
  ctx.HistoryCursor += 1;
  SpeakEntry(ctx, ctx.HistoryCursor);
}

void ReadAgain(GameContext& ctx) {
  // With an empty history the cursor 0 is not below the count 0, so F9 refuses.
  if (ctx.HistoryCursor >= ctx.HistoryCount) {
    PlayClip(ctx, ChatCantPlay);
    return;
  }
  SpeakEntry(ctx, ctx.HistoryCursor);
}

void ReadTyped(GameContext& ctx) {
  if (TrimWhiteSpace(TypedText(ctx)).empty()) {
    PlayClip(ctx, ChatCantSend);
    return;
  }
  SpeakInput(ctx);
}

void ReadAloud(GameContext& ctx, uint32_t key) {
  // Every chat clip but the writing loop stops before any reading or refusal clip plays. Without
  // the speech link, nothing is read.
  StopClipsForReading(ctx);
  if (!SpeechLinkUp(ctx)) {
    PlayClip(ctx, ChatNotTalk);
    return;
  }
  switch (key) {
    case vk::kPageUp:
      ReadPrevious(ctx);
      break;
    case vk::kPageDown:
      ReadNext(ctx);
      break;
    case vk::kF9:
      ReadAgain(ctx);
      break;
    case vk::kF8:
      ReadTyped(ctx);
      break;
    default:
      break;
  }
}

void ReturnToPartnerMatch(GameContext& ctx) {
  // A route set in LinkRoutes takes over the return. Otherwise the state and the timer are set
  // directly.
  if (ctx.LinkRoutes.ResumePartnerMatch) {
    ctx.LinkRoutes.ResumePartnerMatch(ctx);
    return;
  }
  ctx.GameState = StateMatchPartner;
  ctx.TimerActive = 1;
}

// What the match was about to say is dropped; its balls go when it resumes.
void LeaveMatchForChat(GameContext& ctx) {
  // The announcement stages are cleared so nothing pending from the match is said after the chat.
  StopBank(ctx.MatchClips);
  ctx.GameState = StateChat;
  ctx.AnnounceStages.pointsStage1 = false;
  ctx.AnnounceStages.pointsStage2 = false;
  ctx.AnnounceStages.gamesStage1 = false;
  ctx.AnnounceStages.gamesStage2 = false;
  ctx.AnnounceStages.gameNumberStage = false;
}

}  // namespace

bool ChatOpen(GameContext& ctx) {
  // An open chat is left as it is; nothing is reloaded.
  if (ctx.GameState == StateChat) return true;
  // A chat that ended before its first tick (the partner was lost) left its
  // clips loaded.
  ReleaseBank(ctx.ChatClips);
  if (!LoadBank(ctx, ctx.ChatClips, kChatClipNames)) {
    // The timer is turned back on even when loading fails, and GameState stays the match's.
    ctx.TimerActive = 1;
    return false;
  }
  // ChatActive stays false until the first tick, so ChatReceive ignores messages and ChatClose
  // does nothing until then.
  ctx.ChatActive = false;
  ctx.History.clear();
  ctx.HistoryCount = 0;
  ctx.HistoryCursor = 0;
  ctx.ChatMayClose = true;
  ctx.TimerActive = 1;
  LeaveMatchForChat(ctx);
  return true;
}

void ChatTick(GameContext& ctx) {
  if (ctx.ChatActive) return;
  PlayClip(ctx, ChatWelcome);
  ctx.ChatActive = true;
  ShowChatControls(ctx, true);
}

void ChatKey(GameContext& ctx, uint32_t key) {
  switch (key) {
    case vk::kEnter:
      ChatSend(ctx);
      break;
    case vk::kPageUp:
    case vk::kPageDown:
    case vk::kF8:
    case vk::kF9:
      ReadAloud(ctx, key);
      break;
    case vk::kF3:
      if (ctx.ChatMayClose) ChatClose(ctx);
      break;
    case vk::kF5:
      // F5 and F6 also send the writing signal that ChatPartnerWriting handles on the partner's
      // side.
      HandleChatKey(ctx, key);
      ChannelSend(ctx, kChatChannel, "$1");
      break;
    case vk::kF6:
      HandleChatKey(ctx, key);
      ChannelSend(ctx, kChatChannel, "$2");
      break;
    case vk::kF7:
      HandleChatKey(ctx, key);
      break;
    default:  // Escape and anything else: nothing
      break;
  }
}

void ChatTextTyped(GameContext& ctx, const platform::WindowEvent& event) {
  platform::WindowEvent typed = event;
  const size_t used = TypedText(ctx).size();
  // The room counts the bytes already in the input box. With 995 used, at most 4 more bytes are
  // passed on, and an event with nothing left is dropped.
  const size_t room = used < kChatInputLimit ? kChatInputLimit - used : 0;
  typed.text = CutUtf8(event.text, room);
  if (!typed.text.empty()) Dialog(ctx).DefaultHandling(typed);
}

void ChatSend(GameContext& ctx) {
  const std::string typed = TypedText(ctx);
  const std::string_view text = TrimWhiteSpace(typed);
  if (text.empty()) return;
  // The line is shown and the input cleared only after a successful send, so failed text stays to
  // be sent again. The shown line carries no added blank.
  if (!ChannelSend(ctx, kChatChannel, AsChatMessage(text))) return;
  AppendLine(ctx, ctx.ChatList, std::string(kSentPrefix) + std::string(text));
  Dialog(ctx).SetControlText(ctx.ChatInput, "");
  ctx.ChatMayClose = false;
}

void ChatReceive(GameContext& ctx, std::string_view text) {
  if (!ctx.ChatActive) return;
  // A message arriving ends the partner-writing loop.
  SoundStop(Clip(ctx, ChatPartnerWritingLoop));
  PlayClip(ctx, ChatSignal);
  std::string message = RepairUtf8(text);
  AppendLine(ctx, ctx.ChatList, std::string(kReceivedPrefix) + message);
  RememberReceived(ctx, std::move(message));
  ctx.ChatMayClose = true;
}

void ChatPartnerWriting(GameContext& ctx, bool writing) {
  if (writing)
    SoundLoop(Clip(ctx, ChatPartnerWritingLoop), 0, 0);
  else
    SoundStop(Clip(ctx, ChatPartnerWritingLoop));
}

void ChatClose(GameContext& ctx) {
  if (!ctx.ChatActive) return;
  // The timer is off while the closing clip plays to its end. The chat clips are released only
  // after the return to the match.
  ctx.TimerActive = 0;
  ctx.ChatActive = false;
  ChannelSend(ctx, kChatChannel, "~");
  ShowChatControls(ctx, false);
  Dialog(ctx).SetControlText(ctx.ChatList, "");
  Dialog(ctx).SetControlText(ctx.ChatInput, "");
  SoundPlayAndWait(Clip(ctx, ChatClosing), 0, 0);
  ReturnToPartnerMatch(ctx);
  ReleaseBank(ctx.ChatClips);
}

// The list then shows its last lines, so a player who reads the screen sees
// the line that was just added.
void AppendLine(GameContext& ctx, platform::ControlId control, std::string_view text) {
  std::string whole = Dialog(ctx).ControlText(control);
  // A newline goes only between lines, so the first line has none in front.
  if (!whole.empty()) whole += '\n';
  whole += text;
  Dialog(ctx).SetControlText(control, whole);
}
