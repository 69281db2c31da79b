// A line's layers between its descriptor and the UART: the door and the
// UART model give and take plain bytes whatever the line's kind; only the
// caller's side of the descriptor sees the protocol and the character set.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "line_test_support.h"
#include "pc/host/line_binding.h"
#include "pc/host/line_telnet.h"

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

}  // namespace
}  // namespace pc::host
