#include "pc/host/line_telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::host {
namespace {

using namespace telnet;

LineBytes Bytes(const std::string& text) {
  return LineBytes(text.begin(), text.end());
}

std::string Text(const LineBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const std::string kIacText(1, '\xFF');

std::string Command(uint8_t verb, uint8_t option) {
  return std::string{'\xFF', static_cast<char>(verb), static_cast<char>(option)};
}

// What the door sees and what the layer answers when the caller's bytes come
// in pieces of `piece` bytes (0: all at once).
struct Outcome {
  std::string toDoor;
  std::string reply;
};

Outcome Feed(TelnetLayer& layer, const std::string& input, size_t piece = 0) {
  Outcome outcome;
  LineBytes toDoor, reply;
  LineBytes bytes = Bytes(input);
  size_t step = piece == 0 ? bytes.size() : piece;
  for (size_t at = 0; at < bytes.size(); at += step) {
    size_t size = std::min(step, bytes.size() - at);
    layer.FromCaller(std::span<const uint8_t>(bytes.data() + at, size), toDoor, reply);
  }
  return {Text(toDoor), Text(reply)};
}

TEST(TelnetLayer, OffersWhatABbsOffersAndTakesTheAnswersWithoutReplying) {
  TelnetLayer layer;
  LineBytes offer;
  layer.Begin(offer);
  EXPECT_EQ(Text(offer), Command(kWill, kEcho) + Command(kWill, kSuppressGoAhead) +
                             Command(kWill, kBinary) + Command(kDo, kSuppressGoAhead) +
                             Command(kDo, kBinary));
  // A client that agrees to all, with a key before its answers are complete.
  Outcome agreed = Feed(layer, "a" + Command(kDo, kEcho) + Command(kDo, kSuppressGoAhead) +
                                   Command(kWill, kSuppressGoAhead) + Command(kDo, kBinary) +
                                   Command(kWill, kBinary) + "b");
  EXPECT_EQ(agreed.toDoor, "ab");
  EXPECT_EQ(agreed.reply, "") << "an answer to an offer is not answered again";
  EXPECT_TRUE(layer.OursOn(kEcho));
  EXPECT_TRUE(layer.OursOn(kBinary));
  EXPECT_TRUE(layer.TheirsOn(kBinary));
  // Asked again while on: nothing (no loop).
  EXPECT_EQ(Feed(layer, Command(kDo, kEcho) + Command(kWill, kBinary)).reply, "");
  // Turned off by the caller: acknowledged once, then quiet.
  EXPECT_EQ(Feed(layer, Command(kDont, kEcho)).reply, Command(kWont, kEcho));
  EXPECT_EQ(Feed(layer, Command(kDont, kEcho)).reply, "");
  EXPECT_FALSE(layer.OursOn(kEcho));
}

TEST(TelnetLayer, RefusesEveryOptionItDoesNotDo) {
  TelnetLayer layer;
  LineBytes offer;
  layer.Begin(offer);
  const uint8_t kTerminalType = 24, kWindowSize = 31, kLinemode = 34;
  Outcome outcome = Feed(layer, Command(kWill, kTerminalType) + Command(kWill, kWindowSize) +
                                    Command(kDo, kLinemode) + Command(kWont, kLinemode) +
                                    Command(kDont, kTerminalType));
  EXPECT_EQ(outcome.reply, Command(kDont, kTerminalType) + Command(kDont, kWindowSize) +
                               Command(kWont, kLinemode));
  EXPECT_EQ(outcome.toDoor, "");
  // A refusal of the door's own offer is taken, not answered.
  TelnetLayer refused;
  refused.Begin(offer);
  EXPECT_EQ(Feed(refused, Command(kDont, kEcho) + Command(kWont, kBinary)).reply, "");
  EXPECT_FALSE(refused.OursOn(kEcho));
}

// Each case is fed whole and at every split; what the door sees must not
// depend on how the stream was cut.
TEST(TelnetLayer, TakesCommandsOutOfTheStreamHoweverItIsSplit) {
  struct Case {
    const char* name;
    bool binary;  // the caller agreed to send binary
    std::string input;
    std::string toDoor;
  } cases[] = {
      {"doubled IAC is one 0xFF", false, "a" + kIacText + kIacText + "b",
       "a\xFF"
       "b"},
      {"CR NUL and CR LF are one CR", false,
       std::string("1\r\0"
                   "2\r\n3\r",
                   8) +
           "4",
       "1\r2\r3\r4"},
      {"CR CR LF", false, "\r\r\n", "\r\r"},
      {"binary keeps CR LF and CR NUL", true, std::string("\r\0\r\n", 4),
       std::string("\r\0\r\n", 4)},
      {"NOP GA AYT and unknown verbs vanish", false, "x\xFF\xF1\xFF\xF9\xFF\xF6\xFF\x10y", "xy"},
      {"subnegotiation skipped, escaped IAC inside", false,
       "k\xFF\xFA\x18\x01xterm\xFF\xFF\xFF\xF0m", "km"},
      {"IAC command inside a subnegotiation ends it", false, "\xFF\xFA\x1F\x01\x50\xFF\xF1z", "z"},
      {"NUL flood passes as keys", false, std::string(40, '\0'), std::string(40, '\0')},
      {"truncated command at the end is held", false, "q\xFF", "q"},
      {"truncated negotiation at the end is held", false, "q\xFF\xFB", "q"},
  };
  for (const Case& c : cases) {
    Outcome whole;
    for (size_t piece = 0; piece <= c.input.size(); ++piece) {
      TelnetLayer layer;
      LineBytes offer;
      layer.Begin(offer);
      if (c.binary) Feed(layer, Command(kWill, kBinary));
      Outcome outcome = Feed(layer, c.input, piece);
      EXPECT_EQ(outcome.toDoor, c.toDoor) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(TelnetLayer, HostileStreamsStayBoundedAndNeverEatTheDoorsBytes) {
  // A subnegotiation that never ends is cut off: the bytes after the limit
  // are keys again.
  TelnetLayer endless;
  LineBytes offer;
  endless.Begin(offer);
  std::string flood = "\xFF\xFA\x18" + std::string(TelnetLayer::kSubnegotiationLimit, 'x');
  EXPECT_EQ(Feed(endless, flood + "after").toDoor, "after");

  // An option storm gets one answer a request, and only for requests that
  // change something.
  TelnetLayer storm;
  storm.Begin(offer);
  std::string requests;
  for (int i = 0; i < 1000; ++i) requests += Command(kDo, kSuppressGoAhead);
  Outcome stormed = Feed(storm, requests, 7);
  EXPECT_EQ(stormed.reply, "") << "the first DO answered our WILL; the rest ask for what is on";
  EXPECT_EQ(stormed.toDoor, "");

  // IAC at every offset of a text: the door's bytes come through whole
  // when every IAC is doubled.
  std::string text = "The quick brown fox";
  for (size_t at = 0; at <= text.size(); ++at) {
    TelnetLayer layer;
    layer.Begin(offer);
    std::string input = text.substr(0, at) + kIacText + kIacText + text.substr(at);
    EXPECT_EQ(Feed(layer, input, 3).toDoor, text.substr(0, at) + "\xFF" + text.substr(at));
  }
}

TEST(TelnetLayer, TheDoorsBytesAreEscapedAndItsCrIsCrNulUntilBinary) {
  auto Send = [](TelnetLayer& layer, const std::string& text) {
    LineBytes out;
    for (char c : text) layer.ToCaller(static_cast<uint8_t>(c), out);
    return Text(out);
  };
  TelnetLayer layer;
  LineBytes offer;
  layer.Begin(offer);
  EXPECT_EQ(Send(layer,
                 "a\xFF"
                 "b\r\nc\rd\r"),
            std::string("a\xFF\xFF"
                        "b\r\nc\r\0d\r",
                        11));
  EXPECT_EQ(Send(layer, "x"), std::string("\0x", 2)) << "the CR's NUL comes with the next byte";
  Feed(layer, Command(kDo, kBinary));
  EXPECT_EQ(Send(layer, "\r\xFF\rz"), "\r\xFF\xFF\rz");
}

}  // namespace
}  // namespace pc::host
