#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameContext;

// The spoken help pages a match opens with F1: an overlay over the match, which
// stays frozen while MatchHelpActive sends the keys here.

enum HelpKind : int {
  HelpComputerMatch = 1,
  HelpPartnerMatch = 2,
};

// The entries of a help in the order they are loaded: how to use the help,
// the pages (of the match in GameState), and how to go back to the game.
std::vector<std::string> HelpClipNames(const GameContext& ctx, int kind);

// False, with nothing loaded and nothing said, when an entry is missing.
bool HelpOpen(GameContext& ctx, int kind);
void HelpKey(GameContext& ctx, uint32_t key);
// Releases the help and hands the keys back, through the state machine, to
// the screen it was opened over.
void HelpClose(GameContext& ctx);
// Releases the help without handing anything back: the screen under it is
// being left.
void HelpDiscard(GameContext& ctx);
void HelpStopAll(GameContext& ctx);
