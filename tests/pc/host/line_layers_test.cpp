// A line's layers between its descriptor and the UART: the door and the
// UART model give and take plain bytes whatever the line's kind; only the
// caller's side of the descriptor sees the protocol and the character set.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "line_test_support.h"
#include "pc/host/line_binding.h"
#include "pc/host/line_telnet.h"
#include "pc/host/line_utf8.h"

namespace pc::host {
namespace {

using namespace telnet;

struct Pair {
  Pair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
  ~Pair() { close(fds[1]); }
  int fds[2] = {-1, -1};
  int door() const { return fds[0]; }
  int caller() const { return fds[1]; }
};

void SendAll(LineBinding& line, const std::string& bytes) {
  size_t at = 0;
  ServiceUntil(line, [&] {
    while (at < bytes.size() && line.Transmit(static_cast<uint8_t>(bytes[at]))) ++at;
    line.Service();
    return at == bytes.size() && !line.OutputPending();
  });
}

void CallerSends(const Pair& pair, const std::string& bytes) {
  ASSERT_EQ(write(pair.caller(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

const std::string kOffer = {'\xFF', '\xFB', '\x01', '\xFF', '\xFB', '\x03', '\xFF', '\xFB',
                            '\x00', '\xFF', '\xFD', '\x03', '\xFF', '\xFD', '\x00'};

TEST(LineLayers, ATelnetLineOffersAtOnceAndFiltersBothWaysBehindTheUartsBack) {
  Pair pair;
  std::string error;
  auto line = MakeLineBinding("fd " + std::to_string(pair.door()) + " telnet", error);
  ASSERT_NE(line, nullptr) << error;
  line->Service();
  EXPECT_EQ(ReadFrom(pair.caller(), kOffer.size()), kOffer);

  // Refusals and keys in one read: the door sees the keys only.
  CallerSends(pair, std::string("\xFF\xFB\x18"
                                "a\xFF\xFF\r\0b",
                                9));
  EXPECT_EQ(ReceiveBytes(*line, 4), "a\xFF\rb");
  line->Service();
  EXPECT_EQ(ReadFrom(pair.caller(), 3), "\xFF\xFE\x18") << "the refusal";

  // More 0xFF than the held output takes at once: back-pressure, nothing lost.
  std::string door(3 * LineStream::kHeldOutputLimit, '\xFF');
  std::string got;
  size_t at = 0;
  ServiceUntil(*line, [&] {
    while (at < door.size() && line->Transmit(0xFF)) ++at;
    line->Service();
    got += ReadFrom(pair.caller(), 1);
    return got.size() == 2 * door.size();
  });
  EXPECT_EQ(got.size(), 2 * door.size());
  EXPECT_EQ(got.find_first_not_of('\xFF'), std::string::npos);
}

TEST(LineLayers, RawKindsAreNeverFilteredAndUtf8IsALayerOnAnyKind) {
  const std::string telnetish = std::string("\xFF\xFB\x01\r\0\xC9", 6);
  {
    Pair pair;
    std::string error;
    auto raw = MakeLineBinding("fd " + std::to_string(pair.door()), error);
    ASSERT_NE(raw, nullptr) << error;
    raw->Service();
    CallerSends(pair, telnetish);
    EXPECT_EQ(ReceiveBytes(*raw, telnetish.size()), telnetish);
    SendAll(*raw, telnetish);
    EXPECT_EQ(ReadFrom(pair.caller(), telnetish.size()), telnetish) << "no offer, no escaping";
  }
  {
    Pair pair;
    std::string error;
    auto utf8 = MakeLineBinding("fd " + std::to_string(pair.door()), error, 0, true);
    ASSERT_NE(utf8, nullptr) << error;
    SendAll(*utf8, "\f\xC9\xCD");
    EXPECT_EQ(ReadFrom(pair.caller(), 14), "\f\x1B[2J\x1B[H\u2554\u2550");
    CallerSends(pair, "\u2592x");
    EXPECT_EQ(ReceiveBytes(*utf8, 2), "\xB1x");
  }
  {
    // Both: the character set above telnet; its bytes are escaped below it.
    Pair pair;
    std::string error;
    auto both = MakeLineBinding("fd " + std::to_string(pair.door()) + " telnet", error, 0, true);
    ASSERT_NE(both, nullptr) << error;
    both->Service();
    EXPECT_EQ(ReadFrom(pair.caller(), kOffer.size()), kOffer);
    SendAll(*both, "\xB1\r\n");
    EXPECT_EQ(ReadFrom(pair.caller(), 5), "\u2592\r\n");
    CallerSends(pair, "\xC3\xFF\xFF\xA9");  // IAC IAC inside is not UTF-8: no key
    CallerSends(pair, "\xC3\xA9");
    EXPECT_EQ(ReceiveBytes(*both, 1), "\x82");
  }
}

// The door's bytes a line's layers must get right however they come:
// 0xFF runs, CR at every place beside IAC and LF, escape sequences, form
// feeds and code-page-437 characters, NUL floods.
std::vector<std::string> HostileDoorBytes() {
  std::vector<std::string> inputs = {
      std::string(300, '\xFF'),
      std::string(64, '\0') + "\r" + std::string(64, '\0'),
      "\r\r\n\r\xFF\r\0\r",
      "\x1B[0;1;33;44m\xC9\xCD\xBB\x1B[K\f\x1B\xFF\x1B[\xFF\xB1\r\n",
      "text\r",
      "\x1B[",
  };
  const std::string text = "Menu \xB3 line\r\n";
  for (size_t at = 0; at <= text.size(); ++at) {
    inputs.push_back(text.substr(0, at) + "\xFF" + text.substr(at));
  }
  std::string noise;
  uint32_t seed = 7;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>(seed >> 24);
  }
  inputs.push_back(noise);
  return inputs;
}

std::string ByteByByte(LineLayer& layer, const std::string& input) {
  LineBytes out;
  for (char c : input) layer.ToCaller(static_cast<uint8_t>(c), out);
  return std::string(out.begin(), out.end());
}

std::string InRuns(LineLayer& layer, const std::string& input, size_t piece) {
  LineBytes out;
  for (size_t at = 0; at < input.size(); at += piece) {
    size_t size = std::min(piece, input.size() - at);
    layer.ToCaller(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.data()) + at, size), out);
  }
  return std::string(out.begin(), out.end());
}

// Each layer as a line has it: a door's telnet side before and after the
// caller agreed to binary, a client's side, and the character set.
std::vector<std::pair<const char*, std::function<std::unique_ptr<LineLayer>()>>> LayerKinds() {
  auto telnet = [](TelnetLayer::Side side, bool binary) {
    return [side, binary]() -> std::unique_ptr<LineLayer> {
      auto layer = std::make_unique<TelnetLayer>(side);
      LineBytes said, toDoor, reply;
      layer->Begin(said);
      if (binary) {
        const uint8_t agree[] = {kIac, kDo, kBinary, kIac, kWill, kBinary};
        layer->FromCaller(agree, toDoor, reply);
      }
      return layer;
    };
  };
  return {{"telnet door", telnet(TelnetLayer::Side::kDoor, false)},
          {"telnet door, binary", telnet(TelnetLayer::Side::kDoor, true)},
          {"telnet client", telnet(TelnetLayer::Side::kCaller, false)},
          {"utf-8", [] { return std::make_unique<Utf8Layer>(); }}};
}

TEST(LineLayers, ARunOfTheDoorsBytesBecomesWhatTheyBecomeOneByOne) {
  for (const auto& [kind, make] : LayerKinds()) {
    for (const std::string& input : HostileDoorBytes()) {
      auto reference = make();
      std::string expected = ByteByByte(*reference, input);
      for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, input.size()}) {
        if (piece == 0) continue;
        auto layer = make();
        EXPECT_EQ(InRuns(*layer, input, piece), expected)
            << kind << ", runs of " << piece << ", input of " << input.size() << " bytes";
      }
    }
  }
}

// The caller's hostile telnet streams, whole, byte by byte and at every
// split: what the door sees and what the layer answers must not change.
TEST(LineLayers, TheCallersTelnetStreamIsTakenAlikeWholeAndByteByByte) {
  std::string storm;
  for (int i = 0; i < 200; ++i) {
    storm += std::string{'\xFF', static_cast<char>(i % 2 ? kWill : kDo), static_cast<char>(i)};
  }
  const std::vector<std::string> inputs = {
      "ab\r\0cd\r\ne\r\rf\r",
      std::string(500, '\0') + "\r" + std::string(10, '\0'),
      "\xFF\xFF\xFF\xFF\xFF",
      "x\xFF\xFA\x18" + std::string(TelnetLayer::kSubnegotiationLimit + 40, 'y') + "z\r",
      "k\xFF\xFA\x18\x01xterm\xFF\xFF\xFF\xF0m\xFF\xF1\xFF",
      "q\xFF\xFB",
      storm + "after" + storm,
  };
  for (const std::string& input : inputs) {
    auto Feed = [&](size_t piece) {
      TelnetLayer layer;
      LineBytes said, toDoor, reply;
      layer.Begin(said);
      for (size_t at = 0; at < input.size(); at += piece) {
        size_t size = std::min(piece, input.size() - at);
        layer.FromCaller(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.data()) + at, size),
            toDoor, reply);
      }
      return std::string(toDoor.begin(), toDoor.end()) + "|" +
             std::string(reply.begin(), reply.end());
    };
    std::string byteByByte = Feed(1);
    for (size_t piece = 2; piece <= std::min<size_t>(input.size(), 64); ++piece) {
      ASSERT_EQ(Feed(piece), byteByByte) << "pieces of " << piece << " of " << input.size();
    }
    EXPECT_EQ(Feed(input.size()), byteByByte);
  }
}

std::string ReadWhatCame(int fd) {
  std::string got;
  char buffer[65536];
  pollfd one{fd, POLLIN, 0};
  while (poll(&one, 1, 0) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// A layered line holds the door's bytes as they are and puts them through
// the layers on their way out: the caller gets what the layers make of
// them one by one, in order, also across the start of a program on the line
// (before it the character set applies, after it only the protocol).
TEST(LineLayers, ALayeredLineSendsWhatItsLayersMakeOfEachByteInOrder) {
  std::string before, after;
  for (const std::string& input : HostileDoorBytes()) before += input;
  after = before;
  Pair pair;
  std::string error;
  auto line = MakeLineBinding("fd " + std::to_string(pair.door()) + " telnet", error, 0, true);
  ASSERT_NE(line, nullptr) << error;
  line->Service();
  ASSERT_EQ(ReadFrom(pair.caller(), kOffer.size()), kOffer);

  TelnetLayer telnet;
  Utf8Layer utf8;
  LineBytes offer;
  telnet.Begin(offer);
  std::string expected;
  for (char c : before) {
    LineBytes shown, wire;
    utf8.ToCaller(static_cast<uint8_t>(c), shown);
    for (uint8_t byte : shown) telnet.ToCaller(byte, wire);
    expected.append(wire.begin(), wire.end());
  }
  expected += ByteByByte(telnet, after);

  std::string got;
  auto sendAll = [&](const std::string& bytes) {
    size_t at = 0;
    ServiceUntil(*line, [&] {
      while (at < bytes.size() && line->Transmit(static_cast<uint8_t>(bytes[at]))) ++at;
      got += ReadWhatCame(pair.caller());
      return at == bytes.size();
    });
  };
  sendAll(before);
  line->OutputStream()->SetProgramRunning(true);
  sendAll(after);
  ServiceUntil(*line, [&] {
    got += ReadWhatCame(pair.caller());
    return got.size() >= expected.size();
  });
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the caller's bytes differ";
  line->OutputStream()->SetProgramRunning(false);
}

}  // namespace
}  // namespace pc::host
