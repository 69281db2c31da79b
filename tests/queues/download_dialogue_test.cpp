/*
 * Runs the dialogue in which a caller picks files to download, against a scripted caller, and
 * compares the screen byte for byte, colour codes, bells and padding included. A test puts files
 * into numbered areas, sets limits and access in prepare, pairs each awaited prompt with the keys
 * typed at it, and then calls Run. What the caller saw is in door.shown; what was accepted is in
 * the door's DownloadQueue. Files, prepare and script must be set before Run, which plays the
 * whole dialogue.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/text.h"
#include "queue_door.h"
#include "queues/dialogues.h"

namespace queues {
namespace {

using testing::QueueBbs;
using testing::QueueDoor;

// Objects at namespace scope in one file are initialised in the order they are defined, so this
// must stay above the colours built from it.
const std::string kEsc = "\x1b";
const std::string W = kEsc + "[0;1;37;40m";   // bright white
const std::string Y = kEsc + "[0;1;33;40m";   // yellow
const std::string LC = kEsc + "[0;1;36;40m";  // light cyan
// Attribute 5 makes these blink. The last one has no 1, so it is plain rather than bright red.
const std::string BY = kEsc + "[0;1;5;33;40m";
const std::string BLG = kEsc + "[0;1;5;32;40m";
const std::string BLR = kEsc + "[0;1;5;31;40m";
const std::string BR = kEsc + "[0;5;31;40m";

// Lifts the access check from all areas, so that a test about something else is not stopped by it.
void OpenAreas(QueueFloor& floor) {
  for (auto& area : floor.state.fileAreas->areas) area.accessible = true;
}

TEST(SelectFilesForDownload, PlainScreenOfOneAcceptedFile) {
  QueueDoor door;
  door.PutFile(2, "SF3.ZIP", 345678);
  door.prepare = OpenAreas;
  door.Script({{"<CR>=none: ", "sf3\r"}, {"(2) File", "\r"}});
  door.Run(SelectFilesForDownload);
  // The typed "sf3" comes back in capitals, and the name gets .ZIP only in the result. The
  // progress text ends in a bare \r, so the result is written over it on the same line.
  EXPECT_EQ(door.shown, "\r\n\r\n" +
                            format::CenterText("\x1F Selecting Files For Download \x1F", 79) +
                            "\r\n\r\n(1) File to download?  <CR>=none: SF3\r\n"
                            "Checking file transfer request.  Please wait, JOHN ...\r"
                            "(1) SF3.ZIP           345,678 bytes    4 min. 7 sec. (approx.)\r\n\r\n"
                            "(2) File to download?  <CR>=none: ");
  // Area numbers count from 1 and the vector from 0, so area 2 is areas[1].
  EXPECT_EQ(door.bbs.door().state().DownloadQueue.paths,
            std::vector<std::string>{door.bbs.tree().areas[1].directory + "SF3.ZIP"});
}

TEST(SelectFilesForDownload, ColourScreenOfOneAcceptedFile) {
  QueueDoor door(QueueBbs(true));
  door.PutFile(2, "SF3.ZIP", 345678);
  door.prepare = OpenAreas;
  // In colour the digit and the bracket are split by a colour code, so "(2)" never appears as
  // such; the awaited text has to contain the code.
  door.Script({{"=none: ", "sf3\r"}, {"2" + W + ")", "\r"}});
  door.Run(SelectFilesForDownload);
  std::string title = BLG + "\x1F" + Y + " Selecting Files For Download " + BLG + "\x1F";
  std::string prompt1 =
      W + "(" + Y + "1" + W + ")" + LC + " File to download?  <" + W + "CR" + LC + ">=none: " + W;
  // Centring counts visible characters alone: the title has 32, and 23 + 32 + 24 = 79, with the
  // odd blank on the right.
  EXPECT_EQ(door.shown, "\r\n\r\n" + std::string(23, ' ') + title + std::string(24, ' ') +
                            "\r\n\r\n" + prompt1 + "SF3\r\n" + BY +
                            "Checking file transfer request." + W + "  Please wait, JOHN ...\r" +
                            W + "(" + Y + "1" + W + ") SF3.ZIP         " + Y + "  345,678" + W +
                            " bytes    " + Y + "4" + W + " min. " + Y + "7" + W +
                            " sec. (approx.)\r\n\r\n" + W + "(" + Y + "2" + W + ")" + LC +
                            " File to download?  <" + W + "CR" + LC + ">=none: " + W);
}

// The width that hides the progress text, which is 54 characters long. "Unable to find
// NOTHERE.ZIP.  Please try again." has 46, so without padding the last 8, "JOHN ...", would stay
// on the screen.
std::string Padded70(const std::string& text) {
  return format::PadRight(text, 70);
}

TEST(SelectFilesForDownload, EveryRefusalCoversTheProgressText) {
  QueueDoor door;
  door.PutFile(1, "EMPTY.ZIP", 0);
  door.PutFile(1, "BIG.ZIP", 1900000);
  door.PutFile(1, "LONG.ZIP", 1500000);
  door.PutFile(6, "SHUT.ZIP", 10);  // the last area is closed to every caller
  // The byte limit of 1,000,000 stops BIG.ZIP with its 1,900,000. Area 1 alone is opened, so that
  // its files get past the access check and meet their own refusals.
  door.prepare = [](QueueFloor& floor) {
    floor.state.dailyByteLimit = 1000000;
    floor.state.fileAreas->areas[0].accessible = true;
  };
  // A refused file does not use up its number, so the script waits for "(1) File" each time; ESC
  // at the last prompt ends the dialogue.
  door.Script({{"(1) File", "nothere\r"},
               {"(1) File", "empty\r"},
               {"(1) File", "shut\r"},
               {"(1) File", "big\r"},
               {"(1) File", "bad*name\r"},
               {"(1) File", "\x1b"}});
  door.Run(SelectFilesForDownload);
  const std::string progress = "Checking file transfer request.  Please wait, JOHN ...\r";
  // A malformed name is refused before any search, so its text follows the echoed name directly,
  // with no progress line and no padding.
  const std::string expected[] = {
      progress + Padded70("Unable to find NOTHERE.ZIP.  Please try again.") + "\r\n\r\n",
      progress + Padded70("EMPTY.ZIP is a 0 byte file!") + "\r\n\r\n",
      progress + "\a" + Padded70("JOHN, you are not allowed to download from Area #6!") +
          "\r\n\r\n",
      progress + "\a" +
          Padded70("JOHN, you do not have enough bytes left today to download this file!") +
          "\r\n\r\n",
      "BAD*NAME\a\r\nBAD*NAME is not a vaild file name JOHN!  Please try again.\r\n\r\n(1) File",
  };
  for (const std::string& text : expected) {
    EXPECT_NE(door.shown.find(text), std::string::npos) << text << "\nin\n" << door.shown;
  }
  EXPECT_EQ(door.bbs.door().state().DownloadQueue.count, 0);
}

TEST(SelectFilesForDownload, ColourRefusalsAreColouredThenPadded) {
  QueueDoor door(QueueBbs(true));
  door.PutFile(6, "SHUT.ZIP", 10);
  door.Script({{"=none: ", "shut\r"}, {"=none: ", "\r"}});
  door.Run(SelectFilesForDownload);
  // The visible text has 51 characters, so 19 blanks fill it to 70; colour codes do not count
  // towards the width.
  std::string line = Y + "JOHN" + W + ", you are not allowed to download from Area " + BR + "#6" +
                     W + "!" + std::string(70 - 51, ' ') + "\r\n\r\n";
  EXPECT_NE(door.shown.find("JOHN ...\r\a" + line), std::string::npos) << door.shown;
}

TEST(SelectFilesForDownload, TheDailyLimitEndsTheDialogueAtOnce) {
  // A limit of 0 allows no file at all: it ends the dialogue even when nothing has been counted
  // today.
  const struct {
    int16_t limit;
    int16_t counted;
  } cases[] = {{3, 3}, {0, 0}, {0, 2}};
  for (const auto& c : cases) {
    QueueDoor door;
    door.prepare = [&](QueueFloor& floor) {
      floor.state.dailyFileLimit = c.limit;
      floor.state.DownloadQueue.downloadsCountedToday = c.counted;
    };
    // No key is scripted, so the closing pause runs out by itself. Comparing the whole screen also
    // proves that no heading or prompt came first.
    door.Run(SelectFilesForDownload);
    EXPECT_EQ(door.shown,
              "\a\r\n\r\n     JOHN, you have queued the maximum files allowed for download!\r\n"
              "     Press any key to continue....\r\n\r\n");
  }
}

TEST(SelectFilesForDownload, TheFileReachingTheLimitIsShownThenTheEnding) {
  QueueDoor door;
  door.PutFile(1, "LAST.ZIP", 1000);
  door.prepare = [](QueueFloor& floor) {
    OpenAreas(floor);
    floor.state.dailyFileLimit = 3;  // two counted today already
  };
  door.Script({{"(1) File", "last\r"}});
  // The accepted file makes 2 + 1 = 3, the limit, so the closing text takes the place of a second
  // prompt.
  door.Run(SelectFilesForDownload);
  EXPECT_NE(door.shown.find("(1) LAST.ZIP            1,000 bytes    0 min. 0 sec. (approx.)\r\n\r\n"
                            "\a\r\n\r\n     JOHN, you have queued the maximum files allowed for "
                            "download!\r\n     Press any key to continue....\r\n\r\n"),
            std::string::npos)
      << door.shown;
  EXPECT_EQ(door.shown.find("(2) File"), std::string::npos);
}

TEST(SelectFilesForDownload, TooLittleTimeEndsBeforeAnyPrompt) {
  QueueDoor door;
  door.prepare = [](QueueFloor& floor) {
    floor.state.TimeLeftTimer.StartSeconds(floor.machine.clock().Ticks(), 119);
  };
  door.Run(SelectFilesForDownload);
  // Compares from the first bell on and leaves what was shown before it unchecked. With no bell at
  // all, substr would throw out_of_range.
  EXPECT_EQ(door.shown.substr(door.shown.find("\a")),
            "\a\r\n\r\n     JOHN, you have reached your maximum time allowed for transfer!\r\n"
            "     Please begin your transfer now.  Press any key to continue....\r\n\r\n");
  EXPECT_EQ(door.shown.find("File to download"), std::string::npos);
}

TEST(SelectFilesForDownload, DefaultExtensionsAndThePromptNumber) {
  QueueDoor door;
  door.PutFile(1, "SF3.ZIP", 10);
  door.PutFile(1, "README.ZIP", 10);
  door.PutFile(1, "ABCDEFGHIJKL", 10);
  door.prepare = OpenAreas;
  // A name without a dot gets .ZIP. "sf3." has its dot and is looked up as typed, so the refusal
  // shows "SF3." plus the full stop of the sentence. The name of 12 characters is looked up
  // without an extension. The refusal leaves the number at 3.
  door.Script({{"(1) File", "sf3\r"},
               {"(2) File", "readme\r"},
               {"(3) File", "sf3.\r"},
               {"(3) File", "abcdefghijkl\r"},
               {"(4) File", "\r"}});
  door.Run(SelectFilesForDownload);
  EXPECT_NE(door.shown.find("Unable to find SF3..  Please try again."), std::string::npos);
  const auto& paths = door.bbs.door().state().DownloadQueue.paths;
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(format::FileNamePart(paths[0]), "SF3.ZIP");
  EXPECT_EQ(format::FileNamePart(paths[1]), "README.ZIP");
  EXPECT_EQ(format::FileNamePart(paths[2]), "ABCDEFGHIJKL");
}

TEST(SelectFilesForDownload, AFullQueueIsRefusedAndTheDialogueGoesOn) {
  QueueDoor door;
  door.PutFile(1, "A.ZIP", 10);
  door.prepare = [](QueueFloor& floor) {
    OpenAreas(floor);
    // Far above the 100 queued files, so that the daily limit does not end the dialogue before the
    // full queue can refuse. paths and count are set together to agree, and the prompt shows count
    // + 1 = 101.
    floor.state.dailyFileLimit = 500;
    for (int i = 0; i < 100; ++i) floor.state.DownloadQueue.paths.push_back("C:\\X.ZIP");
    floor.state.DownloadQueue.count = 100;
  };
  door.Script({{"(101) File", "a\r"}, {"(101) File", "\r"}});
  door.Run(SelectFilesForDownload);
  EXPECT_NE(door.shown.find("JOHN ...\r\a" + Padded70("     JOHN, your download queue is full!") +
                            "\r\n\r\n(101) File"),
            std::string::npos)
      << door.shown;
  EXPECT_EQ(door.bbs.door().state().DownloadQueue.paths.size(), 100u);
}

}  // namespace
}  // namespace queues
