/*
 * Checks what the caller sees while listing and editing the download and upload queues, and what
 * the editors leave in them. Each test fills a queue through prepare, which Run calls on the
 * started door, scripts the caller's keys against cues in the output, and compares door.shown, in
 * many cases byte for byte. The editor tests also read the queue from the door's state after Run
 * has returned.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/number_picture.h"
#include "format/text.h"
#include "queue_door.h"
#include "queues/dialogues.h"

namespace queues {
namespace {

using testing::QueueBbs;
using testing::QueueDoor;

const std::string kMore = "  MORE: <S>top, <N>onStop, < ENTER > to continue?";
const std::string kErase = "\r" + std::string(49, ' ') + "\r";

// Appends paths but sets the count outright, so the two agree only when the queue starts empty.
// Byte and time totals are left alone, since these tests look only at entries and screen text.
void FillDownloads(QueueFloor& floor, int count) {
  for (int i = 1; i <= count; ++i) {
    floor.state.DownloadQueue.paths.push_back("C:\\FILES\\F" + std::to_string(i) + ".ZIP");
  }
  floor.state.DownloadQueue.count = static_cast<int16_t>(count);
}

void FillUploads(QueueFloor& floor, int count) {
  for (int i = 1; i <= count; ++i) {
    floor.state.UploadQueue.entries.push_back({"U" + std::to_string(i) + ".ZIP", 0, "Desc"});
  }
  floor.state.UploadQueue.count = static_cast<int16_t>(count);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The queue stores full paths such as C:\FILES\F1.ZIP, but a row shows only the name, padded to 50
// columns.
std::string DownloadRow(int i) {
  return format::FormatNumber("###", i) + ".     " +
         format::PadRight("F" + std::to_string(i) + ".ZIP", 50) + "\r\n";
}

// Later prompts come every 22 entries: 4 + 22 = 26 for downloads and 5 + 22 = 27 for uploads, with
// one entry fewer on the row before to fix the boundary. The prompt appears even when the entry
// just shown was the last one.
TEST(QueueListings, TheFirstMorePromptComesAfterTheFourthDownloadOrFifthUpload) {
  const struct {
    bool downloads;
    int entries;
    size_t prompts;
  } cases[] = {{true, 3, 0},  {true, 4, 1},  {true, 25, 1},  {true, 26, 2},
               {false, 4, 0}, {false, 5, 1}, {false, 26, 1}, {false, 27, 2}};
  for (const auto& c : cases) {
    QueueDoor door;
    door.prepare = [&](QueueFloor& floor) {
      c.downloads ? FillDownloads(floor, c.entries) : FillUploads(floor, c.entries);
    };
    door.caller.WhenReceived("continue?", "\r", true);
    door.Run(c.downloads ? ListDownloadQueue : ListUploadQueue);
    SCOPED_TRACE(::testing::Message() << (c.downloads ? "downloads " : "uploads ") << c.entries);
    EXPECT_EQ(Count(door.shown, kMore), c.prompts);
    std::string direction = c.downloads ? "download" : "upload";
    EXPECT_NE(door.shown.find("\r\n     " + std::to_string(c.entries) + " files are queued for " +
                              direction + "!\r\n     Press any key to continue...."),
              std::string::npos);
  }
}

TEST(QueueListings, ThePlainDownloadListing) {
  QueueDoor door;
  door.prepare = [](QueueFloor& floor) { FillDownloads(floor, 5); };
  door.Script({{"continue?", "\r"}});
  door.Run(ListDownloadQueue);
  std::string expected = "\r\n\r\n" +
                         format::CenterText("\xFE Listing of Files Queued for Download \xFE", 79) +
                         "\r\n\r\n";
  for (int i = 1; i <= 4; ++i) expected += DownloadRow(i);
  expected += kMore + kErase + DownloadRow(5) +
              "\r\n     5 files are queued for download!\r\n     Press any key to continue....";
  EXPECT_EQ(door.shown, expected);
}

TEST(QueueListings, StopEndsAtOnceAndNonStopListsTheRest) {
  QueueDoor stop;
  stop.prepare = [](QueueFloor& floor) { FillDownloads(floor, 8); };
  stop.Script({{"continue?", "s"}});
  stop.Run(ListDownloadQueue);
  // The output has to end with the erased prompt, so S also skips the total and the closing key
  // prompt.
  EXPECT_EQ(stop.shown.substr(stop.shown.size() - kMore.size() - kErase.size()), kMore + kErase);

  QueueDoor nonStop;
  nonStop.prepare = [](QueueFloor& floor) { FillUploads(floor, 40); };
  // An empty cue matches at once, so n follows x without waiting for new output. The single prompt
  // counted below shows that x did not make the door print it again.
  nonStop.Script({{"continue?", "x"}, {"", "n"}});  // other keys are ignored
  nonStop.Run(ListUploadQueue);
  EXPECT_EQ(Count(nonStop.shown, kMore), 1u);
  EXPECT_NE(nonStop.shown.find(" 40.     U40.ZIP         Desc                     \r\n\r\n     40 "
                               "files are queued for upload!"),
            std::string::npos);
}

TEST(QueueListings, OneEntryAndEmptyQueuesInColour) {
  const std::string Y = "\x1b[0;1;33;40m", W = "\x1b[0;1;37;40m", BY = "\x1b[0;1;5;33;40m";
  const std::string LB = "\x1b[0;1;34;40m", LC = "\x1b[0;1;36;40m";
  QueueDoor one(QueueBbs(true));
  one.prepare = [](QueueFloor& floor) { FillUploads(floor, 1); };
  one.Run(ListUploadQueue);
  EXPECT_EQ(one.shown, "\r\n\r\n" + std::string(20, ' ') + Y + "\xFE" + LB +
                           " Listing of Files Queued for Upload " + Y + "\xFE" +
                           std::string(21, ' ') + "\r\n\r\n" + Y + "  1.     " + W +
                           "U1.ZIP          " + LC + "Desc                     \r\n\r\n" + Y +
                           "     1" + W + " file is queued for upload!\r\n     " + BY +
                           "Press any key to continue...." + W);

  QueueDoor downloads(QueueBbs(true));
  downloads.prepare = [](QueueFloor& floor) { FillDownloads(floor, 1); };
  downloads.Run(ListDownloadQueue);
  // The colour title stands one column left of the plain one.
  EXPECT_EQ(downloads.shown.find(std::string(18, ' ') + Y + "\xFE" + LB + " Listing"), 4u);

  QueueDoor empty(QueueBbs(true));
  empty.Run(ListDownloadQueue);
  EXPECT_EQ(empty.shown, "\a\r\n\r\n     " + Y + "JOHN" + W +
                             ", you do not have any files queued for download!\r\n     " + BY +
                             "Press any key to continue...." + W);
}

const std::string kDlPrompt = "     Item number to delete from the DL Queue? [1..6] or <Q>uit ";

// After Enter the door sends one backspace per typed character, so the message is written over the
// answer: 2a is echoed as 2A and followed by two. It is refused as a whole, not read as 2. A lone
// X brings neither message nor new prompt; the cursor just moves back and Q is typed over it,
// which is why the last cue is a backspace.
TEST(QueueEditors, NumbersOutsideTheQueueAndAnswersTypedOver) {
  QueueDoor door;
  door.prepare = [](QueueFloor& floor) { FillDownloads(floor, 6); };
  door.Script({{"<Q>uit ", "0\r"},
               {"<Q>uit ", "7\r"},
               {"<Q>uit ", "2a\r"},
               {"<Q>uit ", "x\r"},
               {"\b", "q\r"}});
  door.Run(EditDownloadQueue);
  EXPECT_EQ(door.shown, "\r\n\r\n" + kDlPrompt + "0\b\a0 is not in your download queue!\r\n" +
                            "\r\n\r\n" + kDlPrompt + "7\b\a7 is not in your download queue!\r\n" +
                            "\r\n\r\n" + kDlPrompt +
                            "2A\b\b\a2A is not in your download queue!\r\n" + "\r\n\r\n" +
                            kDlPrompt + "X\bQ\b");
  EXPECT_EQ(door.bbs.door().state().DownloadQueue.count, 6);
}

// Enter alone counts as No, in line with the capital N in the prompt, and the queue keeps its six
// entries.
TEST(QueueEditors, TheConfirmationRemovesOnlyOnY) {
  QueueDoor keep;
  keep.prepare = [](QueueFloor& floor) { FillDownloads(floor, 6); };
  keep.Script({{"<Q>uit ", "3\r"}, {"[y/N] ", "\r"}});
  keep.Run(EditDownloadQueue);
  EXPECT_NE(keep.shown.find("3\b\r\n\r\n     Remove F3.ZIP from the DL Queue? [y/N] \b"),
            std::string::npos)
      << keep.shown;
  EXPECT_EQ(keep.bbs.door().state().DownloadQueue.count, 6);

  QueueDoor remove;
  remove.prepare = [](QueueFloor& floor) { FillDownloads(floor, 6); };
  // The x decides nothing and the question stays open until y. Each key moves the cursor back once
  // and neither letter is echoed, hence the two backspaces right after the prompt.
  remove.Script({{"<Q>uit ", "3\r"}, {"[y/N] ", "xy"}});
  remove.Run(EditDownloadQueue);
  const queues::DownloadQueue& queue = remove.bbs.door().state().DownloadQueue;
  EXPECT_EQ(queue.count, 5);
  // Item 3 on screen is index 2 here. The later entries move up, so F4.ZIP now holds that place.
  EXPECT_EQ(queue.paths[2], "C:\\FILES\\F4.ZIP");
  EXPECT_NE(remove.shown.find("[y/N] \b\b"), std::string::npos);
}

TEST(QueueEditors, TheUploadEditorShowsTheEntryAndEmptiesTheQueue) {
  QueueDoor door;
  door.prepare = [](QueueFloor& floor) { FillUploads(floor, 1); };
  door.Script({{"<Q>uit ", "1\r"}, {"[y/N] ", "Y"}});
  // The second call needs the queue that the first has just emptied; it then rings the bell and
  // reports the empty queue without asking for a number.
  door.Run([](QueueFloor& floor) {
    EditUploadQueue(floor);
    EditUploadQueue(floor);
  });
  EXPECT_EQ(door.shown,
            "\r\n\r\n     Item number to delete from the UL Queue? [1..1] or <Q>uit 1\b"
            "\r\n\r\n     U1.ZIP        Desc\r\n"
            "     Remove the above file from the UL Queue? [y/N] \b"
            "\a\r\n\r\n     JOHN, you don't have any files in your upload queue!\r\n"
            "     Press any key to continue....");
}

}  // namespace
}  // namespace queues
