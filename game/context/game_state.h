#pragma once

#include <cstdint>

// The values of GameState: which screen owns keys and ticks.
enum GameStateValue : uint32_t {
  StateIntro = 0,
  StateMainMenu = 1,
  StateDifficultyMenu = 2,
  StateSpeakerTest = 4,
  StateLearnSounds = 5,
  StateFinalScore = 6,
  StateSendScore = 8,
  StateGameOver = 10,
  StateMatchComputer = 100,
  StateMatchPartner = 101,
  StateLobby = 102,
  StateChat = 103,
  StateConnectionCheck = 104,
  StateJoystickTest = 105,
};
