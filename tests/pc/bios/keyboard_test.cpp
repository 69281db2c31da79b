/*
 * Checks the BIOS keyboard model: a buffer that hands out up to 15 keystrokes in the order they
 * arrived, and the functions that pair characters, function keys and Alt combinations with their
 * scan codes.
 */
#include "pc/bios/keyboard.h"

#include <gtest/gtest.h>

namespace pc::bios {
namespace {

TEST(KeyboardTest, HandsOutKeysInOrderAndHoldsFifteen) {
  Keyboard keyboard;
  EXPECT_FALSE(keyboard.KeyAvailable());
  // Reading from an empty buffer returns an empty keystroke and does not wait.
  EXPECT_EQ(keyboard.ReadKey(), KeyStroke{});
  // Fill and drain twice so the ring wraps.
  for (int round = 0; round < 2; ++round) {
    for (uint8_t i = 0; i < Keyboard::kCapacity; ++i) {
      ASSERT_TRUE(keyboard.Push(KeyStroke{static_cast<uint8_t>('a' + i), i}));
    }
    // A key that finds the buffer full is refused, and the oldest one must still be in front.
    EXPECT_FALSE(keyboard.Push(KeyStroke{'!', 2}));
    EXPECT_EQ(keyboard.PeekKey(), (KeyStroke{'a', 0}));
    for (uint8_t i = 0; i < Keyboard::kCapacity; ++i) {
      EXPECT_EQ(keyboard.ReadKey(), (KeyStroke{static_cast<uint8_t>('a' + i), i}));
    }
    EXPECT_FALSE(keyboard.PeekKey().has_value());
    keyboard.Push(KeyStroke{'z', 0x2C});
    keyboard.ReadKey();
  }
}

TEST(KeyStrokeTest, CharactersGetTheScanCodesOfTheirKeys) {
  struct Case {
    uint8_t character;
    KeyStroke stroke;
  };
  // The scan code belongs to the key, so a and A share 0x1E, and 1 and ! share 0x02. 127 is turned
  // into a backspace, 3 gets the code of the C key, and 0x81 has no key and gets 0.
  const Case cases[] = {
      {'a', {'a', 0x1E}}, {'A', {'A', 0x1E}},   {'1', {'1', 0x02}}, {'!', {'!', 0x02}},
      {'0', {'0', 0x0B}}, {'q', {'q', 0x10}},   {'m', {'m', 0x32}}, {'/', {'/', 0x35}},
      {' ', {' ', 0x39}}, {'\\', {'\\', 0x2B}}, {'~', {'~', 0x29}}, {'\r', {13, 0x1C}},
      {8, {8, 0x0E}},     {127, {8, 0x0E}},     {27, {27, 0x01}},   {9, {9, 0x0F}},
      {3, {3, 0x2E}},     {0x81, {0x81, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrokeForCharacter(c.character), c.stroke) << int(c.character);
  }
}

// F1 to F10 have consecutive codes within each modifier: F1 is 0x3B, so F10 is 0x3B + 9 = 0x44.
// F11 and F12 lie in a separate range from 0x85. A key without a code gives an empty keystroke.
TEST(KeyStrokeTest, FunctionAndAltKeysAreExtended) {
  EXPECT_EQ(FunctionKey(1), ExtendedKey(0x3B));
  EXPECT_EQ(FunctionKey(10), ExtendedKey(0x44));
  EXPECT_EQ(FunctionKey(1, Modifier::kShift), ExtendedKey(0x54));
  EXPECT_EQ(FunctionKey(10, Modifier::kCtrl), ExtendedKey(0x67));
  EXPECT_EQ(FunctionKey(3, Modifier::kAlt), ExtendedKey(0x6A));
  EXPECT_EQ(FunctionKey(11), ExtendedKey(0x85));
  EXPECT_EQ(FunctionKey(12, Modifier::kAlt), ExtendedKey(0x8C));
  EXPECT_EQ(FunctionKey(13), KeyStroke{});
  EXPECT_EQ(AltKey('x'), ExtendedKey(0x2D));
  EXPECT_EQ(AltKey('S'), ExtendedKey(0x1F));
  EXPECT_EQ(AltKey('9'), ExtendedKey(0x80));
  EXPECT_EQ(AltKey('0'), ExtendedKey(0x81));
  EXPECT_EQ(AltKey('!'), KeyStroke{});
}

}  // namespace
}  // namespace pc::bios
