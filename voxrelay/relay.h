#pragma once

#include <string>

#include "platform/speech/speech_socket.h"
#include "voxrelay/voice.h"

namespace voxrelay {

// How often the server looks whether the game is still there.
constexpr int kWatchPeriodMs = 10'000;

// Why the server stopped serving.
enum class Ending {
  Quit,       // the game asked it to
  GameGone,   // the game's socket is no longer there
  Replaced,   // a newer server has taken its socket's name
  Signalled,  // asked to end by a signal
};

// Speaks what the game sends and answers its requests until one of the
// endings above. `signals` is a descriptor that becomes readable when the
// process is asked to end.
Ending Serve(platform::speech::LinkSocket& link, Voice& voice, int signals);

// The whole life of the server for the game folder `gameFolder` (ending in
// '/'): find the game, bind its own socket, open the voice, say ready,
// serve, release the voice and say gone. Returns the exit status.
int RunServer(const std::string& gameFolder, int signals);

}  // namespace voxrelay
