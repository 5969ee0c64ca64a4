/*
 * Loads, stops, plays and releases a screen's array of Sound slots as a whole.
 */
#include "game/sound/bank.h"

bool LoadBank(GameContext& ctx, std::span<Sound> slots, std::span<const std::string_view> names,
              SoundLoader loader) {
  for (size_t i = 0; i < slots.size(); ++i) {
    // A slot with no name gets an empty Sound, which fails, so fewer names than slots fail the
    // load.
    slots[i] = i < names.size() ? loader(ctx, names[i]) : Sound{};
    if (!slots[i]) {
      ReleaseBank(slots);
      return false;
    }
  }
  return true;
}

void ReleaseBank(std::span<Sound> slots) {
  for (Sound& slot : slots) SoundRelease(slot);
}

void StopBank(std::span<Sound> slots) {
  for (Sound slot : slots) SoundStop(slot);
}

void PlayBankItem(std::span<Sound> slots, size_t index) {
  StopBank(slots);
  if (index < slots.size()) SoundPlay(slots[index], 0, 0);
}
