/*
 * Runs small programs through RunProgram on a simulated machine and checks how each ending becomes
 * an exit code, a message and a report file. Ordinary returns, Terminate calls and exceptions are
 * tested in this process. Fatal signals end the process, so those run in forked children whose
 * exit code and standard error the parent checks. The simulated drive is on the host's disk, which
 * lets the parent read a report the child wrote.
 */
#include "errors/run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/runtime_error_reporter.h"
#include "pc/runtime_failure.h"
#include "sim_machine.h"

namespace errors {
namespace {

TEST(RunProgramTest, EveryWayTheProgramEnds) {
  struct Case {
    const char* name;
    std::function<void(pc::Machine&)> program;
    int exitCode;
    bool runtimeError;
  };
  // C++ exceptions must turn into numbered runtime errors: at(5) on three elements throws
  // out_of_range and gives 201, bad_alloc gives 203, and another standard exception 255.
  const Case cases[] = {
      {"returns", [](pc::Machine&) {}, 0, false},
      {"terminates", [](pc::Machine& m) { m.Terminate(2); }, 2, false},
      {"raises", [](pc::Machine&) { pc::RaiseRuntimeError(106); }, 106, true},
      {"range", [](pc::Machine&) { (void)std::vector<int>(3).at(5); }, 201, true},
      {"memory", [](pc::Machine&) { throw std::bad_alloc(); }, 203, true},
      {"other", [](pc::Machine&) { throw std::runtime_error("x"); }, 255, true},
  };
  for (const Case& c : cases) {
    sim::SimMachine sim;
    testing::internal::CaptureStderr();
    int exitCode = RunProgram(sim.machine(), [&] { c.program(sim.machine()); });
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, c.exitCode) << c.name;
    // Without a reporter the runtime's own message stands.
    std::string expected =
        c.runtimeError ? "Runtime error " + std::to_string(c.exitCode) + " at " : "";
    // For a clean ending the expected text is empty and this comparison passes whatever was
    // printed; the next check is the one that demands silence.
    EXPECT_EQ(message.substr(0, expected.size()), expected) << c.name;
    EXPECT_EQ(message.empty(), !c.runtimeError) << c.name;
  }
}

TEST(RunProgramTest, TheRaiseAddressIsTheCallersPlaceInTheImage) {
  sim::SimMachine sim;
  ReportConsole quiet;
  // The console output is discarded, since only the report file matters here.
  quiet.write = [](std::string_view) {};
  InstallRuntimeErrorReporter(sim.machine(), quiet);
  RunProgram(sim.machine(), [] { pc::RaiseRuntimeError(100); });
  std::string report = sim.drive().Read("MIRALOFT.ERR");
  EXPECT_NE(report.find("Runtime error 100 at location "), std::string::npos);
  // An address of zero would mean that the raise was not traced to a place in the image.
  EXPECT_EQ(report.find("at location 0000:0000"), std::string::npos);
  EXPECT_GT(pc::ImageOffsetOf(reinterpret_cast<const void*>(&pc::RaiseRuntimeError)), 0u);
}

TEST(RunProgramTest, ExitProceduresAllRunLastFirstEvenWhenOneFails) {
  sim::SimMachine sim;
  std::string order;
  sim.machine().exitProcedures().Install([&] { order += "first;"; });
  sim.machine().exitProcedures().Install([&] {
    order += "failing;";
    // The exception must neither stop the remaining procedures nor get lost: the exit code becomes
    // 201, replacing the 1 given to Terminate.
    throw std::out_of_range("x");
  });
  sim.machine().exitProcedures().Install([&] { order += "last;"; });
  testing::internal::CaptureStderr();
  int exitCode = RunProgram(sim.machine(), [&] { sim.machine().Terminate(1); });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(order, "last;failing;first;");
  EXPECT_EQ(exitCode, 201);
}

// --- fatal signals: each ends the process, so each runs as a death test ---

void MarkCleanup(void*) {
  static const char kMark[] = "[cleanup]";
  // A plain write is allowed inside a signal handler, where stdio is not. The size less one leaves
  // out the closing zero.
  ssize_t ignored = write(STDERR_FILENO, kMark, sizeof(kMark) - 1);
  (void)ignored;
}

[[noreturn]] void DieInRunProgram(sim::SimMachine& sim, const std::function<void()>& program,
                                  bool withReporter) {
  sim.machine().AddEmergencyCleanup(MarkCleanup, nullptr);
  if (withReporter) InstallRuntimeErrorReporter(sim.machine());
  RunProgram(sim.machine(), program);
  std::_Exit(99);  // not reached: the signal ends the process
}

// Deep enough to overflow any stack; the limit only keeps the compiler from
// calling it endless.
int Recurse(int depth, int limit) {
  // A volatile frame of 1 KB must really be stored at each level, and adding to it after the call
  // keeps the recursion from being turned into a loop. The limit of 1 << 30 levels would need
  // about a terabyte.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == limit) return frame[0];
  return Recurse(depth + 1, limit) + frame[0];
}

class FatalSignalTest : public ::testing::Test {
 protected:
  // The "fast" style forks, so the child writes into this test's drive.
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "fast"); }
  sim::SimMachine sim_;
};

TEST_F(FatalSignalTest, SignalsBecomeRuntimeErrors) {
  struct Case {
    const char* name;
    std::function<void()> program;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"division", [] { std::raise(SIGFPE); }, 200, "FATAL ERROR: Division by zero"},
      {"stack", [] { Recurse(0, 1 << 30); }, 202, "FATAL ERROR: Stack overflow"},
      {"abort", [] { std::abort(); }, 254, "UNKNOWN ERROR: 254"},
      {"illegal", [] { std::raise(SIGILL); }, 253, "UNKNOWN ERROR: 253"},
  };
  for (const Case& c : cases) {
    // The pattern also fixes the order: the emergency cleanup comes before the notice.
    std::string notice = std::string("\\[cleanup\\].*Runtime error ") + std::to_string(c.number) +
                         " at location .*" + c.text;
    EXPECT_EXIT(DieInRunProgram(sim_, c.program, true), testing::ExitedWithCode(c.number), notice)
        << c.name;
    std::string report = sim_.drive().Read("MIRALOFT.ERR");
    EXPECT_NE(report.find("           Runtime error " + std::to_string(c.number)),
              std::string::npos)
        << c.name;
    EXPECT_NE(report.find(std::string("           ") + c.text + "\r\n"), std::string::npos)
        << c.name;
    // Removed so that the next case cannot pass on this case's report.
    std::filesystem::remove(sim_.root() / "MIRALOFT.ERR");
  }
}

// With no reporter installed the cleanup still runs and the exit code is still 200, but no report
// file is written.
TEST_F(FatalSignalTest, WithoutAReporterTheRuntimeMessageStands) {
  EXPECT_EXIT(DieInRunProgram(
                  sim_, [] { std::raise(SIGFPE); }, false),
              testing::ExitedWithCode(200),
              "\\[cleanup\\]Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\\.");
  EXPECT_FALSE(std::filesystem::exists(sim_.root() / "MIRALOFT.ERR"));
}

}  // namespace
}  // namespace errors
