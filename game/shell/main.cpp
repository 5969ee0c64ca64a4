// The game program: installs the real platform services and runs the game
// in its one window until the player quits or closes it.

#include <cstdio>
#include <memory>

#include "game/context/game_context.h"
#include "game/shell/main_loop.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/clock/clock.h"
#include "platform/joystick/sdl_joystick.h"
#include "platform/message_box/sdl_message_boxes.h"
#include "platform/network/posix_network.h"
#include "platform/process/program_path.h"
#include "platform/registry.h"
#include "platform/speech/socket_speech_channel.h"
#include "platform/web/curl_web_client.h"
#include "platform/window/sdl_window.h"

// The platform services live as locals here and the registry holds pointers to them, so the rest
// of the game reaches them only while main runs.
int main() {
  platform::RealClock clock;
  platform::OpenAlAudioDevice audio;
  platform::SdlWindow window;
  platform::SdlJoystick joystick;
  platform::SdlMessageBoxes messageBoxes;
  platform::CurlWebClient web;
  platform::SocketSpeechChannel speech;
  platform::PosixNetwork network;
  platform::Services& services = platform::Registry();
  services.audio = &audio;
  services.clock = &clock;
  services.window = &window;
  services.joystick = &joystick;
  services.messageBoxes = &messageBoxes;
  services.web = &web;
  services.speech = &speech;
  services.network = &network;
  services.programPath = platform::RunningProgramPath();

  const auto ctx = std::make_unique<GameContext>();
  const int status = RunGame(*ctx);
  // RunGame answers nonzero only when StartMainWindow could not open the window, so this message
  // names that cause.
  if (status != 0)
    std::fputs("courtwise: there is no display to open the game's window on\n", stderr);
  // Emptying the registry before the locals are destroyed leaves no pointer to a destroyed
  // service.
  services = platform::Services{};
  return status;
}
