/*
 * Checks Utf8Layer in both directions: code page bytes from the door become UTF-8 for the caller,
 * and the caller's UTF-8 folds back to single bytes. Two helpers run a string through one
 * direction of a layer, and tables of cases give the expected result. Each run gets a fresh layer,
 * so a half-read sequence can't leak into the next.
 */
#include "pc/host/line_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::host {
namespace {

std::string ToCaller(Utf8Layer& layer, const std::string& text) {
  LineBytes out;
  for (char c : text) layer.ToCaller(static_cast<uint8_t>(c), out);
  return std::string(out.begin(), out.end());
}

// Feeds the text in pieces of `piece` bytes, or whole for 0: five bytes with a piece of 2 go in as
// 2, 2 and 1. The reply must stay empty, since a character set has nothing to negotiate.
std::string FromCaller(Utf8Layer& layer, const std::string& text, size_t piece) {
  LineBytes toDoor, reply;
  LineBytes bytes(text.begin(), text.end());
  size_t step = piece == 0 ? bytes.size() : piece;
  for (size_t at = 0; at < bytes.size(); at += step) {
    size_t size = std::min(step, bytes.size() - at);
    layer.FromCaller(std::span<const uint8_t>(bytes.data() + at, size), toDoor, reply);
  }
  EXPECT_TRUE(reply.empty());
  return std::string(toDoor.begin(), toDoor.end());
}

TEST(Utf8Layer, TheDoorsBytesGoAsTheirCharactersAndEscapesPassUntouched) {
  struct Case {
    std::string door;
    std::string caller;
  } cases[] = {
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},            // a box's top
      {"\xB0\xB1\xB2\xDB", "\u2591\u2592\u2593\u2588"},  // shades
      {"v0.33\xE1", "v0.33\u03B2"},                      // the console shows 0E1h so too
      {"\x1B[0;1;33;44mA\x1B[K", "\x1B[0;1;33;44mA\x1B[K"},
      {"\r\n\b\x07\t", "\r\n\b\x07\t"},
      {"\f", "\f\x1B[2J\x1B[H"},
  };
  for (const Case& c : cases) {
    Utf8Layer layer;
    EXPECT_EQ(ToCaller(layer, c.door), c.caller);
  }
}

// The mapping is not a plain inverse: 0xE1 goes out as U+03B2, yet U+00DF comes back as 0xE1. In
// the case cut by another start, 0xE2 waits for two continuations, 0xC3 arrives instead, and the
// layer drops 0xE2 and begins again, so 0xC3 0xA9 still gives 0x82.
TEST(Utf8Layer, TheCallersUtf8FoldsBackHoweverItIsSplitAndBadFormsBecomeNoKey) {
  struct Case {
    const char* name;
    std::string caller;
    std::string door;
  } cases[] = {
      {"ASCII and keys", "ab\r\x1B[A", "ab\r\x1B[A"},
      {"code page characters", "\u00E9\u2592\u00DF", "\x82\xB1\xE1"},
      {"a character the code page has not", "x\u4E2Dy\U0001F600z", "xyz"},
      {"overlong forms",
       "a\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF"
       "b",
       "ab"},
      {"surrogates",
       "a\xED\xA0\x80\xED\xBF\xBF"
       "b",
       "ab"},
      {"beyond U+10FFFF",
       "a\xF4\x90\x80\x80\xF5\x80\x80\x80"
       "b",
       "ab"},
      {"lone continuations",
       "a\x80\xBF"
       "b",
       "ab"},
      {"a sequence cut by ASCII keeps the ASCII",
       "\xC3"
       "a\xE2\x96"
       "b",
       "ab"},
      {"a sequence cut by another start", "\xE2\xC3\xA9", "\x82"},
      {"a cp437 byte from the wrong terminal", "\xB1\xDB", ""},
  };
  for (const Case& c : cases) {
    // A piece of 1 cuts inside every multi-byte character, so the layer must carry an unfinished
    // sequence from one call to the next.
    for (size_t piece = 0; piece <= c.caller.size(); ++piece) {
      Utf8Layer layer;
      EXPECT_EQ(FromCaller(layer, c.caller, piece), c.door) << c.name << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace pc::host
