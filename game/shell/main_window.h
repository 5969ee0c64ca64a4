#pragma once

struct GameContext;

// The client area fits the picture, 215 x 228 pixels.
constexpr int kClientWidth = 215;
constexpr int kClientHeight = 228;
constexpr int kTickMs = 50;

// Creates the window and brings the game up: the game folder, the profile,
// the sound device, the timer, the joystick, the menus' banks and the chat
// controls, in that order. False only when no window could be created. A
// startup that fails later either closes the window (no program path, no
// profile) or leaves it open with what was set up before the failure.
bool StartMainWindow(GameContext& ctx);

// Draws the picture; the first paint after a good startup starts the intro.
void OnPaint(GameContext& ctx);
// One expiry of the 50 ms timer: the joystick first, then the active screen
// if the gate is open. A tick that falls while it is closed is lost.
void OnTimer(GameContext& ctx);
void ShowAboutBox(GameContext& ctx);

// Releases the banks, stops the timer, releases the joystick and the sound
// device, and closes the window.
void ShutDownMainWindow(GameContext& ctx);
