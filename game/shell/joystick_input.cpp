/*
 * Turns each joystick read into events and routes them by game state. JoystickEventsOf maps one
 * JoystickState to axis and button events. DeliverJoystickEvent first runs buttons through
 * ctx.ButtonLatch, then hands the event on. The computer or partner match gets it as key and stick
 * calls, and the joystick test gets it as that screen's event numbers. Other states drop the
 * input, though the button latch still updates.
 */
#include "game/shell/joystick_input.h"

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/partner_match.h"
#include "game/screens/speaker_joystick_test.h"
#include "platform/joystick/joystick.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"

namespace {

constexpr int32_t kStickThreshold = 600;
constexpr uint32_t kLatchedButtons = 4;

using Kind = JoystickEvent::Kind;

// Beyond the threshold one way or the other, centred inside it, nothing on it.
void AddAxisEvents(std::vector<JoystickEvent>& events, int32_t value, Kind low, Kind high,
                   Kind centre) {
  if (value < -kStickThreshold) events.push_back({low});
  if (value > kStickThreshold) events.push_back({high});
  // With the threshold at 600, -700 gives low and 700 gives high. 0 and 599 give centre, and -600
  // or 600 give nothing.
  if (value > -kStickThreshold && value < kStickThreshold) events.push_back({centre});
}

// Buttons 0 to 3 in the match: Space, Enter, left Control, right Control.
struct ButtonKey {
  uint32_t key;
  bool leftSide;
};
// Indexed by button number; JoystickEventsOf reports only buttons below kLatchedButtons, so the
// index stays in range.
constexpr ButtonKey kMatchButtonKeys[kLatchedButtons] = {
    {platform::vk::kSpace, false},
    {platform::vk::kEnter, false},
    {platform::vk::kControl, true},
    {platform::vk::kControl, false},
};

// The joystick test's numbers for the stick events, in Kind order.
constexpr int kTestEventOfStick[] = {1, 3, 0, 2, 4, -1};
// Button n becomes test event 5 + n, so button 2 is event 7, the b2 slot.
constexpr int kTestEventOfFirstButton = 5;

// The joystick means the same in both matches; each gets it through its own
// handlers.
void DeliverToMatch(GameContext& ctx, JoystickEvent event, MatchKeyHandler key,
                    void (*joystick)(GameContext&, uint32_t, bool)) {
  // Down, CentreY and ButtonUp have no case and do nothing in a match.
  switch (event.kind) {
    case Kind::Left:
      joystick(ctx, platform::vk::kLeft, true);
      break;
    case Kind::Right:
      joystick(ctx, platform::vk::kRight, true);
      break;
    case Kind::CentreX:
      // A centred X axis releases the stick through kLeft, whichever side it was pushed to.
      joystick(ctx, platform::vk::kLeft, false);
      break;
    case Kind::Up:
      joystick(ctx, platform::vk::kUp, true);
      break;
    case Kind::ButtonDown: {
      const ButtonKey& button = kMatchButtonKeys[event.button];
      key(ctx, button.key, false, button.leftSide);
      break;
    }
    default:
      break;
  }
}

void DeliverToJoystickTest(GameContext& ctx, JoystickEvent event) {
  if (event.kind == Kind::ButtonDown) {
    JoystickTestEvent(ctx, kTestEventOfFirstButton + int(event.button));
  } else if (event.kind != Kind::ButtonUp) {
    // Indexing by the enum's value relies on Left to CentreY being Kind's first six members, in
    // the table's order; ButtonUp is filtered just above.
    JoystickTestEvent(ctx, kTestEventOfStick[int(event.kind)]);
  }
}

// A button goes through once per press: false for every poll after the first
// that sees it down, until it has been seen up.
bool PassesButtonLatch(GameContext& ctx, JoystickEvent event) {
  if (event.kind == Kind::ButtonUp) {
    ctx.ButtonLatch[event.button] = 0;
    return true;
  }
  if (event.kind != Kind::ButtonDown) return true;
  if (ctx.ButtonLatch[event.button]) return false;
  ctx.ButtonLatch[event.button] = 1;
  return true;
}

}  // namespace

std::vector<JoystickEvent> JoystickEventsOf(const platform::JoystickState& state) {
  std::vector<JoystickEvent> events;
  AddAxisEvents(events, state.x, Kind::Left, Kind::Right, Kind::CentreX);
  AddAxisEvents(events, state.y, Kind::Up, Kind::Down, Kind::CentreY);
  // Every poll reports all four buttons, up or down, so a latch always sees its release.
  for (uint32_t i = 0; i < kLatchedButtons; ++i)
    events.push_back({state.buttons[i] ? Kind::ButtonDown : Kind::ButtonUp, i});
  return events;
}

bool SetUpJoystick(GameContext& ctx) {
  ctx.JoystickInput = platform::Registry().joystick;
  if (ctx.JoystickInput && ctx.JoystickInput->Open()) ctx.JoystickDevice = ctx.JoystickInput;
  ctx.JoystickPresent = ctx.JoystickDevice ? 1 : 0;
  return ctx.JoystickPresent != 0;
}

void PollJoystick(GameContext& ctx) {
  if (!ctx.JoystickDevice) return;
  platform::JoystickState state;
  // A failed read clears JoystickPresent, so OnTimer stops polling for the rest of the run.
  if (!ctx.JoystickDevice->Read(state)) {
    ctx.JoystickPresent = 0;
    ReleaseJoystick(ctx);
    return;
  }
  for (const JoystickEvent& event : JoystickEventsOf(state)) DeliverJoystickEvent(ctx, event);
}

void ReleaseJoystick(GameContext& ctx) {
  if (ctx.JoystickDevice) ctx.JoystickDevice->Close();
  ctx.JoystickDevice = nullptr;
  ctx.JoystickInput = nullptr;
}

void DeliverJoystickEvent(GameContext& ctx, JoystickEvent event) {
  if (!PassesButtonLatch(ctx, event)) return;
  switch (ctx.GameState) {
    case StateMatchComputer:
      DeliverToMatch(ctx, event, ComputerMatchKey, ComputerMatchJoystick);
      break;
    case StateMatchPartner:
      DeliverToMatch(ctx, event, PartnerMatchKey, PartnerMatchJoystick);
      break;
    case StateJoystickTest:
      DeliverToJoystickTest(ctx, event);
      break;
    default:
      break;
  }
}
