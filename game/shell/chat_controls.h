#pragma once

#include <cstdint>

struct GameContext;

// The chat's four controls: the captions "List of messages:" and "Send
// message:", the read-only message list and the input box. Startup creates
// them hidden; the chat shows them and reads and writes their text.
void CreateChatControls(GameContext& ctx);
void ShowChatControls(GameContext& ctx, bool visible);

// The keys the chat takes while it owns the keyboard: Enter, Escape, Page Up,
// Page Down, F3 and F5 to F9. Every other key goes to the focused control.
bool IsChatKey(uint32_t key);
// The controls' part of those keys: F5 and F6 move the focus to the input box
// and to the message list, F7 empties the list, Escape does nothing.
void HandleChatKey(GameContext& ctx, uint32_t key);
