/*
 * Starts an Xvfb server for tests and reads back the pixels of a named window on it. The
 * constructor passes the server the write end of a pipe through -displayfd and waits for the
 * display number. Only when that number arrives is name_ set to ":N". The destructor stops the
 * server with SIGTERM and reaps it. SnapshotOfWindow opens its own connection on each call,
 * searches the window tree depth-first for an exact title and copies that window's pixels.
 */
#include "tests/shell/virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

// Limits each poll while the display number is read, so a server that never answers cannot block
// the test forever.
constexpr int kStartTimeoutMs = 10000;

// Xvfb writes its display number and a line feed once it accepts clients.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, kStartTimeoutMs) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
  return c == '\n' && !number.empty() ? number : std::string();
}

pid_t StartXvfb(int width, int height, int numberFd) {
  // Screen 0 at the requested size and 24-bit depth.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(numberFd);
  // -displayfd makes the server choose a free display and report it on numberFd; -nolisten tcp
  // turns off TCP listening.
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                        screen.c_str(), "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The server's standard output and error go to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t server = -1;
  // posix_spawnp looks Xvfb up on PATH; on failure the pid is reset to -1, which the constructor
  // treats as no server.
  if (posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    server = -1;
  posix_spawn_file_actions_destroy(&actions);
  return server;
}

// Depth-first, with each child's own title checked before its subtree; stops at the first match
// and returns 0 when nothing matches or the tree query fails.
Window FindWindowNamed(Display* display, Window parent, const std::string& name) {
  Window root = 0, ignored = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    // Children without a name are not matched but are still searched below.
    if (XFetchName(display, children[i], &title) && title) {
      if (name == title) found = children[i];
      XFree(title);
    }
    if (!found) found = FindWindowNamed(display, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

// The whole window is read as a ZPixmap and each pixel masked to its low 24 bits, giving width
// times height values in row order.
std::optional<Snapshot> ReadWindow(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Snapshot shot{attributes.width, attributes.height, {}};
  shot.rgb.reserve(size_t(shot.width) * size_t(shot.height));
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      shot.rgb.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return shot;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  int ends[2];
  // O_CLOEXEC keeps both original ends from being inherited by the server.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // Only the write end goes to the server; the read end stays here.
  const int inherited = fcntl(ends[1], F_DUPFD, 3);
  close(ends[1]);
  if (inherited >= 0) {
    server_ = StartXvfb(width, height, inherited);
    close(inherited);
  }
  // The number is read only when the spawn succeeded.
  if (server_ > 0) {
    const std::string number = ReadDisplayNumber(ends[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  close(ends[0]);
}

VirtualDisplay::~VirtualDisplay() {
  // Nothing to stop when the spawn failed.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  // Waiting reaps the child so no zombie process remains.
  waitpid(server_, nullptr, 0);
}

std::optional<Snapshot> SnapshotOfWindow(const std::string& displayName, const std::string& title) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return std::nullopt;
  std::optional<Snapshot> shot;
  // The search starts at the root window; an unknown title leaves the result empty.
  if (const Window window = FindWindowNamed(display, DefaultRootWindow(display), title))
    shot = ReadWindow(display, window);
  // The connection is closed whether or not a window was found.
  XCloseDisplay(display);
  return shot;
}

}  // namespace testing_support
