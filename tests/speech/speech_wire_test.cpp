/*
 * Unit tests for the pure functions of the platform::speech wire format: UTF-8 validation, repair
 * and cutting to a byte limit, encoding and decoding a Message made of code, request number and
 * text, and deriving a link folder name from a game folder. Encode cuts text to kMaxTextBytes and
 * replaces invalid bytes, so what it produces decodes again, while Decode refuses datagrams that
 * are short, start with the wrong bytes, are too long or carry invalid text.
 */
#include "platform/speech/speech_wire.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace wire = platform::speech;

// One named input for IsValidUtf8 with its expected answer; the name is printed when a case fails.
struct Utf8Case {
  const char* name;
  std::string text;
  bool valid;
};

TEST(SpeechWire, TellsValidUtf8FromEverythingElse) {
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii", "Ann Lee", true},
      {"two-byte", "\xC3\xA9t\xC3\xA9", true},
      {"three-byte", "\xE2\x82\xAC", true},
      {"four-byte", "\xF0\x9F\x8E\xBE", true},
      {"highest", "\xF4\x8F\xBF\xBF", true},
      {"lone continuation", "\x80", false},
      {"cut two-byte", "a\xC3", false},
      {"cut four-byte", "\xF0\x9F\x8E", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"latin-1 byte", "Jos\xE9", false},
      {"FF", "\xFF", false},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(wire::IsValidUtf8(c.text), c.valid) << c.name;
}

TEST(SpeechWire, ValidUtf8ReplacesBadBytesAndCutsBetweenCharacters) {
  // The invalid byte becomes the three-byte replacement character, and the rest is kept as it was.
  EXPECT_EQ(wire::ValidUtf8("Jos\xE9!", 100), "Jos\xEF\xBF\xBD!");
  // A limit of 3 would split the second two-byte character, so only the first one is kept.
  EXPECT_EQ(wire::ValidUtf8("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9");
  EXPECT_EQ(wire::ValidUtf8("abc", 2), "ab");
  EXPECT_EQ(wire::ValidUtf8("a\xFF", 3), "a");  // the replacement does not fit
}

TEST(SpeechWire, AMessageComesBackAsItWasSent) {
  const wire::Message sent{wire::kSpeak, 0x01020304, "hello \xE2\x82\xAC"};
  const std::string datagram = wire::Encode(sent);
  // The datagram is a fixed-size head followed by the text bytes unchanged.
  EXPECT_EQ(datagram.size(), wire::kHeadBytes + sent.text.size());
  // Pins the first eight bytes of the head exactly, so any change to its layout shows up here.
  EXPECT_EQ(datagram.substr(0, 8), std::string("CWSL\x01\x00\x00\x00", 8));
  const auto received = wire::Decode(datagram);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->code, sent.code);
  EXPECT_EQ(received->request, sent.request);
  EXPECT_EQ(received->text, sent.text);
}

TEST(SpeechWire, EncodingMakesAnyTextFitAndValid) {
  const std::string tooLong(wire::kMaxTextBytes + 50, 'a');
  const auto cut = wire::Decode(wire::Encode({wire::kSpeak, 0, tooLong}));
  ASSERT_TRUE(cut.has_value());
  // Text over the limit is cut to exactly kMaxTextBytes rather than refused.
  EXPECT_EQ(cut->text, std::string(wire::kMaxTextBytes, 'a'));
  const auto mended = wire::Decode(wire::Encode({wire::kSpeak, 0, "Jos\xE9"}));
  ASSERT_TRUE(mended.has_value());
  EXPECT_EQ(mended->text, "Jos\xEF\xBF\xBD");
}

TEST(SpeechWire, RefusesDatagramsOfTheWrongShape) {
  const std::string head = wire::Encode({wire::kSpeak, 0, {}});
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"short head", head.substr(0, wire::kHeadBytes - 1)},
      {"wrong magic", "cwsl" + head.substr(4)},
      {"too long", head + std::string(wire::kMaxTextBytes + 1, 'a')},
      {"invalid text", head + "\xC3\x28"},
  };
  for (const auto& [name, datagram] : cases) EXPECT_FALSE(wire::Decode(datagram)) << name;
  // Exactly kMaxTextBytes of text is the largest length Decode accepts.
  EXPECT_TRUE(wire::Decode(head + std::string(wire::kMaxTextBytes, 'a')));
}

TEST(SpeechWire, EachGameFolderHasAFolderNameOfItsOwn) {
  const std::string folders[] = {"/home/ann/courtwise/", "/home/ann/courtwise2/",
                                 "/home/bob/courtwise/", "/"};
  std::set<std::string> names;
  for (const std::string& folder : folders) {
    const std::string name = wire::LinkFolderName(folder);
    EXPECT_EQ(name, wire::LinkFolderName(folder));
    // Each name is the ten-character prefix followed by 16 lowercase hex digits.
    EXPECT_EQ(name.size(), std::string("courtwise-").size() + 16) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 10), std::string::npos) << name;
    names.insert(name);
  }
  // Four distinct folders, the root among them, give four distinct names.
  EXPECT_EQ(names.size(), std::size(folders));
}

}  // namespace
