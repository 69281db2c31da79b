/*
 * Feeds key codes to LineEditor one at a time and compares three things: whether the line has
 * ended, the text it yields, and the echo Apply returned for the keys. The echo is checked apart
 * from the result because the two can differ, for instance when blanks are trimmed.
 */
#include "term/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "term/key_code.h"

namespace term {
namespace {

// Key codes as a text: the named keys spelled out so the table stays readable.
const std::string kLeft(1, static_cast<char>(kKeyLeft));
const std::string kBs = "\b";
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kF1(1, static_cast<char>(kKeyF1));

struct EditCase {
  const char* what;
  int maxLength;
  std::string keys;
  std::string result;
  std::string echo;
  bool finished = true;
};

TEST(LineEditorTest, KeyRules) {
  // In "abc", Left, Backspace, Enter, the Left echoes "\b" and the Backspace "\b \b"; b is removed
  // and "ac" remains. Enter with the cursor back at the start yields an empty line even though
  // characters were typed. The NUL key is added as std::string(1, '\0') because a literal would
  // end there.
  const EditCase cases[] = {
      {"a line of exactly n characters", 3, "abc" + kEnter, "abc", "abc"},
      {"one key past n ends the line without it", 3, "abcd", "abc", "abc"},
      {"Enter with nothing typed", 5, kEnter, "", ""},
      {"Left back to the start, then Enter, is empty", 5, "ab" + kLeft + kLeft + kEnter, "",
       "ab\b\b"},
      {"Left then typing overwrites; the rest stays", 5, "abc" + kLeft + kLeft + "X" + kEnter,
       "aXc", "abc\b\bX"},
      {"overwriting to the end, then one more key", 3, "abc" + kLeft + "Z" + "q", "abZ", "abc\bZ"},
      {"Esc at any point", 5, "abc" + kEsc, "", "abc"},
      {"Backspace at the start rings and changes nothing", 5, kBs + "a" + kEnter, "a", "\aa"},
      {"Left at the start rings", 5, kLeft + "a" + kEnter, "a", "\aa"},
      {"Backspace removes the last character", 5, "abc" + kBs + kEnter, "ab", "abc\b \b"},
      {"Backspace after Left removes the character left of the cursor", 5,
       "abc" + kLeft + kBs + kEnter, "ac", "abc\b\b \b"},
      {"Backspace then typing", 5, "ab" + kBs + "x" + kEnter, "ax", "ab\b \bx"},
      {"other keys are ignored", 5, "a" + kF1 + "\x01\x7f" + std::string(1, '\0') + "b" + kEnter,
       "ab", "ab"},
      {"trailing blanks go, inner blanks stay", 8, "a b  " + kEnter, "a b", "a b  "},
      {"a line of blanks is empty", 4, "  " + kEnter, "", "  "},
      {"length below 1 counts as 1", 0, "xy", "x", "x"},
      {"unfinished until Enter, Esc or overflow", 5, "ab" + kLeft, "ab", "ab\b", false},
  };
  for (const EditCase& c : cases) {
    LineEditor editor(c.maxLength);
    std::string echo;
    // Key codes above 127, such as Left, may be negative as char; the cast restores the code.
    for (char key : c.keys) echo += editor.Apply(static_cast<uint8_t>(key));
    EXPECT_EQ(editor.finished(), c.finished) << c.what;
    EXPECT_EQ(editor.Result(), c.result) << c.what;
    EXPECT_EQ(echo, c.echo) << c.what;
  }
}

TEST(LineEditorTest, KeysAfterTheEndAreNotTaken) {
  LineEditor editor(5);
  editor.Apply('a');
  editor.Apply(kKeyEnter);
  // A finished editor returns no echo and leaves its result alone.
  EXPECT_EQ(editor.Apply('b'), "");
  EXPECT_EQ(editor.Result(), "a");
}

TEST(LineEditorTest, HoldsTheLongestLine) {
  LineEditor editor(255);
  const std::string line(255, 'w');
  for (char c : line) editor.Apply(static_cast<uint8_t>(c));
  // A full line is not yet a finished one: the 256th key ends it and is not stored, just as "d"
  // ends "abc" at length 3.
  EXPECT_FALSE(editor.finished());
  editor.Apply('w');
  EXPECT_TRUE(editor.finished());
  EXPECT_EQ(editor.Result(), line);
}

}  // namespace
}  // namespace term
