/*
 * Writes two coloured, centred lines to the local screen through a LocalScreen wrapper, taking the
 * caller and the remaining time from the door's state at the moment `now`.
 */
#include "transfer/transfer_status.h"

#include <string>

#include "format/number_picture.h"
#include "format/text.h"
#include "run/version.h"
#include "screen/local_screen.h"

namespace transfer {
namespace {

// In a text attribute the high four bits are the background and the low four the foreground: 5 is
// magenta, F bright white, E yellow.
constexpr uint8_t kTitleAttribute = 0x5F;   // bright white on magenta
constexpr uint8_t kCallerAttribute = 0x5E;  // yellow on magenta

}  // namespace

void ShowTransferStatus(pc::bios::TextScreen& screen, const run::DoorState& state, uint32_t now) {
  screen::LocalScreen local(screen);
  const bbs::CallerRecord& caller = state.CallerRecord;
  std::string minutes = format::NumberText(state.TimeLeftTimer.RemainingSeconds(now) / 60);
  const std::string lines[] = {
      format::CenterText(run::TitleLine(), 79),
      format::CenterText(
          caller.fullName + " of " + caller.location + " \xF7 " + minutes + " min. left", 79),
  };
  const uint8_t attributes[] = {kTitleAttribute, kCallerAttribute};
  // Read before the loop, since SetAttribute replaces it.
  uint8_t previous = local.attribute();
  for (int i = 0; i < 2; ++i) {
    local.SetAttribute(attributes[i]);
    local.Write(lines[i] + "\r\n");
  }
  local.SetAttribute(previous);
}

}  // namespace transfer
