#include "console/chat_line.h"

namespace console {

std::optional<uint8_t> ChatLine::ReceivedByte() {
  if (!port_.ByteReady()) return std::nullopt;
  // A byte with a line error is still the caller's.
  return port_.GetByte();
}

}  // namespace console
