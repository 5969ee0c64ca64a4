/*
 * Talks to a separate speech server over the registry's speech channel. ctx.SpeechMessage is
 * nonzero while the socket is open, and ctx.SpeechWindow names the server once it reports ready
 * and is emptied when it reports leaving. Text is posted only while both hold, and is shown in the
 * chat list as well when there is one. Server messages reach HandleSpeechMessage through
 * HandleSpeechReadable, or directly while CutSpeech waits.
 */
#include "game/speech/speech_link.h"

#include <string>
#include <vector>

#include "game/context/game_context.h"
#include "platform/registry.h"
#include "platform/speech/speech_channel.h"
#include "platform/speech/speech_wire.h"
#include "platform/window/window.h"

namespace {

namespace wire = platform::speech;

platform::SpeechChannel* Channel() {
  return platform::Registry().speech;
}

// The game's socket, opened once and kept until shutdown.
bool OpenSpeechLink(GameContext& ctx) {
  platform::SpeechChannel* channel = Channel();
  if (!channel) return false;
  // A second call finds the link open and keeps it.
  if (ctx.SpeechMessage != 0 && channel->Descriptor() >= 0) return true;
  if (!channel->Open(ctx.BasePath)) return false;
  // The main window watches the socket so that its messages can be read as they come.
  if (ctx.MainWindow) ctx.MainWindow->WatchDescriptor(channel->Descriptor());
  ctx.SpeechMessage = kSpeechLinkMessage;
  // No server is known until it reports ready.
  ctx.SpeechWindow.clear();
  return true;
}

// Seen from its start, where the voice begins, even when it is longer than
// the list.
void ShowInMessageList(GameContext& ctx, std::string_view text) {
  if (ctx.MainDialog && ctx.ChatList != 0)
    ctx.MainDialog->SetControlTextFromStart(ctx.ChatList, text);
}

// Posting to a server that has gone without a word fails here, silently.
void PostSpeak(GameContext& ctx, std::string_view text) {
  platform::SpeechChannel* channel = Channel();
  if (channel && ctx.SpeechMessage != 0 && !ctx.SpeechWindow.empty())
    channel->Post(wire::kSpeak, text);
}

}  // namespace

bool StartSpeechServer(GameContext& ctx) {
  if (!OpenSpeechLink(ctx)) return false;
  // The channel exists here, since OpenSpeechLink succeeded.
  return Channel()->StartServer(ctx.BasePath + std::string(wire::kServerProgramName));
}

void QuitSpeechServer(GameContext& ctx) {
  platform::SpeechChannel* channel = Channel();
  if (channel && ctx.SpeechMessage != 0 && !ctx.SpeechWindow.empty())
    channel->Post(wire::kQuit, {});
}

void SpeakText(GameContext& ctx, std::string_view text) {
  ShowInMessageList(ctx, text);
  PostSpeak(ctx, text);
}

void SpeakInput(GameContext& ctx) {
  if (!ctx.MainDialog || ctx.ChatInput == 0) return;
  PostSpeak(ctx, ctx.MainDialog->ControlText(ctx.ChatInput));
}

void CutSpeech(GameContext& ctx) {
  constexpr std::string_view kBlank = " ";
  ShowInMessageList(ctx, kBlank);
  platform::SpeechChannel* channel = Channel();
  if (!channel || ctx.SpeechWindow.empty()) return;
  std::vector<uint32_t> arrived;
  // Sends the blank and waits at most kCutSpeechTimeoutMs; messages arriving meanwhile are
  // collected and handled below.
  channel->Send(wire::kSpeak, kBlank, kCutSpeechTimeoutMs, arrived);
  for (const uint32_t code : arrived) HandleSpeechMessage(ctx, code);
}

void HandleSpeechMessage(GameContext& ctx, uint32_t code) {
  if (code == wire::kReady) {
    platform::SpeechChannel* channel = Channel();
    // A ready message makes the channel look the server up; the answer, possibly empty, replaces
    // the former one.
    ctx.SpeechWindow = channel ? channel->FindServer() : std::string();
  } else if (code == wire::kGone) {
    ctx.SpeechWindow.clear();
  }
}

bool HandleSpeechReadable(GameContext& ctx, int descriptor) {
  platform::SpeechChannel* channel = Channel();
  // False for a descriptor that is not the channel's; otherwise every waiting message is drained.
  if (!channel || descriptor < 0 || descriptor != channel->Descriptor()) return false;
  while (const auto code = channel->Receive()) HandleSpeechMessage(ctx, *code);
  return true;
}

void CloseSpeechLink(GameContext& ctx) {
  platform::SpeechChannel* channel = Channel();
  if (!channel || ctx.SpeechMessage == 0) return;
  // Unwatched before closing, while the descriptor is still valid.
  if (ctx.MainWindow && channel->Descriptor() >= 0)
    ctx.MainWindow->UnwatchDescriptor(channel->Descriptor());
  channel->Close();
  ctx.SpeechMessage = 0;
  ctx.SpeechWindow.clear();
}
