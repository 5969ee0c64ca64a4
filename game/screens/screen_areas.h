#pragma once

// The areas of the screens outside the match: each screen's bank, cursor and
// flags. GameContext gathers them, so every field is reached as ctx.Field.

struct ScreenAreas {};
