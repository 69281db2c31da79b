// Download and upload menu L: the queue, paged with the MORE prompt.
#include <string>

#include "format/number_picture.h"
#include "format/path_text.h"
#include "format/text.h"
#include "queues/caller_keys.h"
#include "queues/dialogues.h"
#include "queues/download_outcomes.h"
#include "queues/styled_text.h"
#include "term/palette.h"

namespace queues {
namespace {

// The first prompt comes after the fourth download, or the fifth upload.
constexpr int kDownloadPageStart = 20;
// One less than the download start, so the first prompt comes one entry later. Raising either
// value shortens the first page.
constexpr int kUploadPageStart = 19;

// Takes the place of the whole listing when the count is 0. The text in rest follows the caller's
// name, so it begins with its own comma.
void SendEmptyQueue(QueueFloor& floor, std::string_view rest) {
  term::Terminal& caller = floor.terminal();
  caller.SendLine("\a");
  caller.SendLine("");
  caller.SendLine(AddressedLine(floor, rest).Render(floor.ansi()));
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 3);
}

// A colourWidth of 0 means there is no special colour form, and CenteredIn places the title
// whether or not colour is on.
void SendListTitle(QueueFloor& floor, std::string_view title, size_t colourWidth) {
  StyledText line;
  line.Add(term::Yellow(), "\xFE").Add(term::LightBlue(), title).Add(term::Yellow(), "\xFE");
  term::Terminal& caller = floor.terminal();
  caller.SendLine("");
  caller.SendLine("");
  // The download title's colour form is centred with its sequences counted in
  // a wider field, so it stands a column left of the plain one.
  caller.SendLine(floor.ansi() && colourWidth != 0
                      ? format::CenterText(line.Render(true), colourWidth)
                      : line.CenteredIn(floor.ansi(), 79));
  caller.SendLine("");
}

// Only the start of the line: the listing adds its own columns behind the number. Three places are
// enough for kMaxQueueEntries, which is 100.
StyledText NumberedLine(int i) {
  StyledText line;
  line.Add(term::Yellow(), format::FormatNumber("###", i) + ".     ");
  return line;
}

// The word in direction goes into the sentence as it is, so it has to fit after "queued for".
void SendSummaryAndWait(QueueFloor& floor, int count, std::string_view direction) {
  StyledText line;
  // One file has its own branch for the singular "file is".
  if (count == 1) {
    line.Add(term::Yellow(), "     1")
        .Add(term::BrightWhite(), " file is queued for " + std::string(direction) + "!");
  } else {
    line.Add(term::Yellow(), "     " + format::NumberText(count))
        .Add(term::BrightWhite(), " files are queued for " + std::string(direction) + "!");
  }
  floor.terminal().SendLine("");
  floor.terminal().SendLine(line.Render(floor.ansi()));
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 15);
}

// The width the download title's colour form is centred in.
constexpr size_t kDownloadTitleColourWidth = 112;

}  // namespace

void ListDownloadQueue(QueueFloor& floor) {
  const DownloadQueue& queue = floor.state.DownloadQueue;
  if (queue.count <= 0) {
    SendEmptyQueue(floor, ", you do not have any files queued for download!");
    return;
  }
  SendListTitle(floor, " Listing of Files Queued for Download ", kDownloadTitleColourWidth);
  Pager pager(floor, kDownloadPageStart);
  // The second test keeps the index inside the vector should count ever be larger than the number
  // of stored paths.
  for (int i = 1; i <= queue.count && static_cast<size_t>(i) <= queue.paths.size(); ++i) {
    StyledText line = NumberedLine(i);
    line.Add(term::BrightWhite(),
             format::PadRight(format::FileNamePart(queue.paths[static_cast<size_t>(i - 1)]), 50));
    floor.terminal().SendLine(line.Render(floor.ansi()));
    // A false from the pager ends the listing at once, without the summary or its wait for a key,
    // and the menu is drawn again.
    if (!pager.AfterLine()) return;
  }
  SendSummaryAndWait(floor, queue.count, "download");
}

void ListUploadQueue(QueueFloor& floor) {
  const UploadQueue& queue = floor.state.UploadQueue;
  if (queue.count <= 0) {
    SendEmptyQueue(floor, ", you do not have any files queued for upload!");
    return;
  }
  // The title and its two marks are 38 characters, so CenteredIn puts (79 - 38) / 2 = 20 blanks
  // before them in both forms.
  SendListTitle(floor, " Listing of Files Queued for Upload ", 0);
  Pager pager(floor, kUploadPageStart);
  // Entry i is shown under the same number that RemoveUpload takes, so the list tells the caller
  // what to type in the editor.
  for (int i = 1; i <= queue.count && static_cast<size_t>(i) <= queue.entries.size(); ++i) {
    const UploadEntry& entry = queue.entries[static_cast<size_t>(i - 1)];
    StyledText line = NumberedLine(i);
    line.Add(term::BrightWhite(), format::PadRight(entry.fileName, 16))
        .Add(term::LightCyan(), format::PadRight(entry.description, 25));
    floor.terminal().SendLine(line.Render(floor.ansi()));
    if (!pager.AfterLine()) return;
  }
  SendSummaryAndWait(floor, queue.count, "upload");
}

}  // namespace queues
