// hslink's receive side as the caller meets it: the prompt, Enter or Esc to
// finish, the wait for a caller who says nothing, and the answer to a name
// it will not write.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hslink/caller_answer.h"
#include "hslink/caller_notice.h"
#include "hslink_on_line.h"

namespace {

using hslink_test::Clock;
using hslink_test::HslinkOnLine;

// "*", ZDLE, "B", "01": the receiver's ZRINIT, its first frame.
const std::string kReceiverReady =
    "**\x18"
    "B01";

TEST(CallerAnswerWatch, TellsZmodemFromTheKeysThatFinish) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    hslink::CallerAnswer answer;
  };
  using hslink::CallerAnswer;
  const Case cases[] = {
      {"a sender's start", {"rz\r**\x18", "B00"}, CallerAnswer::kZmodem},
      {"its start split", {"r", "z", "\r", "*", "*\x18"}, CallerAnswer::kZmodem},
      {"a receiver's frame", {"**\x18"}, CallerAnswer::kZmodem},
      {"a cancel", {"\x18\x18\x18\x18\x18"}, CallerAnswer::kZmodem},
      {"Enter", {"\r"}, CallerAnswer::kFinished},
      {"Esc", {"\x1b"}, CallerAnswer::kFinished},
      {"a word, then Enter", {"hello", "\r"}, CallerAnswer::kFinished},
      {"rz inside a word", {"xrz\r"}, CallerAnswer::kFinished},
      {"Enter before a frame", {"\r**\x18"}, CallerAnswer::kFinished},
      {"a frame before Enter", {"**\x18", "\r"}, CallerAnswer::kZmodem},
      {"typing without Enter", {"hello", "\n"}, CallerAnswer::kNothingYet},
      {"nothing", {}, CallerAnswer::kNothingYet},
  };
  for (const Case& c : cases) {
    hslink::CallerAnswerWatch watch;
    for (const std::string& piece : c.pieces) watch.Take(piece);
    EXPECT_EQ(watch.answer(), c.answer) << c.name;
    // The send waits for ZMODEM alone: an Enter meant for the door, before
    // the caller's receiver started, does not end it.
    bool zmodem = false;
    for (const std::string& piece : c.pieces) zmodem |= piece.find('\x18') != std::string::npos;
    EXPECT_EQ(watch.zmodemHeard(), zmodem) << c.name;
  }
}

// A caller with nothing to upload, or a terminal without ZMODEM: the prompt
// comes before the receiver's first frame, and the caller is back at the
// door at once on Enter or Esc, or after the machine file's wait.
TEST(HslinkReceiveSide, EndsOnEnterEscOrTheWaitWithNothingExchanged) {
  struct Case {
    const char* name;
    std::string keys;
    double atMostSeconds;
    const char* logged;
  };
  const Case cases[] = {
      {"Enter", "\r", 1.5, "the caller finished without uploading"},
      {"Esc", "\x1b", 1.5, "the caller finished without uploading"},
      {"a word without Enter", "hello", 2 + 1.5, "the caller sent nothing"},
  };
  for (const Case& c : cases) {
    HslinkOnLine hslink({.sendsAFile = false, .machineLines = "[exec]\nupload wait = 2\n"});
    ASSERT_TRUE(hslink.WaitFor(hslink::kUploadPrompt)) << c.name << "\n" << hslink.Log();
    ASSERT_TRUE(hslink.WaitFor(kReceiverReady)) << c.name << "\n" << hslink.Log();
    auto keysAt = Clock::now();
    hslink.Send(c.keys);
    EXPECT_EQ(hslink.ExitWithin(10), 0) << c.name << "\n" << hslink.Log();
    EXPECT_LT(Clock::now() - keysAt, std::chrono::duration<double>(c.atMostSeconds)) << c.name;
    EXPECT_TRUE(hslink.WaitFor(hslink::kNothingExchanged, 2)) << c.name << "\n" << hslink.Seen();
    EXPECT_NE(hslink.Log().find(c.logged), std::string::npos) << c.name << "\n" << hslink.Log();
    EXPECT_TRUE(std::filesystem::is_empty(hslink.Work())) << c.name;
  }
}

TEST(HslinkReceiveSide, AHangUpSignalIgnoredAtTheStartStaysIgnored) {
  HslinkOnLine hslink({.sendsAFile = false, .hangUpSignalIgnored = true});
  ASSERT_TRUE(hslink.WaitFor(kReceiverReady)) << hslink.Log();
  kill(hslink.pid(), SIGHUP);
  hslink.Send("\r");
  EXPECT_EQ(hslink.ExitWithin(10), 0) << hslink.Log();
}

TEST(HslinkReceiveSide, AnUploadWaitTheMachineFileCannotHaveStopsTheStart) {
  for (const char* wait : {"0", "3601", "soon"}) {
    HslinkOnLine hslink(
        {.sendsAFile = false, .machineLines = std::string("[exec]\nupload wait = ") + wait + "\n"});
    EXPECT_EQ(hslink.ExitWithin(10), 2) << wait << "\n" << hslink.Log();
    EXPECT_NE(hslink.Log().find("upload wait"), std::string::npos) << hslink.Log();
  }
}

// A ZMODEM sender's frames, as much of them as it takes to offer a file.
uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (char c : bytes) {
    crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if ((byte & 0x7F) == 0x18 || (byte & 0x7F) == 0x10 || (byte & 0x7F) == 0x11 ||
        (byte & 0x7F) == 0x13) {
      out += '\x18';
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

std::string WithCrc(std::string body) {
  uint16_t crc = Crc16(body);
  body += static_cast<char>(crc >> 8);
  body += static_cast<char>(crc & 0xFF);
  return body;
}

// ZFILE in a binary header, then the name and size in a data subpacket that
// ends with ZCRCW (the receiver answers it).
std::string FileOffer(const std::string& name) {
  constexpr char kZfile = 4;
  std::string header =
      "*\x18"
      "A" +
      Escaped(WithCrc(std::string(1, kZfile) + std::string(4, '\0')));
  std::string data = name + std::string(1, '\0') + "5 0 100644 0 1 5" + std::string(1, '\0');
  std::string crc = WithCrc(data + "k").substr(data.size() + 1);
  return header + Escaped(data) + "\x18k" + Escaped(crc);
}

// What a receiver answers to an offer: a position to start from, a skip, or
// a cancel of the whole session.
std::string AnswerTo(HslinkOnLine& hslink, const std::string& name) {
  if (!hslink.WaitFor(kReceiverReady)) return "no receiver";
  size_t from = hslink.Seen().size();
  hslink.Send(FileOffer(name));
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    hslink.ReadFor(0.1);
    std::string after = hslink.Seen().substr(from);
    if (after.find("**\x18"
                   "B09") != std::string::npos) {
      return "position";
    }
    if (after.find("**\x18"
                   "B05") != std::string::npos) {
      return "skip";
    }
    if (after.find("\x18\x18\x18\x18\x18") != std::string::npos) return "cancel";
  }
  return "nothing";
}

// Whether a host path exists must not show in the answer to a name that
// leads out of the receiver's directory: the receiver looked for the name
// first and skipped what it found, and cancelled what it did not.
TEST(HslinkReceiveSide, ANameLeadingOutGetsOneAnswerWhateverTheHostHolds) {
  struct Case {
    const char* name;
    std::string offered;  // "/..." is below a directory outside the drive
    bool exists;
  };
  const Case cases[] = {
      {"an absolute path that exists", "/THERE.TXT", true},
      {"an absolute path that does not", "/NOT-THERE.TXT", false},
      {"in an absolute directory that does not", "/NONE/NOT-THERE.TXT", false},
      {"up to a file that exists", "../UPLOADED.TXT", true},
      {"up to one that does not", "../NOT-UPLOADED.TXT", false},
  };
  std::string first;
  for (const Case& c : cases) {
    HslinkOnLine hslink({.sendsAFile = false});
    // The receiver works in a directory of its own inside the upload directory.
    sim::WriteHostFile(hslink.Work() / "UPLOADED.TXT", "an earlier upload");
    std::string offered = c.offered;
    if (offered.front() == '/') {
      offered = hslink.Outside().string() + offered;
      if (c.exists) sim::WriteHostFile(offered, "the host's");
    }
    std::string answer = AnswerTo(hslink, offered);
    if (first.empty()) first = answer;
    EXPECT_EQ(answer, first) << c.name << "\n" << hslink.Log();
    EXPECT_NE(answer, "position") << c.name;
    EXPECT_EQ(sim::ReadHostFile(hslink.Work() / "UPLOADED.TXT"), "an earlier upload") << c.name;
    if (c.exists && c.offered.front() == '/') {
      EXPECT_EQ(sim::ReadHostFile(offered), "the host's") << c.name;
    }
  }
}

}  // namespace
