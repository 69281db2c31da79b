/*
 * Checks the area menu's paging and the bytes a remote caller receives when viewing a file area's
 * listing. The paging tests call functions on page ranges directly; the others build a QueueDoor,
 * put files and the caller's answers in place, call Run and then compare door.shown. Changes to
 * the loaded area table have to go through prepare, because Run loads the areas itself just before
 * calling it.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/text.h"
#include "queue_door.h"
#include "queues/file_lists.h"

namespace queues {
namespace {

using testing::QueueBbs;
using testing::QueueDoor;

const std::string kMore = "  MORE: <S>top, <N>onStop, < ENTER > to continue?";
const std::string kW = "\x1b[0;1;37;40m";

// A page is an inclusive range of ten areas, kept full at both ends of the list. After 11-20 would
// come 21-30, so with 25 areas it is pulled back to 16-25; before 6-15 the start would be -4, so
// it becomes 1-10. The way back can therefore differ: 16-25 leads to 6-15, not to 11-20.
TEST(AreaPages, WrapRoundTwentyFiveAreas) {
  const AreaPage first = FirstAreaPage(25);
  EXPECT_EQ(first, (AreaPage{1, 10}));
  EXPECT_EQ(NextAreaPage(first, 25), (AreaPage{11, 20}));
  EXPECT_EQ(NextAreaPage({11, 20}, 25), (AreaPage{16, 25}));
  EXPECT_EQ(NextAreaPage({16, 25}, 25), (AreaPage{1, 10}));
  EXPECT_EQ(PreviousAreaPage(first, 25), (AreaPage{16, 25}));
  EXPECT_EQ(PreviousAreaPage({11, 20}, 25), (AreaPage{1, 10}));
  EXPECT_EQ(PreviousAreaPage({16, 25}, 25), (AreaPage{6, 15}));
  EXPECT_EQ(PreviousAreaPage({6, 15}, 25), (AreaPage{1, 10}));
}

// When everything fits on one page, both steps return that same page. With no areas it is {1, 0},
// an empty range whose last number is below its first.
TEST(AreaPages, TenAreasOrFewerAreOnePage) {
  for (int count : {0, 1, 6, 10}) {
    AreaPage first = FirstAreaPage(count);
    EXPECT_EQ(first, (AreaPage{1, count})) << count;
    EXPECT_EQ(NextAreaPage(first, count), first) << count;
    EXPECT_EQ(PreviousAreaPage(first, count), first) << count;
  }
}

// A listing of `lines` stored lines in area 1, as the door will read it.
void WriteListing(QueueDoor& door, const std::string& content) {
  door.bbs.WriteHost(door.bbs.tree().areas[0].listingPath, content);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "LINE" + std::to_string(i) + "\r\n";
  return text;
}

// The 0x02 byte breaks a stored line into display lines, continued under the description, hence
// the 33 blanks. The page rule counts display lines: 3 from GAME.ZIP plus LINE1 to LINE20 make 23,
// so the prompt comes before LINE21. The 49 blanks that erase it match its 49 characters.
TEST(ShowAreaListing, ContinuationMarksAndThePageRule) {
  QueueDoor door;
  // One stored line of three display lines, then 21 more: 24 display lines.
  WriteListing(door,
               "GAME.ZIP       12,345  03-07-94  Space game\x02text2\x02text3\r\n" + Lines(21));
  door.Script({{"continue?", "\r"}, {"Press any key", " "}});
  door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 1); });
  std::string blanks(33, ' ');
  EXPECT_EQ(door.shown.substr(0, 1), "\f");
  EXPECT_NE(door.shown.find("\fGAME.ZIP       12,345  03-07-94  Space game\r\n" + blanks +
                            "text2\r\n" + blanks + "text3\r\nLINE1\r\n"),
            std::string::npos);
  // 23 display lines, then the prompt, erased before the 24th.
  EXPECT_NE(door.shown.find("LINE20\r\n" + kMore + "\r" + std::string(49, ' ') + "\rLINE21\r\n"),
            std::string::npos)
      << door.shown;
  EXPECT_EQ(door.shown.substr(door.shown.size() - 38),
            "\r\n\r\n     Press any key to continue....");
}

// The counts sit on the page boundaries: 22 lines bring no prompt, the 23rd brings the first and
// 23 + 22 = 45 the second, even when no line follows. N drops the later prompts but still lists
// all 100 lines; S leaves out the remaining lines and the closing key prompt.
TEST(ShowAreaListing, TheFirstPromptAfter23LinesThenEvery22) {
  const struct {
    std::string answer;
    int lines;
    size_t prompts;
    bool closingLines;
  } cases[] = {{"\r", 22, 0, true},
               {"\r", 23, 1, true},
               {"\r", 45, 2, true},
               {"n", 100, 1, true},
               {"s", 60, 1, false}};
  for (const auto& c : cases) {
    QueueDoor door;
    WriteListing(door, Lines(c.lines));
    door.caller.WhenReceived("continue?", c.answer, true);
    door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 1); });
    SCOPED_TRACE(::testing::Message() << c.lines << " lines, answer " << int(c.answer[0]));
    EXPECT_EQ(Count(door.shown, kMore), c.prompts);
    EXPECT_EQ(door.shown.find("Press any key") != std::string::npos, c.closingLines);
    EXPECT_EQ(door.shown.find("LINE" + std::to_string(c.lines) + "\r\n") != std::string::npos,
              c.closingLines);
  }
}

// Colour goes by fixed columns: 12 for the name, 9 for the size, 12 for the date, then the
// description. The two rows shown in colour have a comma at offset 17; TINY.ZIP has a digit there
// and stays white. SHORTLINE ends after 19 characters, so its date and description are empty, yet
// both colour codes are still sent.
TEST(ShowAreaListing, TheColourRule) {
  QueueDoor door(QueueBbs(true));
  WriteListing(door,
               "GAME.ZIP       12,345  03-07-94  Space game\x02more\r\n"
               "TINY.ZIP         999  03-07-94  Small\r\n"
               "SHORTLINE       1,2\r\n");
  door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 1); });
  const std::string Y = "\x1b[0;1;33;40m", LG = "\x1b[0;1;32;40m", LC = "\x1b[0;1;36;40m";
  EXPECT_NE(door.shown.find("\f" + kW + "GAME.ZIP    " + Y + "   12,345" + LG + "  03-07-94  " +
                            LC + "Space game\r\n" + std::string(33, ' ') + "more\r\n" + kW +
                            "TINY.ZIP         999  03-07-94  Small\r\n" + kW + "SHORTLINE   " + Y +
                            "    1,2" + LG + LC + "\r\n"),
            std::string::npos)
      << door.shown;
}

TEST(ShowAreaListing, ErrorLinesForWhatCannotBeShown) {
  const struct {
    const char* name;
    std::function<void(QueueDoor&)> spoil;
  } cases[] = {
      {"missing",
       [](QueueDoor& door) {
         std::filesystem::remove(door.bbs.Host(door.bbs.tree().areas[0].listingPath));
       }},
      {"a directory",
       [](QueueDoor& door) {
         std::filesystem::path path = door.bbs.Host(door.bbs.tree().areas[0].listingPath);
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       }},
      {"a FIFO",
       [](QueueDoor& door) {
         std::filesystem::path path = door.bbs.Host(door.bbs.tree().areas[0].listingPath);
         std::filesystem::remove(path);
         // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
         // On failure ASSERT_EQ leaves only this lambda, and the test goes on to run the door.
         ASSERT_EQ(std::system(("mkfifo '" + path.string() + "'").c_str()), 0);
       }},
      {"listing kind 2",
       [](QueueDoor& door) {
         // The areas are loaded inside Run, so this field can only be changed from prepare, which
         // is called after the load.
         door.prepare = [](QueueFloor& floor) { floor.state.fileAreas->areas[0].listingKind = 2; };
       }},
  };
  for (const auto& c : cases) {
    QueueDoor door;
    c.spoil(door);
    door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 1); });
    EXPECT_EQ(door.shown,
              "\f\aAn error occurred viewing area 1 file listing.  Aborting!!!\r\n"
              "     Press any key to continue....")
        << c.name;
    EXPECT_NE(
        door.bbs.Log().find("        \xF0  An error occurred viewing area 1 file listing.\r\n"),
        std::string::npos)
        << c.name;
  }
}

// The expected text starts with the bell and holds no form feed, so a refused area leaves the
// caller's screen uncleared, unlike the error lines for a listing that cannot be read.
TEST(ShowAreaListing, AClosedAreaNotListedForAll) {
  QueueDoor door(QueueBbs(true));
  door.prepare = [](QueueFloor& floor) {
    floor.state.fileAreas->areas[1].accessible = false;
    floor.state.fileAreas->areas[1].listVisibleToAll = 0;
  };
  door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 2); });
  EXPECT_EQ(door.shown, "\a\r\n     \x1b[0;1;33;40mJOHN" + kW + ", area \x1b[0;1;31;40m2" + kW +
                            " is not available!\r\n     \x1b[0;1;5;33;40mPress any key to "
                            "continue...." +
                            kW);
}

TEST(ShowAreaListing, GarbageIsShownAsReadAndCutAt255) {
  QueueDoor door;
  // The explicit length 3 keeps the NUL byte, which would otherwise end the literal; the 24 below
  // does the same. A lone CR, a lone LF and a CR LF pair each end a line, and all are sent as CR
  // LF.
  std::string garbage = std::string("A\0B", 3) + "\rCR only\nLF only\r\n" +
                        std::string(10000, 'x') + "\r\n\x80\xFF\x01 high bytes, no final line end";
  WriteListing(door, garbage);
  door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 1); });
  EXPECT_NE(door.shown.find(std::string("\fA\0B\r\nCR only\r\nLF only\r\n", 24)),
            std::string::npos);
  // 255 characters and the line end together are cut at 255, as every line is.
  EXPECT_NE(door.shown.find("\r\n" + std::string(255, 'x') + "\x80\xFF\x01 high bytes"),
            std::string::npos);
}

// A number is completed in three ways here: by Enter after 7, by the n after 5, and by the third
// digit of 123, where no Enter is sent. An n with no digits before it turns the page.
TEST(ViewFileListsMenu, NumbersPickAreasAndPagesTurn) {
  QueueDoor door(QueueBbs(false, 25));
  door.Script({{"<Q>uit ]  ", "7\r"},
               {"Press any key", " "},
               {"<Q>uit ]  ", "1\b2\r"},
               {"Press any key", " "},
               {"<Q>uit ]  ", "5n"},
               {"Press any key", " "},
               {"<Q>uit ]  ", "0\r"},
               {"Press any key", " "},
               {"<Q>uit ]  ", "123"},
               {"Press any key", " "},
               {"<Q>uit ]  ", "n"},
               {"<Q>uit ]  ", "q"}});
  door.Run(ViewFileListsMenu);
  const auto& areas = door.bbs.tree().areas;
  auto firstLine = [&](int area) {
    return "\f" + areas[static_cast<size_t>(area - 1)].listingLines.front().substr(0, 12);
  };
  // Each search starts from the hit before it, so the listings must appear in the order in which
  // they were picked.
  size_t seven = door.shown.find(firstLine(7));
  size_t two = door.shown.find(firstLine(2), seven);
  size_t five = door.shown.find(firstLine(5), two);
  EXPECT_NE(seven, std::string::npos);
  EXPECT_NE(two, std::string::npos);
  EXPECT_NE(five, std::string::npos);
  EXPECT_NE(door.shown.find("\a\r\n\r\n     0 is not a valid file area!\r\n", five),
            std::string::npos);
  EXPECT_NE(door.shown.find("123\a\r\n\r\n     123 is not a valid file area!"), std::string::npos);
  // The echo: digits and the backspace, never the command keys.
  EXPECT_NE(door.shown.find("<Q>uit ]  1\b2"), std::string::npos);
  // One turn goes from 1-10 to 11-20, so 11 appears and 21 does not; a second turn would reach
  // 16-25 and show 21.
  EXPECT_NE(door.shown.find(" 11.     "), std::string::npos);
  EXPECT_EQ(door.shown.find(" 21.     "), std::string::npos);
}

// Area 2 keeps its row and its number, with Not Available in place of the name, so the numbers on
// screen still match the area numbers.
TEST(ViewFileListsMenu, ThePlainPage) {
  QueueDoor door(QueueBbs(false, 3));
  door.prepare = [](QueueFloor& floor) {
    floor.state.fileAreas->areas[1].accessible = false;
    floor.state.fileAreas->areas[1].listVisibleToAll = 0;
  };
  door.Script({{"<Q>uit ]  ", "\x1b"}});
  door.Run(ViewFileListsMenu);
  const auto& areas = door.bbs.tree().areas;
  std::string rows = "            1.     " + areas[0].fields.name + "\r\n" +
                     "            2.     Not Available\r\n" + "            3.     " +
                     areas[2].fields.name + "\r\n";
  EXPECT_NE(door.shown.find("\r\n" + format::CenterText("\x10 View File Lists Menu \x11", 79) +
                            "\r\n\r\n" + format::CenterText("Door time remaining: 60 minutes", 79) +
                            "\r\n\r\n\r\n" + rows +
                            "\r\n[ Enter Number of Area to View, <N>ext page, <P>revious page, "
                            "<Q>uit ]  "),
            std::string::npos)
      << door.shown;
}

}  // namespace
}  // namespace queues
