#pragma once

// The areas of the match screens: clip set, score, balls and players.
// GameContext gathers them, so every field is reached as ctx.Field.

struct MatchAreas {};
