/*
 * Feeds text with ANSI escape sequences to the interpreter and checks the action that comes out.
 * Feed takes one byte and answers with one result, which is kNone while a sequence is still being
 * read; FeedToAction takes a longer text and reports how much of it was used. The interpreter
 * keeps its current colour and any unfinished sequence between calls, so the order of the input
 * matters and several tests reuse one interpreter on purpose.
 */
#include "screen/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screen {
namespace {

std::unique_ptr<AnsiInterpreter> MakeInterpreter() {
  // Starts at a value other than 0, so that the check proves Create has set it.
  int error = -1;
  std::unique_ptr<AnsiInterpreter> interpreter = AnsiInterpreter::Create(error);
  EXPECT_EQ(error, 0);
  return interpreter;
}

// Gives one result per byte, so back() is the answer to a sequence's final character.
std::vector<AnsiResult> FeedAll(AnsiInterpreter& interpreter, std::string_view text) {
  std::vector<AnsiResult> results;
  for (char c : text) results.push_back(interpreter.Feed(static_cast<uint8_t>(c)));
  return results;
}

TEST(AnsiInterpreterTest, PaletteSequencesGiveTheirAttributeOnTheFinalCharacter) {
  struct Case {
    const char* sequence;  // after ESC
    uint8_t attribute;
  };
  // The attribute byte holds the foreground in its low three bits, 0x08 for bright, the background
  // from 0x10 and 0x80 for blinking. ANSI and the PC number the colours differently: ANSI red is 1
  // and blue 4, on the PC it is the other way round. So 0;1;5;32;44 is green 2 + bright 8 + blue
  // background 0x10 + blink 0x80 = 0x9A.
  const Case palette[] = {
      {"[0;32;40m", 0x02},     {"[0;36;40m", 0x03},     {"[0;5;31;40m", 0x84},
      {"[0;35;40m", 0x05},     {"[0;33;40m", 0x06},     {"[0;1;34;40m", 0x09},
      {"[0;1;32;40m", 0x0A},   {"[0;1;5;32;40m", 0x8A}, {"[0;1;36;40m", 0x0B},
      {"[0;1;31;40m", 0x0C},   {"[0;1;5;31;40m", 0x8C}, {"[0;1;35;40m", 0x0D},
      {"[0;1;5;35;40m", 0x8D}, {"[0;1;33;40m", 0x0E},   {"[0;1;5;33;40m", 0x8E},
      {"[0;1;37;40m", 0x0F},   {"[0;1;5;37;40m", 0x8F}, {"[0;1;32;44m", 0x1A},
      {"[0;1;5;32;44m", 0x9A}, {"[0;1;36;44m", 0x1B},   {"[0;1;33;44m", 0x1E},
      {"[0;1;37;44m", 0x1F},   {"[0m", 0x07},
  };
  auto interpreter = MakeInterpreter();
  // Start from a colour that every sequence must reset away.
  FeedAll(*interpreter, "\x1b[1;5;33;46m");
  for (const Case& c : palette) {
    std::vector<AnsiResult> results = FeedAll(*interpreter, std::string("\x1b") + c.sequence);
    for (size_t i = 0; i + 1 < results.size(); ++i) {
      EXPECT_EQ(results[i].action, AnsiAction::kNone) << c.sequence << " at " << i;
    }
    EXPECT_EQ(results.back().action, AnsiAction::kAttribute) << c.sequence;
    EXPECT_EQ(results.back().value, c.attribute) << c.sequence;
  }
}

TEST(AnsiInterpreterTest, ControlsAndTextAreWrittenFormFeedClears) {
  auto interpreter = MakeInterpreter();
  // CR, LF, backspace and bell come out as writes like letters do, which leaves their effect to
  // whoever writes them. The z can follow \x07 directly because it is no hexadecimal digit and so
  // does not become part of the escape.
  const std::string text = "A\r\n\b\x07z";
  for (char c : text) {
    AnsiResult result = interpreter->Feed(static_cast<uint8_t>(c));
    EXPECT_EQ(result.action, AnsiAction::kWrite);
    EXPECT_EQ(result.character, static_cast<uint8_t>(c));
  }
  EXPECT_EQ(interpreter->Feed(12).action, AnsiAction::kClear);
  EXPECT_EQ(interpreter->Feed(0xE1).character, 0xE1);
}

TEST(AnsiInterpreterTest, CursorClearAndSingleColourSequences) {
  auto interpreter = MakeInterpreter();
  AnsiResult go = FeedAll(*interpreter, "\x1b[12;40H").back();
  EXPECT_EQ(go.action, AnsiAction::kGoTo);
  EXPECT_EQ(go.row, 12);
  EXPECT_EQ(go.column, 40);
  // Without numbers, row and column both default to 1.
  AnsiResult home = FeedAll(*interpreter, "\x1b[H").back();
  EXPECT_EQ(home.action, AnsiAction::kGoTo);
  EXPECT_EQ(home.row, 1);
  EXPECT_EQ(home.column, 1);
  EXPECT_EQ(FeedAll(*interpreter, "\x1b[2J").back().action, AnsiAction::kClear);

  // Sets bright and blinking first, because a sequence that names just a foreground must keep
  // them.
  FeedAll(*interpreter, "\x1b[0;1;5m");
  AnsiResult foreground = FeedAll(*interpreter, "\x1b[34m").back();
  EXPECT_EQ(foreground.action, AnsiAction::kForeground);
  // ANSI 34 is blue, PC colour 1; bright adds 8 and blinking adds 16 in this value, which makes
  // 25.
  EXPECT_EQ(foreground.value, 9 + 16);  // light blue, still blinking
  AnsiResult background = FeedAll(*interpreter, "\x1b[41m").back();
  EXPECT_EQ(background.action, AnsiAction::kBackground);
  EXPECT_EQ(background.value, 4);
  // Blink 0x80 + red background 0x40 + light blue 0x09.
  EXPECT_EQ(interpreter->attribute(), 0xC9);
}

TEST(AnsiInterpreterTest, UnknownAndBrokenSequencesLeaveNoStrayCharacters) {
  // One interpreter serves all the cases, so a sequence that left it in the middle of something
  // would spoil the next case too.
  auto interpreter = MakeInterpreter();
  struct Case {
    const char* name;
    std::string input;
    std::string written;
  };
  // An unknown sequence is swallowed up to its final character. After ESC without a bracket just
  // the ESC is lost, and a CR inside a sequence ends it and is still written. The huge case has a
  // number too big for 32 bits and 19 parameters in all.
  const Case cases[] = {
      {"unknown final", "a\x1b[5nb", "ab"},
      {"private mode", "\x1b[?25lc", "c"},
      {"erase line is swallowed", "\x1b[Kd", "d"},
      {"ESC without [", "\x1bXe", "Xe"},
      {"huge numbers", "\x1b[99999999999;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18mf", "f"},
      {"broken off by CR", "\x1b[1;3\rg", "\rg"},
  };
  for (const Case& c : cases) {
    std::string written;
    for (const AnsiResult& result : FeedAll(*interpreter, c.input)) {
      if (result.action == AnsiAction::kWrite) written += static_cast<char>(result.character);
    }
    EXPECT_EQ(written, c.written) << c.name;
  }
}

// FeedToAction remembers the sequences it has read; one that builds on the
// colour before it (bright, a foreground alone) must still come out as if it
// were read afresh from whatever colour it now meets.
TEST(AnsiInterpreterTest, RememberedSequencesActAsIfReadAgainFromTheColourTheyMeet) {
  std::string text;
  const char* sequences[] = {"\x1b[1m",   "\x1b[33m", "\x1b[0;1;37m", "\x1b[44m",
                             "\x1b[5;3H", "\x1b[2J",  "\x1b[0m",      "\x1b[1;31m"};
  // Each sequence after each other, so each meets several colours; more than
  // are remembered, so the oldest are forgotten and read again.
  for (const char* first : sequences) {
    // Eight sequences in every pairing, 64 in all. The letters between them add written characters
    // to the comparison, so a lost or doubled byte would show.
    for (const char* second : sequences) text += std::string(first) + "x" + second + "y";
  }
  text += "\x1b[1;3";  // broken off at the end: not a whole sequence

  auto stepwise = MakeInterpreter();
  std::vector<AnsiResult> expected;
  for (const AnsiResult& result : FeedAll(*stepwise, text)) {
    // Feed answers kNone for each byte inside a sequence, while FeedToAction can pass over several
    // bytes in one call. Dropping kNone on both sides leaves two lists that can be compared entry
    // by entry.
    if (result.action != AnsiAction::kNone) expected.push_back(result);
  }
  auto remembering = MakeInterpreter();
  std::vector<AnsiResult> got;
  for (std::string_view rest = text; !rest.empty();) {
    size_t used = 0;
    AnsiResult result = remembering->FeedToAction(rest, used);
    // With nothing used the text would never get shorter and the loop would not end.
    ASSERT_GT(used, 0u);
    rest.remove_prefix(used);
    if (result.action != AnsiAction::kNone) got.push_back(result);
  }
  ASSERT_EQ(got.size(), expected.size());
  for (size_t n = 0; n < got.size(); ++n) {
    EXPECT_EQ(got[n].action, expected[n].action) << "action " << n;
    EXPECT_EQ(got[n].value, expected[n].value) << "action " << n;
    EXPECT_EQ(got[n].character, expected[n].character) << "action " << n;
    EXPECT_EQ(got[n].row, expected[n].row) << "action " << n;
    EXPECT_EQ(got[n].column, expected[n].column) << "action " << n;
  }
  EXPECT_EQ(remembering->attribute(), stepwise->attribute());
  size_t used = 0;
  // The m completes the 1;3 left over from the text, so the unfinished sequence must have survived
  // from one call to the next.
  AnsiResult ending = remembering->FeedToAction("m", used);
  EXPECT_EQ(ending.action, stepwise->Feed('m').action) << "the broken-off sequence goes on in both";
  EXPECT_EQ(remembering->attribute(), stepwise->attribute());
}

}  // namespace
}  // namespace screen
