/*
 * The single-threaded event loop. Each pump either handles one window event or, when the wait runs
 * out with the timer due, delivers one tick through OnTimer. The timer is the context's NextTickMs
 * deadline, advanced in kTickMs steps.
 */
#include "game/shell/main_loop.h"

#include <algorithm>

#include "game/context/game_context.h"
#include "game/partner/partner_link.h"
#include "game/shell/keyboard_input.h"
#include "game/shell/main_window.h"
#include "game/speech/speech_link.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"
#include "platform/window/window.h"

namespace {

void HandleWindowEvent(GameContext& ctx, const platform::WindowEvent& event) {
  using Kind = platform::WindowEvent::Kind;
  switch (event.kind) {
    case Kind::KeyDown:
      OnKeyDown(ctx, event);
      break;
    case Kind::KeyUp:
      OnKeyUp(ctx, event);
      break;
    case Kind::Text:
      OnTextTyped(ctx, event);
      break;
    case Kind::Paint:
      OnPaint(ctx);
      break;
    case Kind::Close:
      ctx.CloseRequested = true;
      break;
    case Kind::Readable:
      // The speech link and the partner link each read their own sockets
      // here, on the game's thread.
      if (HandleSpeechReadable(ctx, event.descriptor)) break;
      // A readable descriptor that neither link claims is ignored.
      if (HandleLinkReadable(ctx, event.descriptor)) break;
      break;
  }
}

uint32_t MsUntilTick(const GameContext& ctx, uint64_t now) {
  return ctx.NextTickMs > now ? uint32_t(ctx.NextTickMs - now) : 0;
}

// Skips whole periods: with NextTickMs at T and now at T plus 2.5 periods, the deadline moves to T
// plus 3 periods and only one tick is delivered.
void ScheduleNextTick(GameContext& ctx, uint64_t now) {
  while (ctx.NextTickMs <= now) ctx.NextTickMs += kTickMs;
}

}  // namespace

void PumpOnce(GameContext& ctx, uint32_t maxWaitMs) {
  platform::Clock& clock = *platform::Registry().clock;
  const uint32_t wait =
      ctx.TimerRunning ? std::min(maxWaitMs, MsUntilTick(ctx, clock.NowMs())) : maxWaitMs;
  platform::WindowEvent event;
  if (ctx.MainWindow->WaitEvent(event, wait)) {
    HandleWindowEvent(ctx, event);
    return;
  }
  const uint64_t now = clock.NowMs();
  if (!ctx.TimerRunning || now < ctx.NextTickMs) return;
  ScheduleNextTick(ctx, now);
  OnTimer(ctx);
}

int RunGame(GameContext& ctx) {
  if (!StartMainWindow(ctx)) return 1;
  while (!ctx.CloseRequested) PumpOnce(ctx, platform::kWaitForever);
  ShutDownMainWindow(ctx);
  return 0;
}
