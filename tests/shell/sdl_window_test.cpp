/*
 * Tests SdlWindow under SDL's dummy video driver by pushing raw SDL events into its queue and
 * checking the WindowEvents that WaitEvent returns. The checks cover key translation with Alt,
 * extended and repeat flags, keys it does not translate, time-outs, wake-ups from a watched
 * socket, and close requests. Each test gets a freshly opened window from SetUp. Next reads one
 * event and fails the test if none arrives within a second. The text-box test drives controls
 * through DefaultHandling, and the test outside the fixture checks that Open fails when no display
 * is reachable.
 */
#include "platform/window/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/keyboard/virtual_keys.h"
#include "resources/resources.h"

namespace {

namespace vk = platform::vk;
using Kind = platform::WindowEvent::Kind;

// SDL's dummy video driver: a real SdlWindow without a display.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Open so SDL picks the dummy driver; the final 1 replaces any driver already set
    // in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // 215 by 228 is the client size that ClientRect is later expected to report.
    platform::WindowSpec spec{"Courtwise", 215, 228, resources::CourtPicture(),
                              resources::WindowIcon()};
    ASSERT_TRUE(window.Open(spec));
  }

  // Builds a keyboard SDL_Event by hand and pushes it onto SDL's queue, so WaitEvent sees it as if
  // it were typed; repeat becomes SDL's 0 or 1 repeat flag.
  void PushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, bool repeat) {
    // Value-initialised so every field not set below starts at zero.
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
  }

  // A missing event only marks the test failed; the event is still returned in whatever state
  // WaitEvent left it.
  platform::WindowEvent Next() {
    platform::WindowEvent event;
    EXPECT_TRUE(window.WaitEvent(event, 1000));
    return event;
  }

  platform::SdlWindow window;
};

TEST_F(SdlWindowTest, KeysArriveAsPcKeysWithAltAndRepetition) {
  // Five events go in but only four come out: A with left Alt, Alt itself, an auto-repeated right
  // Control, then the Left release, because CapsLock is not translated.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LALT, false);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, true);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, false);  // not ours
  PushKey(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, false);

  platform::WindowEvent event = Next();
  EXPECT_EQ(event.kind, Kind::KeyDown);
  EXPECT_EQ(event.key.virtualKey, uint32_t('A'));
  EXPECT_EQ(event.key.scanCode, 0x1E);
  EXPECT_TRUE(event.key.altDown);
  EXPECT_FALSE(event.key.autoRepeat);

  event = Next();
  EXPECT_EQ(event.key.virtualKey, vk::kAlt);
  EXPECT_TRUE(event.key.altDown);  // Alt itself counts as held

  // Right Control is marked extended and carries SDL's repeat flag into autoRepeat; KMOD_RCTRL
  // alone leaves altDown clear.
  event = Next();
  EXPECT_EQ(event.key.virtualKey, vk::kControl);
  EXPECT_TRUE(event.key.extended);
  EXPECT_FALSE(event.key.altDown);
  EXPECT_TRUE(event.key.autoRepeat);

  // The Left release comes next, which shows that the CapsLock press before it produced no event.
  event = Next();
  EXPECT_EQ(event.kind, Kind::KeyUp);
  EXPECT_EQ(event.key.virtualKey, vk::kLeft);
}

TEST_F(SdlWindowTest, WaitEndsAtItsTimeOutWhenNothingHappens) {
  // Pumping and then flushing drops events SDL queued while the window opened, so none of them can
  // end the wait early.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  platform::WindowEvent event;
  const Uint64 start = SDL_GetTicks64();
  EXPECT_FALSE(window.WaitEvent(event, 120));
  // The wait must last at least its full 120 ms time-out on SDL's millisecond clock.
  EXPECT_GE(SDL_GetTicks64() - start, 120u);
}

TEST_F(SdlWindowTest, SocketDataWakesABlockedWaitAsReadable) {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  // Only ends[0] is watched; the peer writes to ends[1], which makes ends[0] readable.
  window.WatchDescriptor(ends[0]);
  // The byte is written 100 ms after the wait starts, so the wait with kWaitForever must be ended
  // by the descriptor and not by a time-out.
  std::thread peer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(write(ends[1], "x", 1), 1);
  });
  platform::WindowEvent event;
  const Uint64 start = SDL_GetTicks64();
  const bool woke = window.WaitEvent(event, platform::kWaitForever);
  // Joined before the checks so the thread has finished whatever the outcome.
  peer.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(event.kind, Kind::Readable);
  EXPECT_EQ(event.descriptor, ends[0]);
  // Less than a second bounds how late the wake may come after the 100 ms write.
  EXPECT_LT(SDL_GetTicks64() - start, 1000u);
  window.UnwatchDescriptor(ends[0]);
  close(ends[0]);
  close(ends[1]);
}

TEST_F(SdlWindowTest, CloseRequestArrivesAsClose) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  platform::WindowEvent event;
  // Paint events from opening the window may come first, so they are skipped until another kind
  // arrives.
  do {
    ASSERT_TRUE(window.WaitEvent(event, 1000));
  } while (event.kind == Kind::Paint);
  EXPECT_EQ(event.kind, Kind::Close);
}

TEST_F(SdlWindowTest, FocusedTextBoxTakesTypingAndBackspaceUnlessReadOnly) {
  EXPECT_EQ(window.ClientRect().right, 215);
  EXPECT_EQ(window.ClientRect().bottom, 228);
  // Control 1, whose fourth field is true, proves read-only below; control 2 starts empty and
  // takes typing.
  window.CreateControl({1, {5, 30, 210, 100}, true, true, "list"});
  window.CreateControl({2, {5, 130, 210, 200}, true, false, ""});
  window.ShowControl(1, true);
  window.ShowControl(2, true);
  window.Paint();

  platform::WindowEvent typed;
  typed.kind = Kind::Text;
  // The é is two bytes, so the text is four bytes long but three characters.
  typed.text = "h\xC3\xA9!";  // "hé!"
  platform::WindowEvent backspace;
  backspace.kind = Kind::KeyDown;
  backspace.key.virtualKey = vk::kBackspace;

  window.FocusControl(2);
  window.DefaultHandling(typed);
  EXPECT_EQ(window.ControlText(2), "h\xC3\xA9!");
  // Two Backspaces remove "!" and then both bytes of é, leaving "h", so Backspace deletes whole
  // characters, not bytes.
  window.DefaultHandling(backspace);
  window.DefaultHandling(backspace);
  EXPECT_EQ(window.ControlText(2), "h");

  window.FocusControl(1);
  // Typing into the focused read-only control leaves its text alone, while SetControlText still
  // replaces it.
  window.DefaultHandling(typed);
  EXPECT_EQ(window.ControlText(1), "list");
  window.SetControlText(1, "from partner: hello");
  EXPECT_EQ(window.ControlText(1), "from partner: hello");
}

TEST(SdlWindowWithoutDisplayTest, RefusesToRunInvisibly) {
  // DISPLAY is saved so it can be restored afterwards; SDL_VIDEODRIVER and WAYLAND_DISPLAY are not
  // restored.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  platform::SdlWindow window;
  // With no driver and no display variables, Open must report failure instead of running without a
  // visible window.
  EXPECT_FALSE(window.Open(platform::WindowSpec{"Courtwise", 215, 228, {}, {}}));
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
