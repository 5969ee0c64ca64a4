#pragma once

#include <span>
#include <string_view>

#include "game/sound/sound.h"

// A screen's bank: a fixed array of Sound slots loaded in index order.

using SoundLoader = Sound (*)(GameContext&, std::string_view);

// Loads names[i] into slots[i]. At the first file that fails, everything this
// call loaded is released, every slot is emptied and the answer is false.
bool LoadBank(GameContext& ctx, std::span<Sound> slots, std::span<const std::string_view> names,
              SoundLoader loader = LoadSound);
void ReleaseBank(std::span<Sound> slots);
void StopBank(std::span<Sound> slots);
// Stops the bank and plays one item once, centred, at full volume.
void PlayBankItem(std::span<Sound> slots, size_t index);
