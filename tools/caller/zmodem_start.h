#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace caller {

// How a ZMODEM session announces itself from the door's side.
enum class ZmodemStart {
  kNone,
  kOffer,    // ZRQINIT: the door's program has files for us
  kRequest,  // ZRINIT: the door's program is ready to receive ours
};

struct ZmodemStartFound {
  ZmodemStart kind = ZmodemStart::kNone;
  // Bytes of this chunk that came before the header (the terminal shows them).
  size_t before = 0;
};

// Watches the door's bytes for the hex header that opens a ZMODEM session,
// also when a header arrives split over several reads.
class ZmodemStartWatch {
 public:
  ZmodemStartFound Scan(std::string_view bytes);
  void Reset() { tail_.clear(); }

 private:
  std::string tail_;  // the last bytes of the previous chunk
};

// A ZMODEM hex header frame ("**", ZDLE, "B", type, four flag bytes, CRC-16,
// CR LF), as a program without files sends ZFIN to end a session at once.
std::string HexHeader(uint8_t type, uint32_t flags = 0);

inline constexpr uint8_t kZfin = 8;

}  // namespace caller
