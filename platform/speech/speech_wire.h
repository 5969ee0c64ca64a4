#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the game and its speech server say to each other: one datagram per
// message, a 12-byte head ("CWSL", the code, the request number, both 32-bit
// little-endian) and then the text to speak, UTF-8, at most as long as a chat
// message can be. Both programs build against this one definition; it holds
// nothing of the game.

namespace platform::speech {

// Each program's socket is named after its window's caption.
inline constexpr std::string_view kGameSocketName = "Courtwise";
inline constexpr std::string_view kServerSocketName = "Courtwise speech";
// The server's program in the game folder, and the name that switches it off.
inline constexpr std::string_view kServerProgramName = "Voxrelay";

// Server to game.
inline constexpr uint32_t kGone = 0;
inline constexpr uint32_t kReady = 1;
// Game to server.
inline constexpr uint32_t kSpeak = 1;
inline constexpr uint32_t kQuit = 2;
// Server to game: the request carrying `request` has been handled. The game's
// message handler does not know this code, so a late one is ignored there.
inline constexpr uint32_t kHandled = 3;

inline constexpr size_t kMaxTextBytes = 999;
inline constexpr size_t kHeadBytes = 12;
inline constexpr size_t kMaxDatagramBytes = kHeadBytes + kMaxTextBytes;

struct Message {
  uint32_t code = 0;
  // Non-zero when the sender waits for kHandled with this number.
  uint32_t request = 0;
  std::string text;
};

bool IsValidUtf8(std::string_view text);
// The text as valid UTF-8 (each byte that starts no valid character becomes
// U+FFFD) and at most maxBytes long, cut between characters.
std::string ValidUtf8(std::string_view text, size_t maxBytes);

// The datagram of a message; its text goes through ValidUtf8 first.
std::string Encode(const Message& message);
// The message in a datagram; none when the head is wrong, the datagram too
// long, or the text not valid UTF-8.
std::optional<Message> Decode(std::string_view datagram);

// The name of the folder where the programs of one game folder meet:
// "courtwise-" and 16 hexadecimal digits of a hash of the game folder's path,
// so that two game folders never reach each other's programs.
std::string LinkFolderName(std::string_view gameFolder);

}  // namespace platform::speech
