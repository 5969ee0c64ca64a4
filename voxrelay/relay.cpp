/*
 * Runs the speech server's life. RunServer ends at once unless the game's socket is live, then
 * binds its link, opens the voice, sends ready and calls Serve. Serve polls the link and the
 * signal descriptor, waking at least every kWatchPeriodMs to check that its socket name is still
 * its own and that the game is still there. Afterwards the voice is released before gone is sent,
 * and gone is skipped when a newer server took over.
 */
#include "voxrelay/relay.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace voxrelay {

namespace {

namespace wire = platform::speech;
using Clock = std::chrono::steady_clock;

// Handles one request; false when it asks the server to end.
bool Handle(platform::speech::LinkSocket& link, Voice& voice, const wire::Message& message) {
  if (message.code == wire::kSpeak) voice.Speak(message.text);
  // A request number of 0 asks for no answer. A quit carrying a number is still answered before
  // the server ends.
  if (message.request != 0) link.Send({wire::kHandled, message.request, {}});
  return message.code != wire::kQuit;
}

bool GameStillThere(const platform::speech::LinkSocket& link) {
  return wire::SocketIsLive(link.PeerPath());
}

// Clamps an overdue watch time to 0, so poll returns at once and the watch runs next.
int MsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

Ending Serve(platform::speech::LinkSocket& link, Voice& voice, int signals) {
  auto nextWatch = Clock::now() + std::chrono::milliseconds(kWatchPeriodMs);
  for (;;) {
    pollfd watched[2] = {{link.Descriptor(), POLLIN, 0}, {signals, POLLIN, 0}};
    const int ready = poll(watched, 2, MsUntil(nextWatch));
    // A poll failure other than an interrupted call ends serving as if signalled.
    if (ready < 0 && errno != EINTR) return Ending::Signalled;
    if (watched[1].revents != 0) return Ending::Signalled;
    if (watched[0].revents & POLLIN) {
      // Reads until Receive yields nothing, handling each queued message in turn.
      while (const auto message = link.Receive())
        if (!Handle(link, voice, *message)) return Ending::Quit;
    }
    if (Clock::now() < nextWatch) continue;
    if (!link.OwnsName()) return Ending::Replaced;
    if (!GameStillThere(link)) return Ending::GameGone;
    // The period is added to the old watch time rather than to now, keeping the checks on a fixed
    // schedule.
    nextWatch += std::chrono::milliseconds(kWatchPeriodMs);
  }
}

int RunServer(const std::string& gameFolder, int signals) {
  const std::string folder = wire::LinkFolder(gameFolder);
  // Started with no game to serve: end at once, telling nobody.
  if (folder.empty() || !wire::SocketIsLive(folder + "/" + std::string(wire::kGameSocketName)))
    return 0;
  wire::LinkSocket link;
  if (!link.Open(folder, wire::kServerSocketName, wire::kGameSocketName)) return 1;
  auto voice = OpenVoice();
  if (!voice) {
    link.Send({wire::kGone, 0, {}});
    return 1;
  }
  link.Send({wire::kReady, 0, {}});
  const Ending ending = Serve(link, *voice, signals);
  // Releasing the voice stops any speech before gone reaches the game.
  voice.reset();
  // A newer server answers for the game now; our gone would cut its link.
  if (ending != Ending::Replaced) link.Send({wire::kGone, 0, {}});
  return 0;
}

}  // namespace voxrelay
