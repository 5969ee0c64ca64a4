#pragma once

namespace platform {
struct WindowEvent;
}

struct GameContext;

// The main window's key filter. Outside the chat every press becomes a key
// event for the active screen (Alt presses act as Control, so Alt
// combinations never reach the system), every release of a plain key a
// key-release event, and F1 also raises the help request. While the chat
// owns the keyboard it takes its own keys and everything else goes to the
// focused control.
void OnKeyDown(GameContext& ctx, const platform::WindowEvent& event);
void OnKeyUp(GameContext& ctx, const platform::WindowEvent& event);
void OnTextTyped(GameContext& ctx, const platform::WindowEvent& event);

// F1: opens the help of the match against the computer unless it is already
// speaking; nothing in any other screen.
void RaiseHelpRequest(GameContext& ctx);
