/*
 * Exercises the partner chat between two linked games: opening and closing on both sides, sending
 * and receiving, reading the history aloud, and the limits on input and history. Tests drive each
 * game with key presses and typed text, and move link traffic with PumpUntil and Settle. They then
 * check the list and input text, the History deque, clips played since ForgetPlayed and speech
 * requests since SpeechUp. ChatOpen plus a "#" on kChatChannel starts the chat, and each game only
 * takes the keyboard at its first Tick. The last test checks RepairUtf8 on its own.
 */
#include "game/partner/chat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/partner/partner_link.h"
#include "game/partner/utf8_text.h"
#include "game/shell/chat_controls.h"
#include "game/shell/keyboard_input.h"
#include "game/shell/state_machine.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound_file.h"
#include "game/speech/speech_link.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"
#include "platform/speech/sim_speech_channel.h"
#include "platform/speech/speech_wire.h"
#include "tests/partner/link_fixture.h"
#include "tests/shell/game_harness.h"

namespace {

namespace vk = platform::vk;
using testing_support::LinkedGame;
using Clips = std::vector<std::string>;

// Length of every generated chat clip, used by WriteClip.
constexpr uint32_t kClipMs = 200;

// kChatClipNames is indexed by the ChatClip value, so a clip maps straight to the file name the
// sound device records.
std::string ClipName(ChatClip clip) {
  return std::string(kChatClipNames[clip]);
}

// Two games in a partner match over the real link, each with its window,
// chat controls, sound device and chat clips; the chat's routes are the
// real ones, every other route is recorded.
class ChatTest : public testing_support::LinkFixture {
 protected:
  // The speech channel is registered before it opens, so both games reach this one simulated
  // server. The chat routes are wired only after EstablishMatch, and ResumePartnerMatch is set to
  // null.
  void SetUp() override {
    platform::Registry().speech = &speech;
    ASSERT_TRUE(speech.Open(gameA.folder.string()));
    for (LinkedGame* game : {&gameA, &gameB}) ASSERT_NO_FATAL_FAILURE(Prepare(*game));
    ASSERT_NO_FATAL_FAILURE(EstablishMatch());
    for (LinkedGame* game : {&gameA, &gameB}) {
      LinkRoutes& routes = game->ctx->LinkRoutes;
      routes.ChatOpen = ChatOpen;
      routes.ChatClose = ChatClose;
      routes.ChatReceive = ChatReceive;
      routes.ChatPartnerWriting = ChatPartnerWriting;
      routes.ResumePartnerMatch = nullptr;
    }
  }

  // Closes the shared speech channel after each test.
  void TearDown() override { speech.Close(); }

  // MainDialog must be set before CreateChatControls, whose controls the tests read back from this
  // window. Every chat clip is written to disk so the chat can load all of them when it opens.
  void Prepare(LinkedGame& game) {
    ASSERT_TRUE(game.window.Open(platform::WindowSpec{"Courtwise", 215, 228, {}, {}}));
    game.ctx->MainDialog = &game.window;
    CreateChatControls(*game.ctx);
    ASSERT_TRUE(game.audio.Open());
    for (const std::string_view name : kChatClipNames) WriteClip(game, std::string(name));
  }

  // Builds a clip file from PcmFormat(22050, 1) and a kClipMs tone. It writes the file at the path
  // the game loads from, creating the folders first.
  static void WriteClip(LinkedGame& game, const std::string& name) {
    const std::filesystem::path path = SoundFilePath(*game.ctx, name);
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = clip::BuildClipFile(testing_support::PcmFormat(22050, 1),
                                           testing_support::ToneSamples(22050, 1, kClipMs));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // F4 at A: the chat opens there and "#" tells B, whose chat opens too;
  // then each game's first tick.
  void OpenChat() {
    // The "#" on kChatChannel is the order that opens B's chat, and PumpUntil delivers it.
    // ForgetPlayed at the end keeps the welcome clips out of later Played results.
    ASSERT_TRUE(ChatOpen(*gameA.ctx));
    ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "#"));
    ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateChat; }));
    Tick(gameA);
    Tick(gameB);
    ForgetPlayed();
  }

  // Ticks only while the game's timer is active, so a stopped game is never advanced.
  static void Tick(LinkedGame& game) {
    if (game.ctx->TimerActive) DispatchTick(*game.ctx);
  }

  // Builds a KeyDown event from the key, with Alt held when altDown is set, and hands it to the
  // key handler.
  static void Press(LinkedGame& game, uint32_t key, bool altDown = false) {
    platform::WindowEvent event;
    event.kind = platform::WindowEvent::Kind::KeyDown;
    event.key = testing_support::StrokeOf(key, altDown);
    OnKeyDown(*game.ctx, event);
  }

  // Typed characters arrive as separate Text events, apart from key presses, the way the window
  // reports them.
  static void Type(LinkedGame& game, const std::string& text) {
    platform::WindowEvent event;
    event.kind = platform::WindowEvent::Kind::Text;
    event.text = text;
    OnTextTyped(*game.ctx, event);
  }

  // F5, the text, Enter.
  static void Write(LinkedGame& game, const std::string& text) {
    Press(game, vk::kF5);
    Type(game, text);
    Press(game, vk::kEnter);
  }

  // Pumps the game's link until its history holds at least count entries; returns false if that
  // never happens.
  bool Receives(LinkedGame& game, size_t count) {
    return PumpUntil(game, [&] { return game.ctx->History.size() >= count; });
  }

  static std::string Text(LinkedGame& game, platform::ControlId control) {
    return game.window.ControlText(control);
  }
  static std::string Input(LinkedGame& game) { return Text(game, game.ctx->ChatInput); }
  static std::string List(LinkedGame& game) { return Text(game, game.ctx->ChatList); }

  // Records how many clips each game has played, so Played returns only later ones.
  void ForgetPlayed() {
    playedA_ = gameA.audio.PlayedNames().size();
    playedB_ = gameB.audio.PlayedNames().size();
  }
  // Picks this game's mark by address. The min keeps the start inside the list if the list is
  // shorter than the mark.
  Clips Played(const LinkedGame& game) const {
    const Clips all = game.audio.PlayedNames();
    const size_t before = &game == &gameA ? playedA_ : playedB_;
    return Clips(all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end());
  }
  // True while a sound with this chat clip's file name is among the device's playing sounds.
  static bool Sounding(LinkedGame& game, ChatClip clip) {
    for (const auto& state : game.audio.NowPlaying())
      if (state.name == ClipName(clip)) return true;
    return false;
  }

  // The speech server heard from this game (one server stands in for both).
  void SpeechUp(LinkedGame& game) {
    // Sets the speech message id and reports the server ready. It then marks the request count so
    // Spoken returns only requests made after it.
    game.ctx->SpeechMessage = kSpeechLinkMessage;
    HandleSpeechMessage(*game.ctx, platform::speech::kReady);
    spokenBefore_ = speech.Requests().size();
  }
  std::vector<std::string> Spoken() const {
    std::vector<std::string> texts;
    for (size_t i = spokenBefore_; i < speech.Requests().size(); ++i)
      texts.push_back(speech.Requests()[i].text);
    return texts;
  }

  // True only when every control in the window is visible; a window with no controls counts as
  // shown.
  static bool ControlsShown(LinkedGame& game) {
    for (const auto& [id, control] : game.window.Controls())
      if (!control.visible) return false;
    return true;
  }

  // One simulated speech server on the fixture's clock, shared by both games.
  platform::SimSpeechChannel speech{clock};

 private:
  size_t playedA_ = 0;
  size_t playedB_ = 0;
  size_t spokenBefore_ = 0;
};

// Repeats OpenChat step by step to check that each chat takes the keyboard, shows its controls and
// plays the welcome clip only at its first tick.
TEST_F(ChatTest, BothGamesOpenWriteAnswerAndCloseTogether) {
  ASSERT_TRUE(ChatOpen(*gameA.ctx));
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "#"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateChat; }));
  for (LinkedGame* game : {&gameA, &gameB}) {
    EXPECT_FALSE(game->ctx->ChatActive) << "the chat takes the keyboard at its first tick";
    EXPECT_FALSE(ControlsShown(*game));
    Tick(*game);
    EXPECT_TRUE(game->ctx->ChatActive);
    EXPECT_TRUE(ControlsShown(*game));
    EXPECT_EQ(game->audio.PlayedNames().back(), ClipName(ChatWelcome));
  }
  ForgetPlayed();

  // F5 focuses the input, and B hears the partner-writing loop as soon as A starts writing.
  Press(gameA, vk::kF5);
  EXPECT_EQ(gameA.window.Focus(), gameA.ctx->ChatInput);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return Sounding(gameB, ChatPartnerWritingLoop); }));
  // Multi-byte UTF-8 text must arrive byte for byte and be shown with each side's prefix.
  Type(gameA, "Gr\xC3\xBC\xC3\x9F dich, \xE2\x9C\x93");
  Press(gameA, vk::kEnter);
  EXPECT_EQ(List(gameA), "to partner: Gr\xC3\xBC\xC3\x9F dich, \xE2\x9C\x93");
  EXPECT_EQ(Input(gameA), "");
  ASSERT_TRUE(Receives(gameB, 1));
  EXPECT_EQ(gameB.ctx->History.front(), "Gr\xC3\xBC\xC3\x9F dich, \xE2\x9C\x93");
  EXPECT_EQ(List(gameB), "from partner: Gr\xC3\xBC\xC3\x9F dich, \xE2\x9C\x93");
  // Receiving stops B's writing loop and plays the signal clip.
  EXPECT_FALSE(Sounding(gameB, ChatPartnerWritingLoop));
  EXPECT_EQ(Played(gameB), (Clips{ClipName(ChatPartnerWritingLoop), ClipName(ChatSignal)}));
  EXPECT_TRUE(gameA.ctx->History.empty()) << "what is sent is not in the history";

  // A waits for the answer before F3 closes.
  Press(gameA, vk::kF3);
  // The first F3 leaves A in StateChat; only after B's answer has arrived does F3 close the chat.
  EXPECT_EQ(gameA.ctx->GameState, StateChat);
  Write(gameB, "bye");
  ASSERT_TRUE(Receives(gameA, 1));
  EXPECT_EQ(List(gameB), "from partner: Gr\xC3\xBC\xC3\x9F dich, \xE2\x9C\x93\nto partner: bye");
  Press(gameA, vk::kF3);
  EXPECT_EQ(gameA.ctx->GameState, StateMatchPartner);
  EXPECT_TRUE(gameA.ctx->TimerActive);
  EXPECT_EQ(Played(gameA).back(), ClipName(ChatClosing));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateMatchPartner; }));
  Settle();  // B's answering "~" reaches A, whose chat is already closed
  // After both close, each game has played the closing clip exactly once, hidden its controls,
  // emptied list and input, and released every chat clip.
  for (LinkedGame* game : {&gameA, &gameB}) {
    EXPECT_FALSE(game->ctx->ChatActive);
    EXPECT_EQ(game->ctx->GameState, StateMatchPartner);
    EXPECT_EQ(Played(*game).back(), ClipName(ChatClosing));
    const Clips played = Played(*game);
    EXPECT_EQ(std::count(played.begin(), played.end(), ClipName(ChatClosing)), 1);
    for (const auto& [id, control] : game->window.Controls()) EXPECT_FALSE(control.visible);
    EXPECT_EQ(List(*game), "");
    EXPECT_EQ(Input(*game), "");
    for (const Sound clip : game->ctx->ChatClips) EXPECT_FALSE(clip) << "released";
  }
}

TEST_F(ChatTest, BlanksAloneAreNeitherSentNorCleared) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  // A text of blanks only stays in the input, is not sent, and leaves ChatMayClose set. The next
  // Type appends to it, giving "  \t  hi there ", which arrives with blanks and tab trimmed from
  // both ends.
  Write(gameA, "  \t ");
  Settle();
  EXPECT_EQ(Input(gameA), "  \t ");
  EXPECT_EQ(List(gameA), "");
  EXPECT_TRUE(gameA.ctx->ChatMayClose);
  EXPECT_TRUE(gameB.ctx->History.empty());
  Type(gameA, " hi there ");
  Press(gameA, vk::kEnter);
  ASSERT_TRUE(Receives(gameB, 1));
  EXPECT_EQ(gameB.ctx->History.front(), "hi there");
}

// F9 before any message plays ChatCantPlay. The steps then trace the cursor over one, two, three:
// F9 reads the first entry, and PageUp at the first plays ChatNotPreview. PageDown moves on, and
// past the last it plays ChatCantPlay; F9 then rereads three.
TEST_F(ChatTest, ReadingKeysWalkTheHistoryAndSayWhereItEnds) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  SpeechUp(gameB);
  struct Step {
    uint32_t key;
    const char* spoken;  // nullptr: the clip below instead of speech
    ChatClip clip;
  };
  Press(gameB, vk::kF9);  // before any message
  EXPECT_EQ(Played(gameB), Clips{ClipName(ChatCantPlay)});
  // Channel 1 carries chat messages, unlike kChatChannel, which carries the open and close orders.
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, text));
  ASSERT_TRUE(Receives(gameB, 3));
  const Step steps[] = {
      {vk::kF9, "one", ChatWelcome},          {vk::kPageUp, nullptr, ChatNotPreview},
      {vk::kPageDown, "two", ChatWelcome},    {vk::kPageDown, "three", ChatWelcome},
      {vk::kPageDown, nullptr, ChatCantPlay}, {vk::kF9, "three", ChatWelcome},
      {vk::kPageUp, "two", ChatWelcome},
  };
  for (const Step& step : steps) {
    ForgetPlayed();
    SpeechUp(gameB);
    Press(gameB, step.key);
    if (step.spoken) {
      EXPECT_EQ(Spoken(), std::vector<std::string>{step.spoken}) << step.key;
      EXPECT_EQ(List(gameB), step.spoken) << "the list shows what is read";
      EXPECT_TRUE(Played(gameB).empty());
    } else {
      EXPECT_TRUE(Spoken().empty()) << step.key;
      EXPECT_EQ(Played(gameB), Clips{ClipName(step.clip)}) << step.key;
    }
  }
}

// A player who reads the screen sees the message that just arrived; an entry
// read aloud is seen from where the voice begins.
TEST_F(ChatTest, TheListShowsWhatArrivedLastAndAnEntryReadAloudFromItsStart) {
  // fromStart tells whether the list control is shown from its first line. A new arrival shows the
  // end. Reading with F9 replaces the list with the read entry shown from its start, and a later
  // arrival or sent message appends and shows the end again.
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  SpeechUp(gameB);
  const auto fromStart = [&] { return gameB.window.Controls().at(gameB.ctx->ChatList).fromStart; };
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, "one"));
  ASSERT_TRUE(Receives(gameB, 1));
  EXPECT_FALSE(fromStart());
  Press(gameB, vk::kF9);
  EXPECT_EQ(List(gameB), "one");
  EXPECT_TRUE(fromStart());
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, "two"));
  ASSERT_TRUE(Receives(gameB, 2));
  EXPECT_EQ(List(gameB), "one\nfrom partner: two");
  EXPECT_FALSE(fromStart());
  Write(gameB, "three");
  EXPECT_EQ(List(gameB), "one\nfrom partner: two\nto partner: three");
  EXPECT_FALSE(fromStart());
}

// F7 clears only the displayed list; F9 still reads the entry from the history.
TEST_F(ChatTest, F7EmptiesTheListButNotTheHistory) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  SpeechUp(gameB);
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, "first"));
  ASSERT_TRUE(Receives(gameB, 1));
  Press(gameB, vk::kF7);
  EXPECT_EQ(List(gameB), "");
  Press(gameB, vk::kF9);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"first"});
}

// Blanks alone play ChatCantSend and speak nothing. Once real text follows, the whole input is
// spoken untrimmed, leading blanks included.
TEST_F(ChatTest, F8SaysWhatIsTypedOrThatNothingIs) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  SpeechUp(gameA);
  Press(gameA, vk::kF5);
  Type(gameA, "   ");
  Press(gameA, vk::kF8);
  EXPECT_EQ(Played(gameA), Clips{ClipName(ChatCantSend)});
  EXPECT_TRUE(Spoken().empty());
  Type(gameA, "ready?");
  Press(gameA, vk::kF8);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"   ready?"});
}

// After the speech link reports kGone, each reading key plays ChatNotTalk instead of speaking,
// even with a message received and text typed.
TEST_F(ChatTest, WithTheSpeechLinkDownEveryReadingKeyPlaysTheNotTalkClip) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  SpeechUp(gameB);
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, "hello"));
  ASSERT_TRUE(Receives(gameB, 1));
  Press(gameB, vk::kF5);
  Type(gameB, "typed");
  HandleSpeechMessage(*gameB.ctx, platform::speech::kGone);
  for (const uint32_t key : {vk::kF8, vk::kF9, vk::kPageUp, vk::kPageDown}) {
    ForgetPlayed();
    Press(gameB, key);
    EXPECT_EQ(Played(gameB), Clips{ClipName(ChatNotTalk)}) << key;
  }
  EXPECT_TRUE(Spoken().empty());
}

// Reading at B leaves the loop on. F6 moves A's focus to the list, which makes B's loop stop.
TEST_F(ChatTest, ReadingLeavesThePartnerWritingLoopOn) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  Press(gameA, vk::kF5);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return Sounding(gameB, ChatPartnerWritingLoop); }));
  Press(gameB, vk::kF9);
  EXPECT_TRUE(Sounding(gameB, ChatPartnerWritingLoop));
  Press(gameA, vk::kF6);
  EXPECT_EQ(gameA.window.Focus(), gameA.ctx->ChatList);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !Sounding(gameB, ChatPartnerWritingLoop); }));
}

// A "~" close that arrives before B's first tick is dropped: B stays in StateChat, and its first
// tick still activates the chat.
TEST_F(ChatTest, ACloseBeforeTheFirstTickIsIgnoredAndTheChatStillOpens) {
  ASSERT_TRUE(ChatOpen(*gameA.ctx));
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "#"));
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "~"));
  Settle();
  EXPECT_EQ(gameB.ctx->GameState, StateChat);
  Tick(gameB);
  EXPECT_TRUE(gameB.ctx->ChatActive);
  EXPECT_TRUE(ControlsShown(gameB));
}

// With A's network torn down the send fails: the input is kept, nothing is listed, ChatMayClose
// stays set and no clip plays.
TEST_F(ChatTest, AFailedSendKeepsTheTextAndSaysNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  NetworkTeardown(*gameA.ctx);
  Write(gameA, "lost?");
  EXPECT_EQ(Input(gameA), "lost?");
  EXPECT_EQ(List(gameA), "");
  EXPECT_TRUE(gameA.ctx->ChatMayClose);
  EXPECT_TRUE(Played(gameA).empty());
}

// A text that begins like an order to the partner's chat still arrives as a
// message, and the partner's chat stays open.
TEST_F(ChatTest, TextsBeginningLikeOrdersArriveAsMessages) {
  // These texts arrive with one space in front, while plain texts in other tests arrive unchanged.
  // A text starting with #, ~ or $ is therefore not taken as an order, and B's writing loop ends
  // as for any message.
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  const std::vector<std::string> texts{"#1 shot!", "~ tilde", "$1 dollar", "$3"};
  for (const std::string& text : texts) Write(gameA, text);
  ASSERT_TRUE(Receives(gameB, texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(gameB.ctx->History[i], " " + texts[i]);
  EXPECT_TRUE(gameB.ctx->ChatActive);
  EXPECT_FALSE(Sounding(gameB, ChatPartnerWritingLoop));
}

// A second open order while the chat is active changes neither the history nor the number of
// loaded buffers.
TEST_F(ChatTest, AnOpenOrderWhileOpenKeepsTheChatAsItIs) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, "kept"));
  ASSERT_TRUE(Receives(gameB, 1));
  const size_t buffers = gameB.audio.LiveBuffers();
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "#"));
  Settle();
  EXPECT_EQ(gameB.ctx->History, std::deque<std::string>{"kept"});
  EXPECT_EQ(gameB.audio.LiveBuffers(), buffers);
  EXPECT_TRUE(gameB.ctx->ChatActive);
}

// B lacks one chat clip and cannot open. It stays in StateMatchPartner with no buffers loaded and
// answers with a close that returns A to the match. B's timer is cleared first, so the pump ends
// when B records a route or restarts the timer.
TEST_F(ChatTest, APartnerWithoutChatClipsAnswersWithAClose) {
  std::filesystem::remove(SoundFilePath(*gameB.ctx, ClipName(ChatNotPreview)));
  ASSERT_TRUE(ChatOpen(*gameA.ctx));
  Tick(gameA);
  gameB.ctx->TimerActive = 0;
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kChatChannel, "#"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return !gameB.routes.empty() || gameB.ctx->TimerActive; }));
  EXPECT_EQ(gameB.ctx->GameState, StateMatchPartner);
  EXPECT_EQ(gameB.audio.LiveBuffers(), 0u);
  ASSERT_TRUE(PumpUntil(gameA, [&] { return gameA.ctx->GameState == StateMatchPartner; }));
  EXPECT_FALSE(gameA.ctx->ChatActive);
}

// Alt with a letter, F3 or Enter does nothing, and the text event that comes with Alt+X is dropped
// too. A plain Y press and its text are typed normally.
TEST_F(ChatTest, AltCombinationsNeitherActNorType) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  Press(gameA, vk::kF5);
  Press(gameA, vk::Letter('X'), true);
  Type(gameA, "x");  // the character the window reports for Alt+X
  Press(gameA, vk::kF3, true);
  Press(gameA, vk::kEnter, true);
  EXPECT_EQ(Input(gameA), "");
  EXPECT_EQ(gameA.ctx->GameState, StateChat);
  Press(gameA, vk::Letter('Y'));
  Type(gameA, "y");
  EXPECT_EQ(Input(gameA), "y");
}

// The input box holds what one message can carry, and never half a character.
TEST_F(ChatTest, TheInputBoxTakes999BytesOfWholeCharacters) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  struct Case {
    std::string typedFirst;
    std::string typedThen;
    std::string kept;
  };
  // The box holds 999 bytes. After 998, a two-byte character is refused whole; after 997, one fits
  // and the next does not. After 998, a single byte takes the last place, and a three-byte
  // character after 997 would need 1000.
  const std::string a997(997, 'a');
  const std::string a998(998, 'a');
  const Case cases[] = {
      {a998, "\xC3\xA9", a998},                       // a two-byte character does not fit
      {a997, "\xC3\xA9\xC3\xA9", a997 + "\xC3\xA9"},  // the first of two fits
      {a998, "bc", a998 + "b"},
      {a997, "\xE2\x9C\x93", a997},
  };
  for (const Case& c : cases) {
    Press(gameA, vk::kF5);
    Type(gameA, c.typedFirst);
    Type(gameA, c.typedThen);
    EXPECT_EQ(Input(gameA), c.kept);
    Press(gameA, vk::kEnter);
  }
  // Each kept text is sent on Enter and arrives unchanged, in order.
  ASSERT_TRUE(Receives(gameB, std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(gameB.ctx->History[i], cases[i].kept);
}

// History keeps at most 1000 entries, so the 1001st drops message 1. Five PageDowns from message 1
// put the cursor on message 6, and after the drop F9 still reads message 6, so the cursor follows
// the shift.
TEST_F(ChatTest, The1001stMessageDropsTheOldestAndTheCursorStaysOnItsEntry) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  SpeechUp(gameB);
  for (int i = 1; i <= 1000; ++i) ChatReceive(*gameB.ctx, "message " + std::to_string(i));
  for (int i = 0; i < 5; ++i) Press(gameB, vk::kPageDown);
  ChatReceive(*gameB.ctx, "message 1001");
  EXPECT_EQ(gameB.ctx->HistoryCount, 1000);
  EXPECT_EQ(gameB.ctx->History.front(), "message 2");
  EXPECT_EQ(gameB.ctx->History.back(), "message 1001");
  SpeechUp(gameB);
  Press(gameB, vk::kF9);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"message 6"});
}

// An invalid byte is replaced in both the history and the list, and the bytes around it are kept.
TEST_F(ChatTest, ReceivedBytesThatAreNotUtf8AreShownAsReplacementCharacters) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  ASSERT_TRUE(ChannelSend(*gameA.ctx, 1, "caf\xE9 ok"));
  ASSERT_TRUE(Receives(gameB, 1));
  EXPECT_EQ(gameB.ctx->History.front(), "caf\xEF\xBF\xBD ok");
  EXPECT_EQ(List(gameB), "from partner: caf\xEF\xBF\xBD ok");
}

// Well-formed two-, three- and four-byte sequences pass unchanged. Each bad input gets one r per
// bad byte, so the two-byte, three-byte and one-byte cases give that many, and the two-byte tail
// after a gives two.
TEST(Utf8TextTest, RepairKeepsWellFormedTextAndReplacesTheRest) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  for (const Case& c :
       {Case{"plain", "plain"},
        Case{"\xC3\xA9\xE2\x9C\x93\xF0\x9F\x8E\xBE", "\xC3\xA9\xE2\x9C\x93\xF0\x9F\x8E\xBE"},
        Case{"\xC0\xAF", r + r}, Case{"\xED\xA0\x80", r + r + r}, Case{"a\xE2\x9C", "a" + r + r},
        Case{"\xFF", r}})
    EXPECT_EQ(RepairUtf8(c.in), c.out) << c.in;
}

}  // namespace
