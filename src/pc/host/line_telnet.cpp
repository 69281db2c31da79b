#include "pc/host/line_telnet.h"

#include <array>

namespace pc::host {
namespace {

using namespace telnet;

constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';
constexpr uint8_t kNul = 0;

// Bytes that pass the layer as they are in either direction, outside a
// command and not right after a CR.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (size_t byte = 0; byte < plain.size(); ++byte) plain[byte] = byte != kCr && byte != kIac;
  return plain;
}();

void Send(LineBytes& out, uint8_t verb, uint8_t option) {
  out.insert(out.end(), {kIac, verb, option});
}

}  // namespace

bool TelnetLayer::WeDo(uint8_t option) const {
  if (option == kEcho) return side_ == Side::kDoor;
  return option == kSuppressGoAhead || option == kBinary;
}

bool TelnetLayer::WeLetPeerDo(uint8_t option) const {
  if (option == kEcho) return side_ == Side::kCaller;
  return option == kSuppressGoAhead || option == kBinary;
}

void TelnetLayer::Begin(LineBytes& toCaller) {
  ours_.fill(State::kNo);
  theirs_.fill(State::kNo);
  parse_ = Parse::kData;
  subLength_ = 0;
  afterCallerCr_ = afterDoorCr_ = false;
  if (side_ == Side::kCaller) return;
  for (uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    ours_[option] = State::kWantYes;
    Send(toCaller, kWill, option);
  }
  for (uint8_t option : {kSuppressGoAhead, kBinary}) {
    theirs_[option] = State::kWantYes;
    Send(toCaller, kDo, option);
  }
}

// Between commands, a run of bytes that is neither IAC nor CR (nor right
// after a CR) is the caller's as it is; the rest goes byte by byte.
void TelnetLayer::FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) {
  const uint8_t* next = bytes.data();
  const uint8_t* end = next + bytes.size();
  while (next != end) {
    if (parse_ == Parse::kData && !afterCallerCr_) {
      const uint8_t* plain = next;
      while (next != end && kPlain[*next]) ++next;
      toDoor.insert(toDoor.end(), plain, next);
      if (next == end) return;
    }
    Take(*next++, toDoor, reply);
  }
}

void TelnetLayer::Take(uint8_t byte, LineBytes& toDoor, LineBytes& reply) {
  switch (parse_) {
    case Parse::kData:
      if (byte == kIac) {
        parse_ = Parse::kCommand;
      } else {
        TakeData(byte, toDoor);
      }
      return;
    case Parse::kCommand:
      return TakeCommand(byte, toDoor);
    case Parse::kOption:
      parse_ = Parse::kData;
      return Negotiate(verb_, byte, reply);
    case Parse::kSub:
      if (byte == kIac) {
        parse_ = Parse::kSubCommand;
      } else if (++subLength_ > kSubnegotiationLimit) {
        parse_ = Parse::kData;
      }
      return;
    case Parse::kSubCommand:
      if (byte == kSe) {
        parse_ = Parse::kData;
      } else if (byte == kIac) {
        parse_ = ++subLength_ > kSubnegotiationLimit ? Parse::kData : Parse::kSub;
      } else {
        // IAC and a command inside a subnegotiation: it never ended, and
        // the command is one.
        TakeCommand(byte, toDoor);
      }
      return;
  }
}

void TelnetLayer::TakeData(uint8_t byte, LineBytes& toDoor) {
  if (afterCallerCr_) {
    afterCallerCr_ = false;
    if (byte == kNul || byte == kLf) return;
  }
  toDoor.push_back(byte);
  afterCallerCr_ = byte == kCr && !TheirsOn(kBinary);
}

void TelnetLayer::TakeCommand(uint8_t byte, LineBytes& toDoor) {
  parse_ = Parse::kData;
  if (byte == kIac) {
    afterCallerCr_ = false;
    toDoor.push_back(kIac);
  } else if (byte >= kWill) {
    verb_ = byte;
    parse_ = Parse::kOption;
  } else if (byte == kSb) {
    subLength_ = 0;
    parse_ = Parse::kSub;
  }
  // Every other command (NOP, GA, AYT, IP, ...) means nothing to a door.
}

void TelnetLayer::Request(State& state, bool on, bool agreeable, uint8_t yes, uint8_t no,
                          uint8_t option, LineBytes& reply) {
  // The door never changes its mind about an option once it has offered or
  // refused it, so the method's queue of a wish to change back stays empty.
  switch (state) {
    case State::kNo:
      if (!on) return;
      if (agreeable) {
        state = State::kYes;
        Send(reply, yes, option);
      } else {
        Send(reply, no, option);
      }
      return;
    case State::kYes:
      if (on) return;
      state = State::kNo;
      Send(reply, no, option);
      return;
    case State::kWantNo:
      state = State::kNo;  // the answer to our own request to stop
      return;
    case State::kWantYes:
      // The answer to our own offer: agreed or refused, nothing is sent.
      state = on ? State::kYes : State::kNo;
      return;
  }
}

void TelnetLayer::Negotiate(uint8_t verb, uint8_t option, LineBytes& reply) {
  switch (verb) {
    case kWill:
    case kWont:
      return Request(theirs_[option], verb == kWill, WeLetPeerDo(option), kDo, kDont, option,
                     reply);
    default:
      return Request(ours_[option], verb == kDo, WeDo(option), kWill, kWont, option, reply);
  }
}

void TelnetLayer::ToCaller(uint8_t byte, LineBytes& out) {
  if (afterDoorCr_ && byte != kLf) out.push_back(kNul);
  afterDoorCr_ = byte == kCr && !OursOn(kBinary);
  out.push_back(byte);
  if (byte == kIac) out.push_back(kIac);
}

// Most of what a door sends is neither CR nor IAC: such a run goes out as it
// is, and the rest byte by byte.
void TelnetLayer::ToCaller(std::span<const uint8_t> bytes, LineBytes& out) {
  const uint8_t* next = bytes.data();
  const uint8_t* end = next + bytes.size();
  while (next != end) {
    if (!afterDoorCr_) {
      const uint8_t* plain = next;
      while (next != end && kPlain[*next]) ++next;
      out.insert(out.end(), plain, next);
      if (next == end) return;
    }
    ToCaller(*next++, out);
  }
}

}  // namespace pc::host
