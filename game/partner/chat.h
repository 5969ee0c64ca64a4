#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/window.h"

struct GameContext;

// The text chat with the partner during a partner match (`StateChat`). Both
// games switch to it when either player presses F4; the player types after
// F5 and sends with Enter; every received message is kept in a history that
// F9 and the page keys read aloud through the speech server; a looping clip
// tells that the partner is writing; F3 closes the chat on both games.

enum ChatClip : size_t {
  ChatWelcome = 0,
  ChatCantSend = 1,
  ChatLostConnection = 2,
  ChatClosing = 3,
  ChatPartnerWritingLoop = 4,
  ChatCantPlay = 5,
  ChatSignal = 6,
  ChatNotTalk = 7,
  ChatNotPreview = 8,
};

constexpr std::array<std::string_view, 9> kChatClipNames{
    "level4\\welcome.vgz", "level4\\cant_send.vgz", "level2\\lost_connection.vgz",
    "level4\\close.vgz",   "level4\\record.vgz",    "level4\\cant_play.vgz",
    "level4\\signal1.vgz", "level4\\not_talk.vgz",  "level4\\not_preview.vgz",
};

// The history keeps the newest this many messages.
constexpr size_t kHistorySize = 1000;
// What one message of the partner link can carry, in bytes.
constexpr size_t kChatInputLimit = 999;

constexpr std::string_view kSentPrefix = "to partner: ";
constexpr std::string_view kReceivedPrefix = "from partner: ";

// Loads the chat's clips and leaves the match for the chat; its first tick
// greets the player and shows the controls. False (the match goes on) when
// a clip cannot be loaded. Opening an open chat changes nothing.
bool ChatOpen(GameContext& ctx);
// The tick of `StateChat`: only the first one does anything.
void ChatTick(GameContext& ctx);
// The chat's keys, given by the key filter while the chat has the keyboard:
// Enter, Escape, Page Up, Page Down, F3, F5 to F9.
void ChatKey(GameContext& ctx, uint32_t key);
// Text typed while the chat has the keyboard: into the focused control, the
// input box taking no more than kChatInputLimit bytes, whole characters only.
void ChatTextTyped(GameContext& ctx, const platform::WindowEvent& event);
// Enter: sends what was typed, without the blanks around it.
void ChatSend(GameContext& ctx);
// A message from the partner.
void ChatReceive(GameContext& ctx, std::string_view text);
// "$1" / "$2": the partner started / stopped writing.
void ChatPartnerWriting(GameContext& ctx, bool writing);
// Closes the chat here, tells the partner, plays the closing clip to its end
// and resumes the match. Nothing before the chat's first tick.
void ChatClose(GameContext& ctx);
// Adds a line under the control's text.
void AppendLine(GameContext& ctx, platform::ControlId control, std::string_view text);
