/*
 * Whole door runs in which the SysOp's scripted F3 opens a chat, and the tests look at what it
 * leaves behind: the capture file, the window's colours, the log and the heap. Scripts, heap watch
 * and screen watchers are set up first, because they act while Run() is going; the checks follow
 * its return. A screen that may be gone by then is copied by a simulation step while it is up.
 * HeapWatch measures around the chat itself, and FileSizeLimit stands in for a disk that fills.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "console_run.h"

namespace console {
namespace {

using sim::Key;
using sim::Typed;
using testing::ConsoleRun;
using testing::kAltS;
using testing::kAltX;
using testing::kF3;
using testing::kGreeting;

constexpr char kMenuPrompt[] = "Enter Command [ D U S V Q ] >>";
constexpr char kChatStatus[] = " ALT/F3 - Quit Chat ";
const pc::bios::KeyStroke kEsc = pc::bios::StrokeForCharacter(27);

// The heap's largest free block just before and just after each chat.
struct HeapWatch {
  std::optional<size_t> before, after;
  // Replaces the floor factory that ConsoleRun's constructor set, so it must be called before
  // Run(). The factory keeps a pointer to this watch, which therefore has to live until Run() is
  // over. No queue floor is made here, whatever withQueues says.
  void Attach(ConsoleRun& run) {
    run.bbs.upper.floors = [this](run::DoorState& state, pc::Machine& machine,
                                  run::DoorServices& door) {
      run::Floors floors;
      floors.console = std::make_unique<WatchedConsole>(*this, state, machine, door);
      return floors;
    };
  }

  // The console floor, its chat between two looks at the heap.
  class WatchedConsole final : public run::ConsoleKeys {
   public:
    WatchedConsole(HeapWatch& watch, run::DoorState& state, pc::Machine& machine,
                   run::DoorServices& door)
        : watch_(watch), state_(state), console_(state, machine, door) {}
    void SysOpHelp() override { console_.SysOpHelp(); }
    void SysOpChat() override {
      watch_.before = state_.heap->MaxAvail();
      console_.SysOpChat();
      // Stays empty if the chat does not return to this point, so the tests check both values
      // before they compare them.
      watch_.after = state_.heap->MaxAvail();
    }
    bool Busy() const override { return console_.Busy(); }

   private:
    HeapWatch& watch_;
    run::DoorState& state_;
    SysOpConsole console_;
  };
};

TEST(ChatCapture, AltSTwiceAppendsTheWholeBufferTwice) {
  ConsoleRun run;
  run.bbs.WriteHost("C:\\TANDREL.CAP", "earlier chat\r\n");
  run.caller.WhenReceived(kGreeting, "\x1b[1;33mhello sysop\r");
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
      .WhenShown("hello sysop", Typed("hello caller   \r"))
      .AfterSeconds(1, Key(kAltS))
      .AfterSeconds(3, Key(kAltS))
      .AfterSeconds(3, Key(kAltX))
      .AfterSeconds(1, Typed("Q"));
  EXPECT_EQ(run.bbs.Run(), 0);
  // The capture is plain text: the caller's colour sequence and the three blanks typed before the
  // SysOp's Enter are not in it. The second Alt-S writes the same lines again, so saving does not
  // empty the buffer.
  const std::string chat =
      "Excuse me JOHN, but the SysOp needs to chat with you....\r\n"
      "\r\n"
      "hello sysop\r\n"
      "hello caller\r\n";
  EXPECT_EQ(run.bbs.ReadHost("C:\\TANDREL.CAP"), "earlier chat\r\n" + chat + chat);
}

// While it lives, no file of this process grows past `bytes`: a write that
// would comes up short, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. Ignored, it lets a write that starts at the limit fail
    // with an error, which the door can then report.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, so the destructor may raise the soft one again without
    // special rights.
    rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handler does; the other way round, a write in between
    // could still end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(ChatCapture, AFullDiskGivesANoticeAndTheChatGoesOn) {
  ConsoleRun run;
  run.KeepChatScreen();
  constexpr rlim_t kRoomLeft = 64 * 1024;
  // Written before the limit is set: 65526 bytes, which leaves room for 10 of the 65536. The
  // capture is longer than that, so its first 10 bytes fit and the file ends at exactly kRoomLeft.
  run.bbs.WriteHost("C:\\TANDREL.CAP", std::string(kRoomLeft - 10, '.'));
  FileSizeLimit disk(kRoomLeft);
  std::optional<sim::ScreenSnapshot> notice;
  run.bbs.machine().AddSimulationStep([&] {
    sim::ScreenSnapshot now = run.bbs.Screen();
    // Keeps the first screen that names the file, since the notice need not be there any more when
    // Run() returns.
    if (!notice && now.Contains("TANDREL.CAP")) notice.emplace(now);
  });
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
      .WhenShown(kChatStatus, Key(kAltS))
      .AfterSeconds(3, Typed("still here"))
      .AfterSeconds(1, Key(kAltX))
      .AfterSeconds(1, Typed("Q"));
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->Contains(" TANDREL.CAP not saved: the disk is full ")) << notice->Text();
  // Typed three seconds after Alt-S, this still reaches the caller, and the notice itself does
  // not.
  EXPECT_EQ(run.ChatBytes(), "still here");
  EXPECT_EQ(std::filesystem::file_size(run.bbs.Host("C:\\TANDREL.CAP")), kRoomLeft);
}

TEST(ChatColours, TheCallersAnsiColoursShowInTheWindow) {
  ConsoleRun run;
  run.KeepChatScreen();
  // Light red, then cyan on blue, then back to grey; the sequences take no
  // room on the line, so the last word still fits in its 78 columns.
  run.caller.WhenReceived(
      kGreeting, "\x1b[1;31mRed \x1b[0;36;44mBlue\x1b[0m grey " + std::string(60, 'x') + " yy");
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
      .WhenShown("Blue", {})
      .AfterSeconds(2, Key(kAltX))
      .AfterSeconds(1, Typed("Q"));
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(run.chatScreen);
  const sim::ScreenSnapshot& screen = *run.chatScreen;
  // Row 5 is the first line below the greeting and column 1 is the frame. "Red " takes columns 2
  // to 5, so "Blue" starts at 6 and "grey" at 11.
  EXPECT_EQ(screen.AttributeAt(5, 2), 0x0C);
  EXPECT_EQ(screen.AttributeAt(5, 6), 0x13);
  EXPECT_EQ(screen.AttributeAt(5, 11), 0x07);
  // 14 + 60 + 3 characters make 77, and one blank fills the row to 78. Had the sequences counted,
  // "yy" would have moved to row 6, which must be blank.
  EXPECT_EQ(screen.Row(5).substr(1, 78), "Red Blue grey " + std::string(60, 'x') + " yy ");
  EXPECT_EQ(screen.Row(6).substr(1, 78), std::string(78, ' '));
}

TEST(ChatEnds, CarrierLossInAChatEndsTheDoorWithReasonTen) {
  ConsoleRun run;
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3)).WhenShown(kChatStatus, Typed("are you there"));
  run.caller.WhenReceived("are you there", "");
  run.caller.HangUpAfter(30);
  EXPECT_EQ(run.bbs.Run(), 1);
  std::string log = run.bbs.Log();
  EXPECT_NE(log.find("\xF0  Lost Carrier!  Aborting!!!"), std::string::npos) << log;
  // A chat left by key logs this line; one cut off by the carrier must not.
  EXPECT_EQ(log.find("Completed user chat"), std::string::npos);
}

TEST(ChatEnds, AChatGivesBackAllTheMemoryItTook) {
  ConsoleRun run;
  HeapWatch heap;
  heap.Attach(run);
  run.caller.WhenReceived(kGreeting, "some text\r");
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
      .WhenShown("some text", Typed("and some more"))
      .Then(Key(kAltS))
      .AfterSeconds(3, Key(kAltX))
      .AfterSeconds(1, Typed("Q"));
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(heap.before && heap.after);
  EXPECT_EQ(*heap.before, *heap.after);
}

TEST(ChatEnds, TooLittleMemoryForTheWindowAndTheDoorGoesOn) {
  sim::SimOptions options;
  options.machineFile = "[dos]\nmemory = 150\n";  // some 22 KB of heap are left
  ConsoleRun run(testing::RemoteCaller(), options);
  HeapWatch heap;
  heap.Attach(run);
  std::optional<sim::ScreenSnapshot> failed;
  run.bbs.machine().AddSimulationStep([&] {
    sim::ScreenSnapshot now = run.bbs.Screen();
    if (!failed && now.Contains("Failed to initialize terminal emulator: ")) failed.emplace(now);
  });
  // F3's code, left in the shared key, is no menu key: the prompt waits on.
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3)).AfterSeconds(5, Typed("Q"));
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->Contains(kChatStatus));
  std::string log = run.bbs.Log();
  // Joined into one string, the two lines must stand directly after one another in the log.
  EXPECT_NE(log.find(run::testing::LogLine("\xF0  Failed to initialize terminal emulator: ") +
                     run::testing::LogLine("\xF0  Not enough memory for virual screen! ")),
            std::string::npos)
      << log;
  EXPECT_EQ(run.caller.received().find("Excuse me"), std::string::npos);
  // The chat that failed to open also returns normally, so both values are there, and what it took
  // before giving up must be free again.
  ASSERT_TRUE(heap.before && heap.after);
  EXPECT_EQ(*heap.before, *heap.after);
}

}  // namespace
}  // namespace console
