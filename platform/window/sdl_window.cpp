#include "platform/window/sdl_window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard/pc_keys.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/window/descriptor_watcher.h"
#include "platform/window/text_layout.h"
#include "platform/window/window_scale.h"

namespace platform {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Sizes in the window's own pixels, before the window is scaled up.
constexpr int kFontPoints = 10;
constexpr int kBorder = 1;
constexpr int kTextMargin = 2;
constexpr SDL_Color kControlText{0, 0, 0, 255};

struct Control {
  ControlSpec spec;
  bool visible = false;
  // The text shows from its first line rather than its last.
  bool fromStart = false;
};

// Each control keeps its place in the window's own pixels; only its drawing
// is scaled.
SDL_Rect Scaled(const Rect& r, int scale) {
  return SDL_Rect{r.left * scale, r.top * scale, (r.right - r.left) * scale,
                  (r.bottom - r.top) * scale};
}

SDL_Rect Inset(const SDL_Rect& box, int by) {
  return SDL_Rect{box.x + by, box.y + by, std::max(0, box.w - 2 * by), std::max(0, box.h - 2 * by)};
}

bool TypedInto(const ControlSpec& spec) {
  return spec.textBox && !spec.readOnly;
}

// A box the player types into shows where the typing is, its end; the message
// list shows what arrived last unless the game put a text there to be read
// from its start; a caption shows its start.
TextAnchor AnchorOf(const Control& control) {
  if (TypedInto(control.spec)) return TextAnchor::End;
  if (!control.spec.textBox || control.fromStart) return TextAnchor::Start;
  return TextAnchor::End;
}

// The factor asked for, or the automatic one, on the display the window
// opens on.
int ScaleOnDisplay(const WindowSpec& spec, int requested) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return WindowScaleFor(spec.width, spec.height, usable.w, usable.h, requested);
}

SDL_Surface* SurfaceOfBmp(std::span<const uint8_t> bmp) {
  if (bmp.empty()) return nullptr;
  return SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), int(bmp.size())), 1);
}

// Drops the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
  while (!text.empty()) {
    const bool continuation = (uint8_t(text.back()) & 0xC0) == 0x80;
    text.pop_back();
    if (!continuation) break;
  }
}

// Without a display SDL falls back to a driver that shows nothing. A game
// nobody can see or type into is no game, unless such a driver was asked for.
bool DriverShowsAWindow() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name(driver);
  const bool invisible = name == "offscreen" || name == "dummy";
  return !invisible || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

}  // namespace

struct SdlWindow::State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  TTF_Font* font = nullptr;
  bool ttfStarted = false;
  WindowSpec spec;
  // Every pixel of the window's own size is drawn as scale x scale pixels.
  int scale = 1;
  std::map<ControlId, Control> controls;
  ControlId focus = 0;
  // Pushed by the watcher's thread when a watched socket becomes readable.
  const Uint32 socketWakeEvent = SDL_RegisterEvents(1);
  DescriptorWatcher sockets{[type = socketWakeEvent] {
    SDL_Event wake{};
    wake.type = type;
    SDL_PushEvent(&wake);
  }};

  bool TranslateKey(const SDL_KeyboardEvent& key, WindowEvent::Kind kind, WindowEvent& out) {
    const auto stroke =
        PcKeyOf(key.keysym.scancode, key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
    if (!stroke) return false;
    out.kind = kind;
    out.key = *stroke;
    out.key.altDown = (key.keysym.mod & KMOD_ALT) != 0 || stroke->virtualKey == vk::kAlt;
    out.key.autoRepeat = key.repeat != 0;
    return true;
  }

  bool Translate(const SDL_Event& in, WindowEvent& out) {
    switch (in.type) {
      case SDL_KEYDOWN:
        return TranslateKey(in.key, WindowEvent::Kind::KeyDown, out);
      case SDL_KEYUP:
        return TranslateKey(in.key, WindowEvent::Kind::KeyUp, out);
      case SDL_TEXTINPUT:
        out.kind = WindowEvent::Kind::Text;
        out.text = in.text.text;
        return true;
      case SDL_QUIT:
        out.kind = WindowEvent::Kind::Close;
        return true;
      case SDL_WINDOWEVENT:
        if (in.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.kind = WindowEvent::Kind::Close;
          return true;
        }
        if (in.window.event == SDL_WINDOWEVENT_EXPOSED ||
            in.window.event == SDL_WINDOWEVENT_SHOWN) {
          out.kind = WindowEvent::Kind::Paint;
          return true;
        }
        if (in.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            in.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          out.kind = in.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? WindowEvent::Kind::FocusLost
                                                                   : WindowEvent::Kind::FocusGained;
          return true;
        }
        return false;
      default:
        return false;
    }
  }

  bool AnyControlVisible() const {
    for (const auto& [id, control] : controls)
      if (control.visible) return true;
    return false;
  }

  void LoadFont() {
    if (font) return;
    if (!ttfStarted) ttfStarted = TTF_Init() == 0;
    // Rendered at the scaled size, so that the text stays sharp.
    if (ttfStarted) font = TTF_OpenFont(kFontPath, kFontPoints * scale);
  }

  int TextWidthOf(std::string_view text) const {
    int width = 0;
    if (text.empty() || TTF_SizeUTF8(font, std::string(text).c_str(), &width, nullptr) != 0)
      return 0;
    return width;
  }

  // One line at (x, y), cut at the right edge of the text area.
  void DrawLine(const std::string& line, int x, int y, int room) {
    if (line.empty()) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), kControlText);
    if (!surface) return;
    if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface)) {
      const SDL_Rect source{0, 0, std::min(surface->w, room), surface->h};
      const SDL_Rect target{x, y, source.w, source.h};
      SDL_RenderCopy(renderer, texture, &source, &target);
      SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
  }

  // A steady bar after the last character, where the next one will go.
  void DrawCaret(const SDL_Rect& area, const std::vector<std::string>& lines, int lineSkip) {
    if (lines.empty()) return;
    const int width = std::max(2, scale);
    const int row = int(lines.size()) - 1;
    const int x = area.x + std::max(0, std::min(TextWidthOf(lines.back()), area.w - width));
    const SDL_Rect caret{x, area.y + row * lineSkip, width, TTF_FontHeight(font)};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &caret);
  }

  // Dark text on a light box with a dark border, wrapped at word boundaries.
  void DrawControl(ControlId id, const Control& control) {
    const SDL_Rect box = Scaled(control.spec.rect, scale);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &box);
    const SDL_Rect inside = Inset(box, kBorder * scale);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderFillRect(renderer, &inside);
    if (!font) return;
    const SDL_Rect area = Inset(inside, kTextMargin * scale);
    const int lineSkip = std::max(1, TTF_FontLineSkip(font));
    const int rows = std::max(1, area.h / lineSkip);
    const auto lines = VisibleLines(control.spec.text, area.w, rows, AnchorOf(control),
                                    [this](std::string_view text) { return TextWidthOf(text); });
    for (size_t row = 0; row < lines.size(); ++row)
      DrawLine(lines[row], area.x, area.y + int(row) * lineSkip, area.w);
    if (TypedInto(control.spec) && focus == id) DrawCaret(area, lines, lineSkip);
  }

  void Draw() {
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    if (AnyControlVisible()) LoadFont();
    for (const auto& [id, control] : controls)
      if (control.visible) DrawControl(id, control);
    SDL_RenderPresent(renderer);
  }

  void SetText(ControlId id, std::string_view text, bool fromStart) {
    const auto found = controls.find(id);
    if (found == controls.end()) return;
    found->second.spec.text = text;
    found->second.fromStart = fromStart;
    if (found->second.visible) Draw();
  }

  void Destroy() {
    if (font) TTF_CloseFont(font);
    if (ttfStarted) TTF_Quit();
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) {
      SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      // The window goes last; what SDL keeps beside its subsystems (its
      // D-Bus connection) goes with it.
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    font = nullptr;
    ttfStarted = false;
    picture = nullptr;
    renderer = nullptr;
    window = nullptr;
  }
};

SdlWindow::SdlWindow() : state_(std::make_unique<State>()) {}

SdlWindow::~SdlWindow() {
  state_->Destroy();
}

bool SdlWindow::Open(const WindowSpec& spec) {
  // A still picture needs no graphics card: no OpenGL behind the window's
  // surface or its renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (!DriverShowsAWindow()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  State& s = *state_;
  s.spec = spec;
  s.scale = ScaleOnDisplay(spec, kAutomaticScale);
  s.window = SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              spec.width * s.scale, spec.height * s.scale, SDL_WINDOW_HIDDEN);
  if (!s.window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (SDL_Surface* icon = SurfaceOfBmp(spec.icon)) {
    SDL_SetWindowIcon(s.window, icon);
    SDL_FreeSurface(icon);
  }
  if (SDL_Surface* picture = SurfaceOfBmp(spec.picture)) {
    if (s.renderer) s.picture = SDL_CreateTextureFromSurface(s.renderer, picture);
    SDL_FreeSurface(picture);
  }
  return true;
}

void SdlWindow::SetScale(int requested) {
  State& s = *state_;
  if (!s.window) return;
  const int scale = ScaleOnDisplay(s.spec, requested);
  if (scale == s.scale) return;
  s.scale = scale;
  SDL_SetWindowSize(s.window, s.spec.width * scale, s.spec.height * scale);
  SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  // Opened again at the new size when a control is drawn.
  if (s.font) TTF_CloseFont(s.font);
  s.font = nullptr;
}

void SdlWindow::Show() {
  if (state_->window) SDL_ShowWindow(state_->window);
}

void SdlWindow::Close() {
  state_->Destroy();
}

bool SdlWindow::WaitEvent(WindowEvent& event, uint32_t timeoutMs) {
  const bool forever = timeoutMs == kWaitForever;
  const uint64_t deadline = SDL_GetTicks64() + (forever ? 0 : timeoutMs);
  for (;;) {
    if (const int ready = state_->sockets.ReadyNow(); ready >= 0) {
      event = WindowEvent{};
      event.kind = WindowEvent::Kind::Readable;
      event.descriptor = ready;
      return true;
    }
    state_->sockets.Arm();
    SDL_Event sdlEvent;
    const uint64_t now = SDL_GetTicks64();
    const int wait = forever ? -1 : int(deadline > now ? deadline - now : 0);
    if (!SDL_WaitEventTimeout(&sdlEvent, wait)) return false;
    if (sdlEvent.type != state_->socketWakeEvent && state_->Translate(sdlEvent, event)) return true;
    if (!forever && SDL_GetTicks64() >= deadline) return false;
  }
}

void SdlWindow::WatchDescriptor(int descriptor) {
  state_->sockets.Watch(descriptor);
}

void SdlWindow::UnwatchDescriptor(int descriptor) {
  state_->sockets.Unwatch(descriptor);
}

void SdlWindow::Paint() {
  state_->Draw();
}

void SdlWindow::ShowAbout(std::string_view title, std::string_view text) {
  const std::string titleText(title);
  const std::string messageText(text);
  const SDL_MessageBoxButtonData ok{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                               state_->window,
                               titleText.c_str(),
                               messageText.c_str(),
                               1,
                               &ok,
                               nullptr};
  int pressed = 0;
  SDL_ShowMessageBox(&box, &pressed);
}

// Like an edit control: typing and Backspace change the focused text box
// unless it is read-only.
void SdlWindow::DefaultHandling(const WindowEvent& event) {
  State& s = *state_;
  const auto focused = s.controls.find(s.focus);
  if (focused == s.controls.end() || !TypedInto(focused->second.spec)) return;
  std::string& text = focused->second.spec.text;
  if (event.kind == WindowEvent::Kind::Text) {
    text += event.text;
  } else if (event.kind == WindowEvent::Kind::KeyDown && event.key.virtualKey == vk::kBackspace) {
    EraseLastCharacter(text);
  } else {
    return;
  }
  if (focused->second.visible) s.Draw();
}

// In the window's own pixels, whatever the scale it is shown at.
Rect SdlWindow::ClientRect() {
  if (!state_->window) return Rect{};
  return Rect{0, 0, state_->spec.width, state_->spec.height};
}

void SdlWindow::CreateControl(const ControlSpec& spec) {
  state_->controls[spec.id] = Control{spec, false};
}

void SdlWindow::ShowControl(ControlId id, bool visible) {
  const auto found = state_->controls.find(id);
  if (found == state_->controls.end() || found->second.visible == visible) return;
  found->second.visible = visible;
  state_->Draw();
}

void SdlWindow::SetControlText(ControlId id, std::string_view text) {
  state_->SetText(id, text, false);
}

void SdlWindow::SetControlTextFromStart(ControlId id, std::string_view text) {
  state_->SetText(id, text, true);
}

std::string SdlWindow::ControlText(ControlId id) {
  const auto found = state_->controls.find(id);
  return found == state_->controls.end() ? std::string() : found->second.spec.text;
}

void SdlWindow::FocusControl(ControlId id) {
  if (state_->focus == id) return;
  state_->focus = id;
  // The caret moves with the focus.
  if (state_->AnyControlVisible()) state_->Draw();
}

}  // namespace platform
