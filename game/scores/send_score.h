#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct GameContext;

// Sending the score to the game's web server and hearing the place reached in
// its top-ten list. The screen asks the player to confirm with Y that the
// computer is online; the whole exchange then blocks the game's thread.

enum SendScoreClip : size_t {
  SendScoreCheckConnected = 0,
  SendScoreSending = 1,
  SendScoreConfigFirst = 2,
};

constexpr std::array<std::string_view, 3> kSendScoreClipNames{
    "game\\check_connected.vgz",
    "game\\sending_score.vgz",
    "game\\say_config_first.vgz",
};

// How long the server is given to store the score before the place is asked.
constexpr uint32_t kScoreStoreWaitMs = 3000;

// Loads the screen's clips and asks the question; false (nothing loaded,
// nothing played) when a clip is missing.
bool SendScoreEnter(GameContext& ctx);
// Y sends, N and Escape go back; the main menu speaks again either way.
void SendScoreKey(GameContext& ctx, uint32_t key);
// The whole exchange: submit, wait, ask the place, say it. `Score` becomes 0
// once the server has taken the score; it is kept when the server could not
// be reached, so the player can try again.
void SendScore(GameContext& ctx);
// Builds the submit address into ScoreRequest, without the score's digits;
// false when the profile cannot be read or is empty.
bool BuildScoreRequest(GameContext& ctx);
// Asks for the place of the score just sent and says it, or that the score is
// not in the list; says nothing when the query fails.
void QueryPlace(GameContext& ctx);

// What a place-query answer means: 1 to 10, 0 for "not enough" (empty), -1
// when nothing is to be said.
int32_t PlaceOfAnswer(std::string_view body);
