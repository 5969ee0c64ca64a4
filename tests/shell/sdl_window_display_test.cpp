// The real window on a virtual X display of a chosen size: how large it is
// shown, and what a player with some sight sees of the chat's controls, read
// back from the X server pixel by pixel.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/sdl_window.h"
#include "resources/resources.h"
#include "tests/shell/virtual_display.h"

namespace {

using testing_support::Snapshot;
using testing_support::SnapshotOfWindow;
using testing_support::VirtualDisplay;

constexpr int kWidth = 215;
constexpr int kHeight = 228;

// The rows and columns with ink inside a box of the window's own pixels,
// its border left out.
struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
  int Height() const { return top < 0 ? 0 : bottom - top + 1; }
  int Width() const { return left < 0 ? 0 : right - left + 1; }
};

Ink InkInside(const Snapshot& shot, const platform::Rect& box, int scale) {
  Ink ink;
  for (int y = (box.top + 1) * scale; y < (box.bottom - 1) * scale; ++y)
    for (int x = (box.left + 1) * scale; x < (box.right - 1) * scale; ++x) {
      if (!shot.Dark(x, y)) continue;
      ink.top = ink.top < 0 ? y : ink.top;
      ink.bottom = y;
      ink.left = ink.left < 0 ? x : std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  return ink;
}

// The lines of text in a box: bands of rows with ink, separated by rows
// without, each with its own extent.
std::vector<Ink> InkLines(const Snapshot& shot, const platform::Rect& box, int scale) {
  std::vector<Ink> lines;
  bool inLine = false;
  for (int y = (box.top + 1) * scale; y < (box.bottom - 1) * scale; ++y) {
    Ink ink;
    for (int x = (box.left + 1) * scale; x < (box.right - 1) * scale; ++x) {
      if (!shot.Dark(x, y)) continue;
      ink.left = ink.left < 0 ? x : ink.left;
      ink.right = x;
    }
    if (ink.left < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back(Ink{y, y, ink.left, ink.right});
    inLine = true;
    Ink& line = lines.back();
    line.bottom = y;
    line.left = std::min(line.left, ink.left);
    line.right = std::max(line.right, ink.right);
  }
  return lines;
}

// The controls where the game puts them, in the window's own pixels.
constexpr platform::Rect kCaptionBox{5, 5, 150, 25};
constexpr platform::Rect kListBox{5, 30, 210, 100};
constexpr platform::Rect kInputBox{5, 130, 210, 200};
constexpr platform::ControlId kCaption = 1;
constexpr platform::ControlId kList = 2;
constexpr platform::ControlId kInput = 3;

// The game's window on a fresh display of the given size, shown at the scale
// asked for, with the chat's controls created as the game creates them, all
// hidden.
class DisplayedWindow {
 public:
  DisplayedWindow(int displayWidth, int displayHeight,
                  int requestedScale = platform::kAutomaticScale)
      : display_(displayWidth, displayHeight) {
    if (display_.Name().empty()) return;
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", display_.Name().c_str(), 1);
    const platform::WindowSpec spec{"Courtwise", kWidth, kHeight, resources::CourtPicture(),
                                    resources::WindowIcon()};
    if (!window_.Open(spec)) return;
    window_.CreateControl({kCaption, kCaptionBox, false, false, "List of messages:"});
    window_.CreateControl({kList, kListBox, true, true, ""});
    window_.CreateControl({kInput, kInputBox, true, false, ""});
    window_.SetScale(requestedScale);
    window_.Show();
    opened_ = true;
  }

  bool Opened() const { return opened_; }
  platform::SdlWindow& Game() { return window_; }
  // After every drawing call the window has already presented its picture.
  Snapshot Look() {
    window_.Paint();
    return SnapshotOfWindow(display_.Name(), "Courtwise").value_or(Snapshot{});
  }
  // The factor the window is shown at, from what the X server shows.
  int Scale() { return Look().width / kWidth; }

 private:
  VirtualDisplay display_;
  platform::SdlWindow window_;
  bool opened_ = false;
};

TEST(SdlWindowOnDisplayTest, ShownAtTheLargestWholeFactorThatFitsWithPictureScaled) {
  SDL_Surface* picture = SDL_LoadBMP_RW(
      SDL_RWFromConstMem(resources::CourtPicture().data(), int(resources::CourtPicture().size())),
      1);
  ASSERT_NE(picture, nullptr);
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(picture);
  ASSERT_NE(rgb, nullptr);
  const auto pictureAt = [rgb](int x, int y) {
    const auto* row = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  };

  struct Case {
    int displayWidth, displayHeight, scale;
  };
  for (const Case c : {Case{640, 480, 1}, Case{1920, 1080, 3}, Case{1366, 768, 2}}) {
    SCOPED_TRACE(std::to_string(c.displayWidth) + "x" + std::to_string(c.displayHeight));
    DisplayedWindow shown(c.displayWidth, c.displayHeight);
    ASSERT_TRUE(shown.Opened());
    const Snapshot shot = shown.Look();
    EXPECT_EQ(shot.width, kWidth * c.scale);
    EXPECT_EQ(shot.height, kHeight * c.scale);
    // The game still sees its window at its own size.
    const platform::Rect client = shown.Game().ClientRect();
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    if (shot.width != kWidth * c.scale || shot.height != kHeight * c.scale) continue;
    int differing = 0;
    for (int y = 0; y < kHeight; y += 7)
      for (int x = 0; x < kWidth; x += 5)
        for (int dy = 0; dy < c.scale; ++dy)
          for (int dx = 0; dx < c.scale; ++dx)
            differing += shot.At(x * c.scale + dx, y * c.scale + dy) != pictureAt(x, y);
    EXPECT_EQ(differing, 0) << "the picture is not scaled pixel for pixel";
  }
  SDL_FreeSurface(rgb);
}

TEST(SdlWindowOnDisplayTest, ControlTextIsDrawnAtTheScaledSize) {
  int inkAtOne = 0;
  for (const int displayHeight : {480, 1080}) {
    SCOPED_TRACE(displayHeight);
    DisplayedWindow shown(displayHeight * 16 / 9, displayHeight);
    ASSERT_TRUE(shown.Opened());
    const int scale = shown.Scale();
    shown.Game().ShowControl(kCaption, true);
    const Snapshot shot = shown.Look();
    const Ink ink = InkInside(shot, kCaptionBox, scale);
    if (scale == 1) {
      inkAtOne = ink.Height();
      EXPECT_GE(inkAtOne, 8);
      continue;
    }
    EXPECT_EQ(scale, 3);
    EXPECT_GE(ink.Height(), 16);
    // Rendered at three times the size, not the small text blown up: as tall,
    // and with edges as sharp, as a font three times larger draws them.
    EXPECT_NEAR(ink.Height(), 3 * inkAtOne, 3);
    EXPECT_GT(ink.left, kCaptionBox.left * scale + scale);  // a margin inside the border
  }
}

TEST(SdlWindowOnDisplayTest, APlayersScaleIsKeptAsFarAsTheScreenHoldsTheWindow) {
  struct Case {
    int requested, scale;
  };
  int inkAtThree = 0;
  for (const Case c : {Case{platform::kAutomaticScale, 3}, Case{2, 2}, Case{9, 4}}) {
    SCOPED_TRACE(c.requested);
    DisplayedWindow shown(1920, 1080, c.requested);
    ASSERT_TRUE(shown.Opened());
    shown.Game().ShowControl(kCaption, true);
    const Snapshot shot = shown.Look();
    EXPECT_EQ(shot.width, kWidth * c.scale);
    EXPECT_EQ(shot.height, kHeight * c.scale);
    EXPECT_EQ(shown.Game().ClientRect().right, kWidth);
    if (shot.width != kWidth * c.scale) continue;
    const int ink = InkInside(shot, kCaptionBox, c.scale).Height();
    if (c.scale == 3) inkAtThree = ink;
    EXPECT_NEAR(ink * 3, inkAtThree * c.scale, 3 * c.scale) << "text drawn at the window's scale";
  }
}

TEST(SdlWindowOnDisplayTest, LongMessagesWrapInsideTheListAndItShowsWhatArrivedLast) {
  DisplayedWindow shown(1920, 1080);
  ASSERT_TRUE(shown.Opened());
  const int scale = shown.Scale();
  platform::SdlWindow& window = shown.Game();
  window.ShowControl(kList, true);

  window.SetControlText(kList, "from partner: a long message that cannot fit on one line");
  Snapshot shot = shown.Look();
  EXPECT_GE(InkLines(shot, kListBox, scale).size(), 2u);
  const Ink wrapped = InkInside(shot, kListBox, scale);
  EXPECT_LT(wrapped.right, (kListBox.right - 1) * scale - 1);

  // A wide first line, then more narrow lines than the list can hold.
  std::string history = "WWWWWWWWWWWWWWWWWWWW";
  for (int i = 0; i < 12; ++i) history += "\ni";
  const int boxWidth = (kListBox.right - kListBox.left) * scale;
  window.SetControlText(kList, history);
  EXPECT_LT(InkInside(shown.Look(), kListBox, scale).Width(), boxWidth / 4);
  window.SetControlTextFromStart(kList, history);  // read aloud: seen from its start
  EXPECT_GT(InkInside(shown.Look(), kListBox, scale).Width(), boxWidth / 2);
  window.SetControlText(kList, history + "\ni");  // another message arrives
  EXPECT_LT(InkInside(shown.Look(), kListBox, scale).Width(), boxWidth / 4);
}

TEST(SdlWindowOnDisplayTest, TheInputBoxShowsACaretAfterTheTypingWhileItHasTheFocus) {
  DisplayedWindow shown(1920, 1080);
  ASSERT_TRUE(shown.Opened());
  const int scale = shown.Scale();
  platform::SdlWindow& window = shown.Game();
  window.ShowControl(kInput, true);
  window.SetControlText(kInput, "hello");
  const Ink text = InkInside(shown.Look(), kInputBox, scale);
  ASSERT_GT(text.Width(), 0);

  window.FocusControl(kInput);
  const Ink withCaret = InkInside(shown.Look(), kInputBox, scale);
  EXPECT_GT(withCaret.right, text.right);
  EXPECT_LT(withCaret.right, text.right + 4 * scale);
  EXPECT_GE(withCaret.Height(), text.Height());

  // Of a text longer than the box, the end shows, where the typing is: the
  // lines above it are full, the last is not, and the caret is on it.
  std::string typed;
  for (int i = 0; i < 60; ++i) typed += "word ";
  window.SetControlText(kInput, typed + "end");
  const std::vector<Ink> lines = InkLines(shown.Look(), kInputBox, scale);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_LT(lines.back().right, lines.front().right - 10 * scale);
  EXPECT_LT(lines.back().bottom, (kInputBox.bottom - 1) * scale);
  window.FocusControl(kList);
  const std::vector<Ink> unfocused = InkLines(shown.Look(), kInputBox, scale);
  ASSERT_EQ(unfocused.size(), lines.size());
  EXPECT_GT(lines.back().right, unfocused.back().right);
}

}  // namespace
