/*
 * Checks how bytes typed at a host terminal become BIOS keystrokes, each a character paired with a
 * scan code. Two tables run through Decode, which plays a whole input into a fresh decoder and
 * then lets the escape pause run out. The last two tests drive a decoder by hand because they are
 * about time: how long a half-received sequence waits and when it is given up. Times are plain
 * numbers passed to Feed and Expire, so nothing sleeps.
 */
#include "pc/host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::host {
namespace {

using bios::ExtendedKey;
using bios::FunctionKey;
using bios::KeyStroke;
using bios::Modifier;
namespace scan = bios::scan;
using Keys = std::vector<KeyStroke>;

// The Expire at exactly the pause settles what Feed left undecided. Without it a lone ESC would
// still be pending and the "lone Esc" case would return no key.
Keys Decode(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(bytes, 1000, keys);
  decoder.Expire(1000 + KeyDecoder::kEscapePauseMs, keys);
  return keys;
}

// One input and the keys expected from it, in order. A plain literal converts to std::string only
// up to its first NUL, so an input holding a zero byte would need an explicit length.
struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoderTest, HostSequencesBecomeBiosKeys) {
  const KeyStroke enter{13, scan::kEnter};
  const KeyStroke backspace{8, scan::kBackspace};
  const KeyStroke esc{27, scan::kEscape};
  // A modifier is sent as one plus a bit sum of Shift 1, Alt 2 and Ctrl 4: in ESC [15;5~ the 5
  // leaves 4, Ctrl, and 15 is F5. In ESC [17;8~ the 8 leaves 7, all three held, and Alt alone is
  // expected. Where a hex escape meets a digit the literal is split, or the digit would be read as
  // part of the escape.
  const Case cases[] = {
      {"letters", "aZ5", {{'a', 0x1E}, {'Z', 0x2C}, {'5', 0x06}}},
      {"enter is CR", "\r", {enter}},
      {"a pipe's LF is Enter", "\n", {enter}},
      {"CR LF is one Enter", "x\r\ny", {{'x', 0x2D}, enter, {'y', 0x15}}},
      {"DEL and BS are Backspace", "\x7f\b", {backspace, backspace}},
      {"lone Esc", "\x1b", {esc}},
      {"Esc Esc", "\x1b\x1b", {esc, esc}},
      {"Esc then Alt-letter", "\x1b\x1bx", {esc, bios::AltKey('x')}},
      {"Alt-letter", "\x1bx\x1bS", {bios::AltKey('x'), bios::AltKey('s')}},
      {"Alt-digit",
       "\x1b"
       "1",
       {ExtendedKey(scan::kAlt1)}},
      {"Alt-O alone", "\x1bO", {bios::AltKey('o')}},
      {"xterm F1-F4",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4)}},
      {"VT220 F1-F5", "\x1b[11~\x1b[15~", {FunctionKey(1), FunctionKey(5)}},
      {"F6-F12",
       "\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {FunctionKey(6), FunctionKey(10), FunctionKey(11), FunctionKey(12)}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[E", {FunctionKey(1), FunctionKey(5)}},
      {"xterm Shift-F1", "\x1b[1;2P", {FunctionKey(1, Modifier::kShift)}},
      {"old xterm Shift-F1", "\x1bO2P", {FunctionKey(1, Modifier::kShift)}},
      {"Ctrl-F5, Alt-F10",
       "\x1b[15;5~\x1b[21;3~",
       {FunctionKey(5, Modifier::kCtrl), FunctionKey(10, Modifier::kAlt)}},
      {"Shift-F12, Ctrl-F11",
       "\x1b[24;2~\x1b[23;5~",
       {FunctionKey(12, Modifier::kShift), FunctionKey(11, Modifier::kCtrl)}},
      {"Alt wins over Ctrl and Shift", "\x1b[17;8~", {FunctionKey(6, Modifier::kAlt)}},
      {"Linux Shift-F3, Shift-F10",
       "\x1b[25~\x1b[34~",
       {FunctionKey(3, Modifier::kShift), FunctionKey(10, Modifier::kShift)}},
      {"rxvt Ctrl-F1", "\x1b[11^", {FunctionKey(1, Modifier::kCtrl)}},
      {"arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {ExtendedKey(scan::kUp), ExtendedKey(scan::kDown), ExtendedKey(scan::kRight),
        ExtendedKey(scan::kLeft)}},
      {"application arrows", "\x1bOA\x1bOD", {ExtendedKey(scan::kUp), ExtendedKey(scan::kLeft)}},
      {"Home and End, three ways",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF",
       {ExtendedKey(scan::kHome), ExtendedKey(scan::kEnd), ExtendedKey(scan::kHome),
        ExtendedKey(scan::kEnd), ExtendedKey(scan::kHome), ExtendedKey(scan::kEnd),
        ExtendedKey(scan::kHome), ExtendedKey(scan::kEnd)}},
      {"Ins Del PgUp PgDn",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {ExtendedKey(scan::kInsert), ExtendedKey(scan::kDelete), ExtendedKey(scan::kPageUp),
        ExtendedKey(scan::kPageDown)}},
      {"Ctrl-PgUp, Ctrl-PgDn",
       "\x1b[5;5~\x1b[6;5~",
       {ExtendedKey(scan::kCtrlPageUp), ExtendedKey(scan::kCtrlPageDown)}},
      {"Ctrl-Left, Ctrl-Home",
       "\x1b[1;5D\x1b[1;5H",
       {ExtendedKey(scan::kCtrlLeft), ExtendedKey(scan::kCtrlHome)}},
      {"Shift-Up is Up", "\x1b[1;2A", {ExtendedKey(scan::kUp)}},
      {"Shift-Tab", "\x1b[Z", {ExtendedKey(scan::kTab)}},
      {"UTF-8 letters of the code page",
       "\xc3\xbc\xc3\x9f\xce\xb2",
       {{0x81, 0}, {0xE1, 0}, {0xE1, 0}}},
      // Dropped whole: nothing of them reaches the buffer.
      {"unknown final", "a\x1b[99~b", {{'a', 0x1E}, {'b', 0x30}}},
      {"Ctrl-Up is no BIOS key", "\x1b[1;5A", {}},
      {"private sequence", "\x1b[?1;2c", {}},
      {"mouse report", "\x1b[<0;10;5M", {}},
      {"focus event", "\x1b[I", {}},
      {"overlong sequence", "\x1b[" + std::string(100, '1') + "~x", {{'x', 0x2D}}},
      {"unknown Alt", "\x1b!", {}},
      {"Linux console unknown", "\x1b[[Zq", {{'q', 0x10}}},
      {"broken off by a control byte", "\x1b[1;\r", {enter}},
      {"unfinished at the pause", "\x1b[1;5", {}},
      {"unmapped UTF-8", "\xe2\x82\xac", {}},
      // C3h without its second byte is Alt-C with the meta bit.
      {"invalid UTF-8", "\xff\x80\xc3z", {bios::AltKey('c'), {'z', 0x2C}}},
  };
  // A failed case prints its name and the loop goes on; a new decoder per case keeps an unfinished
  // input from spoiling the next.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// The keys of the SysOp's chat, as each kind of terminal sends them.
TEST(KeyDecoderTest, ChatKeysFromEachTerminal) {
  const KeyStroke altF3 = FunctionKey(3, Modifier::kAlt);
  const KeyStroke altX = bios::AltKey('x');
  const KeyStroke altS = bios::AltKey('s');
  const KeyStroke ctrlPgUp = ExtendedKey(scan::kCtrlPageUp);
  const KeyStroke ctrlPgDn = ExtendedKey(scan::kCtrlPageDown);
  const KeyStroke home = ExtendedKey(scan::kHome);
  const KeyStroke end = ExtendedKey(scan::kEnd);
  // The meta bit adds 80h to the letter: F8h less 80h is 78h, x. Such a byte can also open a UTF-8
  // character, so F3h before q, which is no continuation byte, falls back to Alt-S and leaves q a
  // key of its own. A lone E1h becomes Alt-A in the same way, 61h plus 80h. ESC ESC before a
  // function key's sequence means Alt with that key, while the bare ESC ESC of the table above is
  // two Esc keys.
  const Case cases[] = {
      {"xterm Alt-F3", "\x1b[1;3R", {altF3}},
      {"old xterm Alt-F3", "\x1bO3R", {altF3}},
      {"xterm Alt-F3 with ESC prefix", "\x1b\x1bOR", {altF3}},
      {"VT220 Alt-F3, parameter", "\x1b[13;3~", {altF3}},
      {"VT220 Alt-F3, ESC prefix", "\x1b\x1b[13~", {altF3}},
      {"rxvt Alt-F3", "\x1b\x1b[13~", {altF3}},
      {"Linux console Alt-F3, ESC prefix", "\x1b\x1b[[C", {altF3}},
      {"Alt-X, Alt-S by ESC prefix", "\x1bx\x1bs", {altX, altS}},
      {"Alt-X, Alt-S by the meta bit", "\xf8\xf3", {altX, altS}},
      {"meta Alt-S before a letter", "\xf3q", {altS, {'q', 0x10}}},
      {"meta Alt-A (a UTF-8 lead byte) alone", "\xe1", {bios::AltKey('a')}},
      {"meta Alt-capital X", "\xd8", {altX}},
      {"xterm Ctrl-PgUp, Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {ctrlPgUp, ctrlPgDn}},
      {"rxvt Ctrl-PgUp, Ctrl-PgDn", "\x1b[5^\x1b[6^", {ctrlPgUp, ctrlPgDn}},
      {"xterm Home, End", "\x1b[H\x1b[F", {home, end}},
      {"xterm application Home, End", "\x1bOH\x1bOF", {home, end}},
      {"VT220 Find, Select as Home, End", "\x1b[1~\x1b[4~", {home, end}},
      {"VT220 8-bit Home, End",
       "\x9b"
       "1~\x9b"
       "4~",
       {home, end}},
      {"VT220 8-bit F3", "\x8fR", {FunctionKey(3)}},
      {"Linux console Home, End", "\x1b[1~\x1b[4~", {home, end}},
      {"rxvt Home, End", "\x1b[7~\x1b[8~", {home, end}},
      {"Alt with a cursor key is no BIOS key", "\x1b\x1b[A", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// Feed keeps a partial sequence between calls: ESC [1 and 5;5~ join to ESC [15;5~, Ctrl-F5. The
// Expire after 50 ms must change nothing, so the test relies on kEscapePauseMs being larger than
// 50.
TEST(KeyDecoderTest, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b[1", 1000, keys);
  decoder.Expire(1050, keys);  // shorter than the pause: still waiting
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("5;5~", 1060, keys);
  EXPECT_EQ(keys, (Keys{FunctionKey(5, Modifier::kCtrl)}));
  EXPECT_FALSE(decoder.Pending());

  // Feed appends to keys, so the first result is cleared. The second split falls right after the
  // ESC, where the Esc key and a sequence still look alike.
  keys.clear();
  decoder.Feed("\x1b", 2000, keys);
  decoder.Feed("[B", 2040, keys);
  EXPECT_EQ(keys, (Keys{ExtendedKey(scan::kDown)}));
}

TEST(KeyDecoderTest, EscIsTheEscKeyOnlyAfterThePause) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", 1000, keys);
  // One millisecond short of the pause gives nothing; the pause itself, counted from the Feed at
  // 1000, already gives Esc, so the limit is inclusive.
  decoder.Expire(1000 + KeyDecoder::kEscapePauseMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.Expire(1000 + KeyDecoder::kEscapePauseMs, keys);
  EXPECT_EQ(keys, (Keys{{27, scan::kEscape}}));
  // After the pause the next bytes are keys of their own, not a sequence.
  decoder.Feed("[A", 1200, keys);
  EXPECT_EQ(keys, (Keys{{27, scan::kEscape}, {'[', 0x1A}, {'A', 0x1E}}));
}

}  // namespace
}  // namespace pc::host
