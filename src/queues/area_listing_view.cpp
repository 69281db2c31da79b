// One area's listing shown to the caller, page by page.
#include <string>
#include <string_view>
#include <vector>

#include "bbs/door_log.h"
#include "bbs/listing_display.h"
#include "bbs/listing_line.h"
#include "bbs/shared_access.h"
#include "format/number_picture.h"
#include "pc/dos/text_file.h"
#include "queues/caller_keys.h"
#include "queues/download_outcomes.h"
#include "queues/file_lists.h"
#include "queues/styled_text.h"
#include "term/palette.h"

namespace queues {
namespace {

constexpr size_t kMaxListingLine = 255;
constexpr int kFirstPageCount = 1;

void SendNotAvailable(QueueFloor& floor, int area) {
  StyledText line = AddressedLine(floor, ", area ");
  line.Add(term::LightRed(), format::NumberText(area))
      .Add(term::BrightWhite(), " is not available!");
  floor.terminal().SendText("\a");
  floor.terminal().SendLine("");
  floor.terminal().SendLine(line.Render(floor.ansi()));
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 3);
}

void ReportListingError(QueueFloor& floor, int area) {
  std::string number = format::NumberText(area);
  StyledText line;
  line.Add(term::BrightWhite(), "An error occurred viewing area ")
      .Add(term::Yellow(), number)
      .Add(term::BrightWhite(), " file listing.  Aborting!!!");
  floor.terminal().SendText("\a");
  floor.terminal().SendLine(line.Render(floor.ansi()));
  floor.state.doorLog.WriteLogLine(bbs::kErrorMarker,
                                   "  An error occurred viewing area " + number + " file listing.");
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 3);
}

std::string ListingPathOf(QueueFloor& floor, int area) {
  const bbs::FileArea& entry = floor.state.fileAreas->area(area);
  return bbs::ListingFilePath(entry.listingKind, entry.directory.Read(*floor.state.heap), area,
                              floor.state.NodeRecord.listingDirectory);
}

// `coloured` is room reused from line to line.
void SendFirstDisplayLine(QueueFloor& floor, std::string_view line, std::string& coloured) {
  term::Terminal& caller = floor.terminal();
  if (!floor.ansi()) {
    caller.SendLine(line);
  } else if (bbs::HasListingColumns(line)) {
    bbs::ColourListingColumns(line, coloured);
    caller.SendLine(coloured);
  } else {
    caller.SendText(term::BrightWhite());
    caller.SendLine(line);
  }
}

// One stored line on the caller's screen; false when the caller stopped.
bool SendStoredLine(QueueFloor& floor, const std::string& stored, Pager& pager,
                    std::string& coloured) {
  if (stored.find(bbs::kContinuationMark) == std::string::npos) {
    // Most lines have no continuation: nothing to split.
    SendFirstDisplayLine(floor, stored, coloured);
    if (!pager.AfterLine()) return false;
  } else {
    std::vector<std::string> lines = bbs::SplitContinuationLines(stored);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == 0) {
        SendFirstDisplayLine(floor, lines[i], coloured);
      } else {
        floor.terminal().SendLine(lines[i]);
      }
      if (!pager.AfterLine()) return false;
    }
  }
  floor.terminal().RestartInactivityTimer();
  return true;
}

// Shows the open listing to its end. False when a line could not be read.
bool SendListing(QueueFloor& floor, pc::dos::TextFile& listing, bool& stopped) {
  // The page rule prompts once 23 lines are shown, then after every 22 more.
  Pager pager(floor, kFirstPageCount);
  std::string line;
  std::string coloured;
  for (;;) {
    pc::dos::DosResult<bool> read = listing.ReadLine(line, kMaxListingLine);
    if (!read.ok()) return false;
    if (!read.value) return true;
    if (!SendStoredLine(floor, line, pager, coloured)) {
      stopped = true;
      return true;
    }
  }
}

}  // namespace

void ShowAreaListing(QueueFloor& floor, int area) {
  const bbs::FileArea& entry = floor.state.fileAreas->area(area);
  if (!entry.accessible && entry.listVisibleToAll == 0) {
    SendNotAvailable(floor, area);
    return;
  }
  floor.terminal().ClearScreen();
  bbs::SharedAccess& access = floor.state.sharedAccess;
  access.SelectShareMode(bbs::ReadDenyNone);
  pc::dos::TextFile listing(floor.machine.files());
  std::string path = ListingPathOf(floor, area);
  // A listing kind other than 0 or 1 names no file: the same error as a
  // listing that cannot be opened.
  bool opened = !path.empty() && listing.OpenRead(path) == pc::dos::kOk;
  bool stopped = false;
  bool shown = opened && SendListing(floor, listing, stopped);
  listing.Close();
  access.SelectShareMode(bbs::ReadWrite);
  if (!shown) {
    ReportListingError(floor, area);
    return;
  }
  if (stopped) return;
  floor.terminal().SendLine("");
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 60);
}

}  // namespace queues
