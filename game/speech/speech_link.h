#pragma once

#include <cstdint>
#include <string_view>

struct GameContext;

// The game's side of the link to its speech server, Voxrelay: free text (chat
// messages, the lobby's names) is spoken by that program with the desktop's
// speech service. The server announces itself with a ready message and
// leaves with a gone message; the game asks it to speak or to quit. The link
// is up while `SpeechMessage` is non-zero and `SpeechWindow` names a server.

// The value of `SpeechMessage` while the game's own speech socket is open.
constexpr uint32_t kSpeechLinkMessage = 0xC0DE;
// How long CutSpeech waits for the server to say it has handled the request.
constexpr uint32_t kCutSpeechTimeoutMs = 1000;

// Starts "<BasePath>Voxrelay" without waiting, opening the game's own speech
// socket first if it is not open yet. False when the socket cannot be opened
// or the program cannot be started (speech switched off); nothing is said.
bool StartSpeechServer(GameContext& ctx);
// Asks the server to quit, when the link is up. `SpeechWindow` stays until
// the server's gone message arrives.
void QuitSpeechServer(GameContext& ctx);
// Puts the text into the chat's message list and asks the server to speak it
// (cut to what a chat message can hold). Never waits for the speech.
void SpeakText(GameContext& ctx, std::string_view text);
// Asks the server to speak what the player has typed into the chat's input box.
void SpeakInput(GameContext& ctx);
// Silences the server: speaks a single blank, waiting up to a second for the
// server to have handled it, so a hung server never hangs the game.
void CutSpeech(GameContext& ctx);

// One message from the server: 1 ready (the server is looked up again), 0 gone.
void HandleSpeechMessage(GameContext& ctx, uint32_t code);
// The main loop's Readable case: handles the server's waiting messages when
// `descriptor` is the game's speech socket, and says whether it was.
bool HandleSpeechReadable(GameContext& ctx, int descriptor);
// Closes the game's speech socket; the link is down.
void CloseSpeechLink(GameContext& ctx);
