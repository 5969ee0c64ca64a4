#pragma once

#include <string>

// The one place the game logic finds the platform's services. main() installs
// the real ones, tests install simulated ones; nothing else is global.

namespace platform {

class AudioDevice;
class Clock;
class Window;
class Joystick;
class MessageBoxes;
class WebClient;
class SpeechChannel;
class Network;

struct Services {
  AudioDevice* audio = nullptr;
  Clock* clock = nullptr;
  Window* window = nullptr;
  Joystick* joystick = nullptr;
  MessageBoxes* messageBoxes = nullptr;
  WebClient* web = nullptr;
  SpeechChannel* speech = nullptr;
  Network* network = nullptr;
  // Full path of the running program; empty when it could not be found.
  std::string programPath;
};

Services& Registry();

}  // namespace platform
