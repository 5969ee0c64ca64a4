/*
 * Runs the spoken help overlay. HelpOpen loads the arrow hint, the numbered pages and the way back
 * into the first HelpCount slots of HelpClips. HelpKey moves HelpCursor over entries 1 to the
 * last. HelpClose releases the bank and resumes the state recorded in HelpOpenedFrom, while
 * HelpDiscard frees the bank without resuming.
 */
#include "game/screens/help.h"

#include <span>
#include <string_view>

#include "game/context/game_context.h"
#include "game/shell/state_machine.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

constexpr int32_t kComputerHelpEntries = 22;
constexpr int32_t kPartnerHelpEntries = 21;

int32_t EntryCount(int kind) {
  return kind == HelpPartnerMatch ? kPartnerHelpEntries : kComputerHelpEntries;
}

std::span<Sound> OpenEntries(GameContext& ctx) {
  return std::span(ctx.HelpClips).first(size_t(ctx.HelpCount));
}

void PlayEntry(GameContext& ctx, int32_t entry) {
  HelpStopAll(ctx);
  if (entry >= 0 && entry < ctx.HelpCount) SoundPlay(ctx.HelpClips[size_t(entry)], 0, 0);
}

int32_t LastEntry(const GameContext& ctx) {
  return ctx.HelpCount - 1;
}

}  // namespace

std::vector<std::string> HelpClipNames(const GameContext& ctx, int kind) {
  const int32_t count = EntryCount(kind);
  // The page folder follows the current GameState while the count follows kind. A computer help
  // gives 22 names: the hint, pages 1 to 20, and the return clip.
  const std::string folder = ctx.GameState == StateMatchPartner ? "level2" : "level1";
  std::vector<std::string> names{"help\\help_arrows.vgz"};
  for (int32_t page = 1; page <= count - 2; ++page) {
    names.push_back("help\\" + folder + "\\" + std::to_string(page) + ".vgz");
  }
  names.push_back("help\\return_to_game.vgz");
  return names;
}

bool HelpOpen(GameContext& ctx, int kind) {
  const std::vector<std::string> names = HelpClipNames(ctx, kind);
  const std::vector<std::string_view> views(names.begin(), names.end());
  // HelpCount is set first because OpenEntries sizes the span it loads into from it.
  ctx.HelpCount = int32_t(names.size());
  if (!LoadBank(ctx, OpenEntries(ctx), views)) return false;
  SoundPlay(ctx.HelpClips[0], 0, 0);
  ctx.HelpCursor = 0;
  ctx.HelpOpenedFrom = ctx.GameState;
  return true;
}

void HelpKey(GameContext& ctx, uint32_t key) {
  switch (key) {
    case platform::vk::kUp:
      ctx.HelpCursor -= 1;
      // Entry 0, the hint, is left out of the cycle: Up from 1 wraps to the last entry, and Down
      // past the last goes back to 1.
      if (ctx.HelpCursor < 1) ctx.HelpCursor = LastEntry(ctx);
      PlayEntry(ctx, ctx.HelpCursor);
      break;
    case platform::vk::kDown:
      ctx.HelpCursor += 1;
      if (ctx.HelpCursor > LastEntry(ctx)) ctx.HelpCursor = 1;
      PlayEntry(ctx, ctx.HelpCursor);
      break;
    case platform::vk::kEnter:
      // Enter on the last entry, the way back, closes the help; on any other entry it replays that
      // entry.
      if (ctx.HelpCursor == LastEntry(ctx)) {
        HelpClose(ctx);
      } else {
        PlayEntry(ctx, ctx.HelpCursor);
      }
      break;
    case platform::vk::kEscape:
      HelpClose(ctx);
      break;
    default:
      break;
  }
}

void HelpClose(GameContext& ctx) {
  HelpDiscard(ctx);
  ResumeAfterOverlay(ctx, ctx.HelpOpenedFrom);
}

void HelpDiscard(GameContext& ctx) {
  HelpStopAll(ctx);
  ReleaseBank(ctx.HelpClips);
  ctx.MatchHelpActive = false;
}

void HelpStopAll(GameContext& ctx) {
  StopBank(ctx.HelpClips);
}
