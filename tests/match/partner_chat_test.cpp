/*
 * Runs the chat inside a live partner match between the fixture's two games. SetUp gives each game
 * a main window, chat controls and the chat clips before starting the match, then lets the opening
 * announcements finish so the chat opens from a quiet court. The key and text helpers go through
 * the window's handlers, while the fixture's Press and Deliver send match keys and read the
 * partner link. A state change made at one game reaches the other only once Deliver pumps it.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/partner/chat.h"
#include "game/partner/partner_link.h"
#include "game/shell/chat_controls.h"
#include "game/shell/keyboard_input.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound_file.h"
#include "game/speech/speech_link.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"
#include "platform/speech/sim_speech_channel.h"
#include "platform/speech/speech_wire.h"
#include "tests/match/partner_fixture.h"
#include "tests/support/sim_platform.h"

namespace partner_test {
namespace {

using testing_support::LinkedGame;
namespace vk = platform::vk;
// F4 is not among the fixture's Key values, so its code is given here.
constexpr uint32_t kF4 = 115;

// The chat inside a real partner match: both games wired as the program
// wires them, the match's F4 opening it and F3 handing back to the match.
class PartnerChatTest : public PartnerMatchTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PartnerMatchTest::SetUp());
    // The channel is registered before it is opened, and it is opened on game B's folder only; B
    // is the only game that speaks in these tests.
    platform::Registry().speech = &speech;
    ASSERT_TRUE(speech.Open(gameB.folder.string()));
    for (LinkedGame* game : {&gameA, &gameB}) {
      ASSERT_TRUE(game->window.Open(platform::WindowSpec{"Courtwise", 215, 228, {}, {}}));
      game->ctx->MainDialog = &game->window;
      // Chat controls and chat clips exist before StartMatch, so opening the chat in mid-match
      // finds them ready.
      CreateChatControls(*game->ctx);
      for (const std::string_view name : kChatClipNames) WriteChatClip(*game, std::string(name));
    }
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    SettleBoth();
  }

  void TearDown() override { speech.Close(); }

  static void WriteChatClip(LinkedGame& game, const std::string& name) {
    // Writes a kVoiceMs mono tone at the path the game itself resolves for that name, creating
    // folders as needed.
    const std::filesystem::path path = SoundFilePath(*game.ctx, name);
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = clip::BuildClipFile(testing_support::PcmFormat(22050, 1),
                                           testing_support::ToneSamples(22050, 1, kVoiceMs));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // What the main window does with a key press or typed text.
  static void Key(LinkedGame& game, uint32_t key) {
    platform::WindowEvent event;
    event.kind = platform::WindowEvent::Kind::KeyDown;
    event.key.virtualKey = key;
    // Goes through the window's key handler rather than DispatchKey as the fixture's Press does;
    // the chat keys F5, F9 and F3 are pressed this way here.
    OnKeyDown(*game.ctx, event);
  }
  static void Type(LinkedGame& game, const std::string& text) {
    platform::WindowEvent event;
    event.kind = platform::WindowEvent::Kind::Text;
    event.text = text;
    OnTextTyped(*game.ctx, event);
  }

  // Built on the fixture's simulated clock.
  platform::SimSpeechChannel speech{clock};
};

TEST_F(PartnerChatTest, F4OpensTheChatOnBothGamesAndF3ResumesTheMatchOnBoth) {
  Press(gameA, kF4);
  EXPECT_EQ(gameA.ctx->GameState, StateChat);
  Deliver(gameB);
  EXPECT_EQ(gameB.ctx->GameState, StateChat);
  // Both games are already in the chat state before this tick; ChatActive, the welcome clip and
  // the silent background are checked only after it.
  Tick();
  for (LinkedGame* game : {&gameA, &gameB}) {
    EXPECT_TRUE(game->ctx->ChatActive);
    EXPECT_TRUE(game->audio.IsSounding(std::string(kChatClipNames[ChatWelcome])));
    EXPECT_FALSE(game->audio.IsSounding("level1\\bgrn.vgz")) << "the match is silent in the chat";
  }

  Key(gameA, vk::kF5);
  Type(gameA, "Nice serve, \xC3\xA9l\xC3\xA8ve!");
  Key(gameA, vk::kEnter);
  Deliver(gameB);
  ASSERT_EQ(gameB.ctx->HistoryCount, 1);
  // B's speech link is marked ready before F9, the key that leads to a speech request; the
  // received line reaches the channel byte for byte, accented UTF-8 included.
  gameB.ctx->SpeechMessage = kSpeechLinkMessage;
  HandleSpeechMessage(*gameB.ctx, platform::speech::kReady);
  Key(gameB, vk::kF9);
  ASSERT_FALSE(speech.Requests().empty());
  EXPECT_EQ(speech.Requests().back().text, "Nice serve, \xC3\xA9l\xC3\xA8ve!");

  // F3 at B alone returns B to the match; A follows only after Deliver carries it over.
  Key(gameB, vk::kF3);
  EXPECT_EQ(gameB.ctx->GameState, StateMatchPartner);
  Deliver(gameA);
  Deliver(gameB);
  for (LinkedGame* game : {&gameA, &gameB}) {
    EXPECT_EQ(game->ctx->GameState, StateMatchPartner);
    EXPECT_FALSE(game->ctx->ChatActive);
    EXPECT_TRUE(game->ctx->TimerActive);
    EXPECT_TRUE(game->audio.IsSounding("level1\\bgrn.vgz")) << "the match's background is back";
  }
  // The match goes on: the inviter serves again.
  const size_t mark = Mark(gameB);
  // The inviter still holds the serve after the chat, so its Enter is heard at B as the partner's
  // hit.
  Press(gameA, kEnter);
  Deliver(gameB);
  EXPECT_TRUE(Heard(gameB, mark, "level1\\blow.vgz"));
}

TEST_F(PartnerChatTest, APartnerLostInTheChatEndsItAndTheMatch) {
  Press(gameA, kF4);
  Deliver(gameB);
  Tick();
  ASSERT_TRUE(gameB.ctx->ChatActive);
  // Tearing down A's network is what B sees as a partner lost during the chat.
  NetworkTeardown(*gameA.ctx);
  Deliver(gameB);
  EXPECT_FALSE(gameB.ctx->ChatActive);
  // Every chat clip handle at B is empty afterwards, so leaving the chat released them.
  for (const Sound clip : gameB.ctx->ChatClips) EXPECT_FALSE(clip);
  EXPECT_NE(gameB.ctx->GameState, StateChat);
}

}  // namespace
}  // namespace partner_test
