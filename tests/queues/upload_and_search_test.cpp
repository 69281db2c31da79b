/*
 * Drives the upload queue dialogue and the file name search directly, without the menus around
 * them. A test puts files into the areas, may adjust the state through prepare, scripts pairs of
 * an awaited prompt and the keys to answer it with, and then runs one dialogue. Afterwards it
 * compares the text the caller was shown, control characters included, and the queue left in the
 * door's state. Setup and script must come before Run.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/path_text.h"
#include "format/text.h"
#include "queue_door.h"
#include "queues/dialogues.h"

namespace queues {
namespace {

using testing::QueueBbs;
using testing::QueueDoor;

// Both lines have 31 columns before the part that matters, so the ruler's 1 stands over the first
// character typed. Its closing bar is in column 45, the last one a description can fill.
const std::string kRuler =
    "Start with '\\' for SysOp Only  1---+---10----+---20----+---30----+---40----|\r\n"
    "            File description?  ";
// Ends in a carriage return without a line feed, so the next text is written over it. These 54
// columns must be covered by what follows, or their tail would stay on the screen.
const std::string kProgress = "Checking file transfer request.  Please wait, JOHN ...\r";

// The name is echoed in upper case, while the description is echoed as typed and changes only when
// it is stored. Enter at the second name ends the dialogue and keeps the first entry.
TEST(AddFilesToUploadQueue, PlainScreenOfOneAnnouncedFile) {
  QueueDoor door;
  door.Script({{"<CR>=none: ", "new.zip\r"},
               {"description?  ", "NEW bbs door for dos\r"},
               {"(2) File", "\r"}});
  door.Run(AddFilesToUploadQueue);
  EXPECT_EQ(door.shown,
            "\r\n\r\n" + format::CenterText("\x1E Adding Files To Upload Queue \x1E", 79) +
                "\r\n\r\n(1) File to upload?  <CR>=none: NEW.ZIP\r\n" + kProgress + kRuler +
                "NEW bbs door for dos\r\n\r\n(2) File to upload?  <CR>=none: ");
  const queues::UploadQueue& queue = door.bbs.door().state().UploadQueue;
  ASSERT_EQ(queue.count, 1);
  EXPECT_EQ(queue.entries[0].fileName, "NEW.ZIP");
  // The sample system record asks for proper-cased descriptions.
  EXPECT_EQ(queue.entries[0].description, "New BBS Door For DOS");
}

// FOO1.ZIP is both barred and already held, and the barred message must win. HELD.ZIP shows that
// the search for duplicates also covers areas closed to the caller. A refused name does not use up
// a number: the prompt stays at (1).
TEST(AddFilesToUploadQueue, BarredBeforeDuplicateAndDuplicatesInClosedAreas) {
  QueueDoor door;
  door.PutFile(6, "FOO1.ZIP", 10);  // barred by FOO?.ZIP and held by the closed area
  door.PutFile(6, "HELD.ZIP", 10);  // only held, in an area the caller may not use
  door.Script({{"(1) File", "foo1.zip\r"},
               {"(1) File", "held.zip\r"},
               {"(1) File", "bad name\r"},
               {"(1) File", "readme\r"},
               {"description?  ", "\r"}});
  door.Run(AddFilesToUploadQueue);
  // The message has 65 characters and is padded to 70, which covers the 54 of the progress line.
  // The message for a held file has 69 and needs no padding to do so.
  const std::string barred =
      kProgress +
      format::PadRight("Whoops!  FOO1.ZIP has been barred from upload!  Please try again.", 70) +
      "\r\n\r\n(1) File";
  const std::string held = kProgress +
                           "Whoops!  I found a file by that name here already!  Please try "
                           "again.\r\n\r\n(1) File";
  EXPECT_NE(door.shown.find(barred), std::string::npos) << door.shown;
  EXPECT_NE(door.shown.find(held), std::string::npos) << door.shown;
  // The complaint follows the echoed name with no progress line between them, so a malformed name
  // is turned down before the look-up is announced.
  EXPECT_NE(door.shown.find("BAD NAME\a\r\nBAD NAME is not a vaild file name JOHN!"),
            std::string::npos)
      << door.shown;
  // README: no extension added; an empty description ends with nothing queued.
  EXPECT_NE(door.shown.find("<CR>=none: README\r\n" + kProgress + kRuler), std::string::npos);
  EXPECT_EQ(door.bbs.door().state().UploadQueue.count, 0);
}

TEST(AddFilesToUploadQueue, TheHundredthNameEndsTheDialogue) {
  QueueDoor door(QueueBbs(true));
  door.prepare = [](QueueFloor& floor) {
    // Switched off so that the stored description can be compared letter by letter with what was
    // typed.
    floor.state.SystemRecord.properCaseDescriptions = false;
    // The queue keeps its count apart from the entries, so both have to be set. With 99 in place,
    // LAST.ZIP becomes number 100 at index 99 and ends the dialogue without a prompt for another
    // name.
    for (int i = 0; i < 99; ++i) floor.state.UploadQueue.entries.push_back({"A", 0, "b"});
    floor.state.UploadQueue.count = 99;
  };
  std::string description = "\\" + std::string(44, 'd') + "X";  // a 46th key is not taken
  door.Script({{"=none: ", "last.zip\r"}, {"description?  ", description + "\r"}});
  door.Run(AddFilesToUploadQueue);
  const queues::UploadQueue& queue = door.bbs.door().state().UploadQueue;
  ASSERT_EQ(queue.count, 100);
  EXPECT_EQ(queue.entries[99].description, "\\" + std::string(44, 'd'));
  // Bright yellow, bright white and blinking bright yellow, each on black.
  const std::string Y = "\x1b[0;1;33;40m", W = "\x1b[0;1;37;40m", BY = "\x1b[0;1;5;33;40m";
  EXPECT_NE(door.shown.find("\r\n\r\n\a\r\n\r\n     " + Y + "JOHN" + W +
                            ", you have queued the maximum files allowed for upload!\r\n     " +
                            BY + "Press any key to continue...." + W + "\r\n\r\n"),
            std::string::npos)
      << door.shown;

  // With 100 files already queued the dialogue neither shows its title nor asks for a name; the
  // notice is all the caller sees.
  QueueDoor full;
  full.prepare = [](QueueFloor& floor) {
    for (int i = 0; i < 100; ++i) floor.state.UploadQueue.entries.push_back({"A", 0, "b"});
    floor.state.UploadQueue.count = 100;
  };
  full.Run(AddFilesToUploadQueue);
  EXPECT_EQ(full.shown,
            "\a\r\n\r\n     JOHN, you have queued the maximum files allowed for upload!\r\n"
            "     Press any key to continue....\r\n\r\n");
}

// Areas are numbered from 1 but stored from index 0, so area must lie between 1 and the number of
// areas; 0 would wrap round to a huge index. The name is joined on directly because directory
// already ends in its separator.
std::string AreaFile(const QueueDoor& door, int area, const std::string& name) {
  return door.bbs.tree().areas[static_cast<size_t>(area - 1)].directory + name;
}

// Two questions follow a find: whether to take the file and whether to go on. A find in a closed
// area is still announced and offered, then refused when the caller takes it, and the search can
// go on after that.
TEST(FindFileByName, OffersEachFindPerAreaAndQueuesWhatIsTaken) {
  QueueDoor door;
  door.PutFile(1, "SF3TEST.ZIP", 2000);
  door.PutFile(2, "SF3TEST.ZIP", 3000);
  door.PutFile(6, "SF3SHUT.ZIP", 10);
  // Index 1 is area 2, which is opened here so that its copy can be taken; area 6 stays closed.
  door.prepare = [](QueueFloor& floor) { floor.state.fileAreas->areas[1].accessible = true; };
  door.Script({{"SF3*.*)?  ", "sf3*\r"},
               {"[Y/n]  ", "\r"},  // area 1: taken with Enter
               {"[Y/n]  ", "\r"},  // and go on
               {"[Y/n]  ", "y"},   // area 2: the same name, taken again
               {"[Y/n]  ", "y"},
               {"[Y/n]  ", "Y"},  // the closed area's file
               {"[Y/n]  ", "\x1b"}});
  door.Run(FindFileByName);
  const std::string offer = ".  Add this to your download queue? [Y/n]  ";
  const std::string goOn = "Continue to search for SF3*.ZIP? [Y/n]  \r\n\r\n";
  EXPECT_NE(door.shown.find("\r\n\r\nFile name to search for (ie. SF3*.*)?  SF3*\r\nSearching for "
                            "SF3*.ZIP.  Please wait, JOHN ...\r\r\n"
                            "Found: SF3TEST.ZIP in Area #1" +
                            offer +
                            "\r\n"
                            "(1) SF3TEST.ZIP         2,000 bytes    0 min. 1 sec. (approx.)\r\n" +
                            goOn + "Found: SF3TEST.ZIP in Area #2" + offer + "\r\n(2) SF3TEST.ZIP"),
            std::string::npos)
      << door.shown;
  EXPECT_NE(door.shown.find("Found: SF3SHUT.ZIP in Area #6" + offer +
                            "\r\n\aJOHN, you are not allowed to download from Area #6!\r\n" + goOn),
            std::string::npos)
      << door.shown;
  // The queue holds full paths, so the same name taken from two areas makes two entries, in the
  // order they were taken.
  EXPECT_EQ(door.bbs.door().state().DownloadQueue.paths,
            (std::vector<std::string>{AreaFile(door, 1, "SF3TEST.ZIP"),
                                      AreaFile(door, 2, "SF3TEST.ZIP")}));
}

// ONE.ZIP is declined and the search goes on; TWO.ZIP is accepted but refused because of the
// limit. Both ways still lead to the question whether to continue.
TEST(FindFileByName, NoAnswerStillAsksToGoOnAndTheLimitRefusesEachTake) {
  QueueDoor door;
  door.PutFile(1, "ONE.ZIP", 20);
  door.PutFile(1, "TWO.ZIP", 20);
  door.prepare = [](QueueFloor& floor) {
    // Uses up the day's limit while the queue itself is empty, so the refusal can come only from
    // the downloads already counted.
    floor.state.DownloadQueue.downloadsCountedToday = floor.state.dailyFileLimit;
  };
  door.Script({{")?  ", "*.zip\r"},
               {"[Y/n]  ", "n"},
               {"[Y/n]  ", "y"},
               {"[Y/n]  ", "y"},
               {"[Y/n]  ", "n"}});
  door.Run(FindFileByName);
  EXPECT_NE(door.shown.find("Found: ONE.ZIP in Area #1.  Add this to your download queue? "
                            "[Y/n]  \r\nContinue to search for *.ZIP?"),
            std::string::npos)
      << door.shown;
  EXPECT_NE(door.shown.find("\r\n\aJOHN, you have queued the maximum files allowed for "
                            "download!\r\nContinue"),
            std::string::npos)
      << door.shown;
  EXPECT_EQ(door.bbs.door().state().DownloadQueue.count, 0);
}

// The two files lie outside the areas, where a pattern with a drive, a root or a parent directory
// might lead. The search must still announce itself and then find nothing.
TEST(FindFileByName, PatternsReachingOutsideTheAreasFindNothing) {
  for (std::string pattern : {"..\\*.*", "\\*.*", "C:*.*", "../*.*", "..*.*"}) {
    QueueDoor door;
    door.bbs.WriteHost("C:\\FILES\\OUTSIDE.ZIP", "secret");
    door.bbs.WriteHost("C:\\OUTSIDE.ZIP", "secret");
    door.Script({{")?  ", pattern + "\r"}});
    door.Run(FindFileByName);
    EXPECT_EQ(door.shown.find("Found:"), std::string::npos) << pattern << "\n" << door.shown;
    EXPECT_NE(door.shown.find("Searching for"), std::string::npos) << door.shown;
  }
}

// SF3 typed without an extension means SF3.ZIP, so SF3.TXT is passed over. An empty answer ends
// the dialogue before any search is announced.
TEST(FindFileByName, TheDefaultExtensionAndAnEmptyAnswer) {
  QueueDoor door;
  door.PutFile(1, "SF3.ZIP", 20);
  door.PutFile(1, "SF3.TXT", 20);
  door.Script({{")?  ", "sf3\r"}, {"[Y/n]  ", "n"}, {"[Y/n]  ", "y"}});
  door.Run(FindFileByName);
  EXPECT_NE(door.shown.find("Found: SF3.ZIP"), std::string::npos);
  EXPECT_EQ(door.shown.find("Found: SF3.TXT"), std::string::npos);

  QueueDoor empty;
  empty.Script({{")?  ", "\r"}});
  empty.Run(FindFileByName);
  EXPECT_EQ(empty.shown, "\r\n\r\nFile name to search for (ie. SF3*.*)?  ");
}

}  // namespace
}  // namespace queues
