/*
 * Drives the runtime error reporter on a simulated DOS machine. A test sets the machine's runtime
 * error, runs the exit procedures and then compares the report file, the notice, the exit code and
 * the screen with what is expected. The fixture tests hand the reporter a console whose callbacks
 * record into strings. The local screen tests install it without a console, so the notice lands on
 * the machine's own text screen. The last test checks the reporter's place in the chain of exit
 * procedures.
 */
#include "errors/runtime_error_reporter.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_snapshot.h"
#include "sim_machine.h"

namespace errors {
namespace {

// The callbacks write through this into notice_ and events_, so they may run only while the
// fixture is alive. Installing happens in the constructor, before a test body sets an error.
class ReporterTest : public ::testing::Test {
 protected:
  ReporterTest() : sim_(Options()) {
    ReportConsole console;
    console.reset = [this] { events_ += "reset;"; };
    console.write = [this](std::string_view text) { notice_ += std::string(text); };
    console.cursorOn = [this] { events_ += "cursor;"; };
    InstallRuntimeErrorReporter(sim_.machine(), console);
  }

  // Date and time fix the heading that Report expects: day 7, month 3, 1994 and weekday 1 read as
  // "Monday March 7, 1994", and 0:30 reads as 12:30:00 a.m.
  static sim::SimOptions Options() {
    sim::SimOptions options;
    options.date = {7, 3, 1994, 1};
    options.time = {0, 30, 0, 0};
    options.machineFile = "[dos]\nprogram = C:\\DOORS\\TANDREL.EXE\n";
    return options;
  }

  // The error has to be set before the chain runs, because the reporter runs as one of the exit
  // procedures. The address carries the segment in its upper 16 bits and the offset in the lower
  // ones: 0x001200AF is shown as 0012:00AF.
  void EndWithError(uint16_t number, uint32_t address) {
    sim_.machine().runtimeError = pc::RuntimeError{number, address};
    sim_.machine().exitProcedures().RunAll();
  }

  // Gives the exact bytes of one report, CR LF included. Counting the empty first line, the two
  // variable texts are its seventh and eighth lines. The blank after \xE1 also ends the hex
  // escape, which would otherwise swallow any hex digits that follow it.
  static std::string Report(const char* time, const char* line7, const char* line8) {
    return "\r\n"
           "TANDREL.EXE v0.33\xE1 - Error encountered on\r\n"
           "Monday March 7, 1994 at " +
           std::string(time) +
           "\r\n"
           "Please report the following:\r\n" +
           std::string(56, '=') +
           "\r\n"
           "\r\n"
           "           " +
           line7 +
           "\r\n"
           "           " +
           line8 +
           "\r\n"
           "\r\n" +
           std::string(56, '-') + "\r\n";
  }

  sim::SimMachine sim_;
  std::string notice_;
  std::string events_;
};

TEST_F(ReporterTest, WritesTheReportIntoAnAbsentFile) {
  EndWithError(201, 0x001200AF);
  EXPECT_EQ(sim_.drive().Read("MIRALOFT.ERR"),
            Report("12:30:00 a.m.", "Runtime error 201 at location 0012:00AF",
                   "FATAL ERROR: Range check"));
  EXPECT_NE(notice_.find("Runtime error 201 at location 0012:00AF"), std::string::npos);
  // Exact equality shows that reset and cursorOn each ran once, and in this order.
  EXPECT_EQ(events_, "reset;cursor;");
  EXPECT_EQ(sim_.machine().exitCode, 201);
  // The error is taken off the machine once it is reported, so a procedure running later in the
  // chain finds none pending.
  EXPECT_FALSE(sim_.machine().runtimeError.has_value());
}

// The file starts with a complete report, and the comparison covers the whole content, so the old
// bytes must survive unchanged in front of the new ones. The number is set right-aligned in three
// places, hence the blanks before the 2.
TEST_F(ReporterTest, ASecondFailureAppendsItsReport) {
  sim_.drive().Write("MIRALOFT.ERR",
                     Report("12:30:00 a.m.", "Runtime error   2 at location 0000:0010",
                            "DOS ERROR: File not found"));
  // Moved after the reporter was installed: the expected 12:00:00 p.m. shows that the time is read
  // at the failure, not at installation.
  sim_.clock().Set({7, 3, 1994, 1}, {12, 0, 0, 0});
  EndWithError(2, 0x10);
  EXPECT_EQ(sim_.drive().Read("MIRALOFT.ERR"),
            Report("12:30:00 a.m.", "Runtime error   2 at location 0000:0010",
                   "DOS ERROR: File not found") +
                Report("12:00:00 p.m.", "Runtime error   2 at location 0000:0010",
                       "DOS ERROR: File not found"));
  EXPECT_EQ(sim_.machine().exitCode, 2);
}

TEST_F(ReporterTest, ANormalEndLeavesNoTrace) {
  sim_.machine().exitCode = 0;
  sim_.machine().exitProcedures().RunAll();
  EXPECT_FALSE(std::filesystem::exists(sim_.root() / "MIRALOFT.ERR"));
  EXPECT_EQ(notice_, "");
  EXPECT_EQ(events_, "");
  EXPECT_EQ(sim_.machine().exitCode, 0);
}

TEST_F(ReporterTest, AReportFileThatCannotBeWrittenStillGivesTheNotice) {
  // A directory that bears the report's name makes opening the file for writing fail.
  std::filesystem::create_directory(sim_.root() / "MIRALOFT.ERR");
  EndWithError(152, 0);
  EXPECT_NE(notice_.find("CRITICAL ERROR: Drive not ready"), std::string::npos);
  EXPECT_EQ(sim_.machine().exitCode, 152);
}

TEST(ReporterLocalScreenTest, TheNoticeIsOnAClearedScreenInTheModeOfTheStart) {
  sim::SimMachine sim;
  pc::bios::TextScreen& screen = sim.machine().screen();
  // Set before the reporter is installed, as this is the shape expected back at the end, not the
  // hidden one the door sets later.
  screen.SetCursorShape({0x0B, 0x0C});
  InstallRuntimeErrorReporter(sim.machine());
  // What the door leaves behind: an output window, a colour, a hidden cursor.
  screen.SetWindow({2, 0, 23, 79});
  screen.SetAttribute(0x1E);
  screen.WriteTeletype("Enter Command >>");
  // Bit 5 of the start line, 0x20, switches a text cursor off.
  screen.SetCursorShape({0x20, 0x00});
  uint32_t bells = screen.bellsRung();
  sim.machine().runtimeError = pc::RuntimeError{155, 0x000100AF};
  sim.machine().exitProcedures().RunAll();

  sim::ScreenSnapshot shown(screen);
  // The frame is 60 columns wide: 5 shaded, 50 for the text, 5 shaded. The second text takes 6
  // blanks and 50 characters, so with the left shade it ends in column 61 and no right shade is
  // left.
  std::string shade5(5, '\xB1');
  EXPECT_EQ(shown.TrimmedRow(1), "");
  EXPECT_EQ(shown.TrimmedRow(2), std::string(60, '\xB1'));
  EXPECT_EQ(shown.TrimmedRow(3),
            shade5 + "      Runtime error 155 at location 0001:00AF     " + shade5);
  // A long text runs over the right-hand frame.
  EXPECT_EQ(shown.TrimmedRow(4),
            shade5 + "      CRITICAL ERROR: Bad drive request structure length");
  EXPECT_EQ(shown.TrimmedRow(5), std::string(60, '\xB1'));
  EXPECT_EQ(shown.Text().find("Enter Command"), std::string::npos);
  // The notice appears in plain 0x07 and not in the 0x1E the door had set.
  EXPECT_EQ(shown.AttributeAt(2, 1), 0x07);
  EXPECT_EQ(screen.bellsRung(), bells + 1);
  EXPECT_EQ(screen.window(), pc::bios::Rect{});
  EXPECT_EQ(screen.cursorShape(), (pc::bios::CursorShape{0x0B, 0x0C}));
  EXPECT_EQ((shown.cursor()), (sim::ScreenSnapshot::Position{6, 1}));
  EXPECT_EQ(sim.machine().exitCode, 155);
}

// Bringing back the starting shape would leave this cursor hidden, so the reporter has to make it
// visible regardless.
TEST(ReporterLocalScreenTest, ACursorHiddenAtTheStartIsSwitchedOn) {
  sim::SimMachine sim;
  sim.machine().screen().SetCursorShape({0x20, 0x00});
  InstallRuntimeErrorReporter(sim.machine());
  sim.machine().runtimeError = pc::RuntimeError{200, 0};
  sim.machine().exitProcedures().RunAll();
  EXPECT_TRUE(sim.machine().screen().CursorVisible());
}

// Procedures run in the reverse order of installation. reset and cursorOn are left unset here, and
// the chain must still reach its end. A single "report;" also shows that the notice is passed on
// in one write.
TEST(ReporterChainTest, RunsBetweenTheProceduresInstalledAroundIt) {
  sim::SimMachine sim;
  std::string order;
  sim.machine().exitProcedures().Install([&] { order += "serial;"; });
  ReportConsole console;
  console.write = [&](std::string_view) { order += "report;"; };
  InstallRuntimeErrorReporter(sim.machine(), console);
  sim.machine().exitProcedures().Install([&] { order += "swap;"; });
  sim.machine().runtimeError = pc::RuntimeError{203, 0};
  sim.machine().exitProcedures().RunAll();
  EXPECT_EQ(order, "swap;report;serial;");
}

}  // namespace
}  // namespace errors
