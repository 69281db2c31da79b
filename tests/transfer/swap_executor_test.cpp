/*
 * Runs the swapping executor on a simulated machine and checks that the memory between the first
 * swapped byte and the heap top comes back byte for byte after a child has overwritten it. The
 * fixture builds machine, scripted child and executor; a test then fills the image, scripts the
 * child, runs ExecSwapped or ExecInPlace, and compares image, swap target and recorded stages.
 * Lambdas handed to the child look at the swap state while the image is out. Separate tests cover
 * command splitting, drive classes, an executor made from a real heap, and a run of a host shell
 * script.
 */
#include "transfer/swap_executor.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "format/fixed_heap.h"
#include "pc/dos/character_device.h"
#include "pc/ems/expanded_memory.h"
#include "pc/host/line_fd.h"
#include "scripted_child.h"
#include "sim_machine.h"
#include "transfer/drive_class.h"
#include "transfer/exec_command.h"

namespace transfer {
namespace {

// 409,600 bytes fill exactly 25 EMS pages of 16,384 bytes, the number the first test counts; a
// change here has to be carried over to it.
constexpr uint32_t kImageBytes = 400 * 1024;

// Keeps what is written to it as one string, so that the progress texts can be compared with their
// carriage returns and blanks. It reports the full length as written, so a writer never sees a
// short count.
class ConsoleRecorder final : public pc::dos::CharacterDevice {
 public:
  std::string_view name() const override { return "CON"; }
  pc::dos::DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    text.append(reinterpret_cast<const char*>(data.data()), data.size());
    return {pc::dos::kOk, static_cast<uint32_t>(data.size())};
  }
  std::string text;
};

class SwapExecutorTest : public ::testing::Test {
 protected:
  // Can be called again within one test, each time for a fresh machine. The recorded stages and
  // the console text are not reset here.
  void Make(const std::string& machineFile = "") {
    // What stands on the last machine goes before it.
    executor_.reset();
    child_.reset();
    sim::SimOptions options;
    options.machineFile = machineFile;
    sim_ = std::make_unique<sim::SimMachine>(options);
    // The program has to be found on drive C: a name that is not there ends in kFileNotFound, as a
    // later test shows.
    sim_->drive().Write("HSLINK.EXE", "#!/bin/sh\n");
    // The file is there for its directory: the C:\TMP swap target needs TMP to exist.
    sim_->drive().Write("TMP/KEEP", "");
    chmod((sim_->root() / "HSLINK.EXE").c_str(), 0755);
    child_ = std::make_unique<sim::ScriptedChild>(machine());
    // The lambda reads heapTop_ each time it is called, so a test can move the top after Make
    // without building a new executor.
    executor_ = std::make_unique<SwapExecutor>(machine(), [this] { return heapTop_; });
    // Has to come after the executor is built, since the first swapped byte is asked from it.
    heapTop_ = executor_->firstSwappedByte() + kImageBytes;
    // Handle 2 is the standard error of DOS; the progress texts checked below arrive through it.
    machine().files().AttachStandardHandle(2, console_);
  }

  pc::Machine& machine() { return sim_->machine(); }
  pc::ems::ExpandedMemory& ems() { return *machine().ems(); }

  // The door's image from the first swapped byte to the heap top, filled
  // with bytes no program would leave by chance.
  std::vector<uint8_t> FillImage() {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The bytes are
    // written straight into the machine's memory, and the caller gets a copy to compare with
    // later.
    std::mt19937 random(12);
    auto image = machine().memory().bytes().subspan(executor_->firstSwappedByte(),
                                                    heapTop_ - executor_->firstSwappedByte());
    for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
    return {image.begin(), image.end()};
  }
  // Copies the bytes as they stand now, up to the current heapTop_. If the top moved since
  // FillImage, the two vectors differ in length and can't be equal.
  std::vector<uint8_t> Image() {
    auto image = machine().memory().bytes().subspan(executor_->firstSwappedByte(),
                                                    heapTop_ - executor_->firstSwappedByte());
    return {image.begin(), image.end()};
  }

  // The hook appends to stages_ in the order of the calls, so a comparison checks order and values
  // together. It holds the fixture's pointer and must not outlive it.
  ExecStageHook Recorder() {
    return [this](uint8_t stage, uint16_t value) { stages_.emplace_back(stage, value); };
  }

  std::unique_ptr<sim::SimMachine> sim_;
  std::unique_ptr<sim::ScriptedChild> child_;
  std::unique_ptr<SwapExecutor> executor_;
  ConsoleRecorder console_;
  uint32_t heapTop_ = 0;
  std::vector<std::pair<uint8_t, uint16_t>> stages_;
};

TEST_F(SwapExecutorTest, TheImageGoesToEmsAndComesBackWholeAfterTheChildScribbledOverIt) {
  Make();
  std::vector<uint8_t> before = FillImage();
  // The reference for two checks: 409,600 / 16,384 = 25 pages fewer while the child runs, and the
  // same count again afterwards, which shows that the pages were given back.
  uint16_t freePages = ems().UnallocatedPages().value.unallocated;
  size_t childBytes = 0;
  uint16_t childSegment = 0;
  child_->Does([&](const pc::ChildLaunch& launch) {
    childBytes = launch.memory.size();
    childSegment = launch.memorySegment;
    EXPECT_EQ(ems().UnallocatedPages().value.unallocated, freePages - 25);  // 400 KB
  });
  // The scribbling gives the comparison below its force: without it the image would match even if
  // nothing had been swapped out.
  child_->ScribblesMemory().ExitsWith(0);

  EXPECT_EQ(executor_->ExecSwapped("C:\\HSLINK.EXE -P1", false, Recorder(), "C:\\TANDREL.SWP"), 0);
  ASSERT_EQ(child_->runs().size(), 1u);
  EXPECT_TRUE(child_->runs()[0].memoryHeldLoaderImage);
  EXPECT_EQ(child_->runs()[0].arguments, std::vector<std::string>{"-P1"});
  // The child's block starts right above the resident part, over the image.
  uint16_t program = machine().memory().programSegment();
  // Rounding up to whole paragraphs keeps the child clear of the resident bytes, and the extra 1
  // is the paragraph DOS puts before a block as its control block. An offset of 100 would give
  // (100 + 15) / 16 + 1 = 8 paragraphs above the program segment.
  EXPECT_EQ(childSegment, program + (SwapExecutor::kFirstSwappedOffset + 15) / 16 + 1);
  // The child also gets the free room above the heap top, so its block is larger than the image
  // alone.
  EXPECT_GT(childBytes, kImageBytes);
  EXPECT_TRUE(Image() == before);
  EXPECT_EQ(ems().UnallocatedPages().value.unallocated, freePages);
  EXPECT_FALSE(executor_->swapState().emsActive);
  EXPECT_EQ(console_.text, "");  // no progress texts once EMS holds the image
  EXPECT_FALSE(executor_->progressTexts());
  EXPECT_FALSE(std::filesystem::exists(sim_->root() / "TANDREL.SWP"));

  // The linear address just past the door's block: segment and length are both in paragraphs of 16
  // bytes.
  uint32_t heapEnd = (uint32_t{program} + machine().memory().BlockParagraphs(program)) * 16;
  // The value expected with stage 1: the paragraphs from the first swapped byte to the end of the
  // block, less 1 and less 240, shifted by 6 because 64 paragraphs make a kilobyte. With 500 KB
  // that is (32,000 - 241) >> 6 = 496, the fraction being dropped.
  uint16_t kilobytes =
      static_cast<uint16_t>(((heapEnd - executor_->firstSwappedByte()) / 16 - 1 - 240) >> 6);
  EXPECT_EQ(stages_,
            (std::vector<std::pair<uint8_t, uint16_t>>{{0, 0}, {1, kilobytes}, {2, 0}, {3, 0}}));
}

TEST_F(SwapExecutorTest, WithoutEmsTheImageGoesToAHiddenSwapFileNoOtherNodeCanOpen) {
  // With no EMS configured, the disk is the one place left for the image.
  Make("[ems]\nkilobytes = 0\n");
  std::vector<uint8_t> before = FillImage();
  // Differs in row and column from where the child puts the cursor, so the check after the run can
  // tell a restored cursor from a moved one.
  machine().screen().SetCursor(5, 7);
  child_->Does([&](const pc::ChildLaunch&) {
    auto attributes = machine().files().GetAttributes("C:\\TANDREL.SWP");
    ASSERT_TRUE(attributes.ok());
    EXPECT_EQ(attributes.value & 0x06, 0x06);  // hidden and system
    EXPECT_EQ(std::filesystem::file_size(sim_->root() / "TANDREL.SWP"), kImageBytes);
    // A second file system over the same host directory plays the other node, so the denial has to
    // hold between separate objects and not just inside this machine's own handles.
    pc::dos::FileSystem otherNode({{{'C', sim_->root().string()}}, {}, sim_->root().string()});
    EXPECT_EQ(otherNode.Open("C:\\TANDREL.SWP", 0x92).error, pc::dos::kSharingViolation);
    EXPECT_EQ(otherNode.Create("TANDREL.SWP").error, pc::dos::kSharingViolation);
    EXPECT_TRUE(executor_->swapState().diskActive);
    EXPECT_STREQ(executor_->swapState().swapFileName, "TANDREL.SWP");
    machine().screen().SetCursor(20, 0);  // the child's screen output moved it, for its time
  });
  child_->ScribblesMemory(0x00).ExitsWith(4);

  // Two results are kept apart: ExecSwapped gives 0 because the child ran, while the child's own 4
  // is read through ChildReturnCode.
  EXPECT_EQ(executor_->ExecSwapped("C:\\HSLINK.EXE", false, Recorder(), "TANDREL.SWP"), 0);
  EXPECT_EQ(executor_->ChildReturnCode(), 4);
  EXPECT_TRUE(Image() == before);
  // Each text is wiped by a carriage return, as many blanks as it has characters, and another
  // return: 15 for "Swapping out..." and 14 for "Swapping in...".
  EXPECT_EQ(console_.text, "Swapping out...\r" + std::string(15, ' ') + "\r" +
                               "\r\nSwapping in...\r" + std::string(14, ' ') + "\r");
  // The door's screen came back with the door's cursor, where the swap-in
  // found it and put it back.
  EXPECT_EQ(machine().screen().cursorRow(), 5);
  EXPECT_FALSE(std::filesystem::exists(sim_->root() / "TANDREL.SWP"));
  EXPECT_FALSE(executor_->swapState().diskActive);
}

TEST_F(SwapExecutorTest, EmsPagesAreCountedFromTheBytesToSwap) {
  Make();
  // A page that is only begun counts whole: 16,384 bytes fill one, 16,385 need (16,385 + 16,383) /
  // 16,384 = 2, and a single byte still takes one.
  struct Case {
    uint32_t bytes;
    uint16_t pages;
  } cases[] = {{16384, 1}, {16385, 2}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    uint16_t before = ems().UnallocatedPages().value.unallocated;
    ASSERT_TRUE(executor_->PrepareSwap(executor_->firstSwappedByte() + c.bytes, "X.SWP"));
    EXPECT_EQ(executor_->swapState().bytesToSwap, int32_t(c.bytes));
    EXPECT_EQ(before - ems().UnallocatedPages().value.unallocated, c.pages);
    // A second PrepareSwap is refused while the first is held. It must not take pages either, or
    // the count after ReleaseSwap would stay short.
    EXPECT_FALSE(executor_->PrepareSwap(executor_->firstSwappedByte() + c.bytes, "X.SWP"));
    executor_->ReleaseSwap();
    EXPECT_EQ(ems().UnallocatedPages().value.unallocated, before);
  }
  EXPECT_FALSE(executor_->PrepareSwap(executor_->firstSwappedByte(), "X.SWP"));  // nothing to swap

  // The second page of 16,385 bytes receives the one last byte.
  heapTop_ = executor_->firstSwappedByte() + 16385;
  std::vector<uint8_t> image = FillImage();
  child_->Does([&](const pc::ChildLaunch&) {
    // Logical page 1 is the second one, so its first byte lies at offset 16,384 of the image,
    // which is the last byte of 16,385. It is mapped to physical page 2 and read while the child
    // runs.
    ASSERT_EQ(ems().Map(executor_->swapState().emsHandle, 1, 2), pc::ems::kEmsOk);
    EXPECT_EQ(ems().PhysicalPage(2)[0], image.back());
  });
  EXPECT_EQ(executor_->ExecSwapped("C:\\HSLINK.EXE", false, nullptr, "X.SWP"), 0);
}

TEST_F(SwapExecutorTest, NoUsableSwapTargetRunsNothingAndGivesMinus5) {
  // At 0 bytes beyond the image the drive has exactly 409,600 free and the run is refused; with
  // 512 more it goes ahead. A negative value leaves the free space as it is.
  struct Case {
    const char* name;
    const char* swapFile;
    int64_t freeBeyondImage;  // the drive's free space less the image; none: the host's
    int16_t result;
  } cases[] = {
      {"a diskette drive", "A:TANDREL.SWP", -1, -5},
      {"free space equal to the image", "C:\\TANDREL.SWP", 0, -5},
      {"one byte more than the image", "C:\\TANDREL.SWP", 512, 0},
      {"no name", "", -1, -5},
      {"a drive that is not there", "Q:\\TANDREL.SWP", -1, -5},
      {"a TEMP directory that is not there", "C:\\NOTEMP\\TANDREL.SWP", -1, -5},
      {"a TEMP directory", "C:\\TMP\\TANDREL.SWP", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::TempDirectory floppy;
    // EMS is off so that each case depends on the swap file alone. Drive A has a real host
    // directory, so its case is refused for being a diskette drive and not for a missing path.
    Make("[drives]\nA = " + floppy.path().string() +
         "\n[dos]\nfloppies = A\n[ems]\nkilobytes = 0\n");
    if (c.freeBeyondImage >= 0)
      machine().driveData().SetFreeBytes('C', kImageBytes + c.freeBeyondImage);
    std::vector<uint8_t> before = FillImage();
    EXPECT_EQ(executor_->ExecSwapped("C:\\HSLINK.EXE", false, Recorder(), c.swapFile), c.result);
    EXPECT_EQ(child_->runs().size(), c.result == 0 ? 1u : 0u);
    // A refused run must not report a single stage, while an accepted one must report some; the
    // comparison of the two conditions covers both.
    EXPECT_TRUE(stages_.empty() == (c.result != 0));
    EXPECT_TRUE(Image() == before);
    // Make keeps the recorded stages, so without this the next refused case would find those of an
    // accepted one.
    stages_.clear();
  }
}

TEST_F(SwapExecutorTest, AProgramThatCannotRunLeavesTheImageAndReleasesTheTarget) {
  Make("[ems]\nkilobytes = 0\n");
  std::vector<uint8_t> before = FillImage();
  // The DOS error itself comes back and not -5, because the swap target was usable and only the
  // start of the program failed.
  EXPECT_EQ(executor_->ExecSwapped("C:\\NOSUCH.EXE -P1", false, Recorder(), "TANDREL.SWP"),
            pc::dos::kFileNotFound);
  EXPECT_TRUE(Image() == before);
  EXPECT_FALSE(std::filesystem::exists(sim_->root() / "TANDREL.SWP"));
  EXPECT_EQ(stages_.size(), 4u);  // stage 2 too: the run failed
}

TEST_F(SwapExecutorTest, TheSwapFileGoesAtEveryEndOfTheDoor) {
  for (bool bySignal : {false, true}) {
    Make("[ems]\nkilobytes = 0\n");
    // PrepareSwap without a run leaves the swap file standing, so the way out chosen below is what
    // has to remove it.
    ASSERT_TRUE(executor_->PrepareSwap(heapTop_, "C:\\TANDREL.SWP"));
    ASSERT_TRUE(std::filesystem::exists(sim_->root() / "TANDREL.SWP"));
    if (bySignal) {
      machine().RunEmergencyCleanups();  // what a signal or a crash runs
    } else {
      machine().exitProcedures().RunAll();
      EXPECT_FALSE(executor_->swapState().diskActive);
    }
    EXPECT_FALSE(std::filesystem::exists(sim_->root() / "TANDREL.SWP"));
  }
}

TEST_F(SwapExecutorTest, InPlaceTheChildGetsOnlyWhatLiesAboveTheHeapTop) {
  Make("[exec]\nmemory = 450\n");
  std::vector<uint8_t> before = FillImage();
  // Starts false and is set only inside the child, so the check after the run also fails if the
  // child was never started.
  bool belowTopUntouched = false;
  child_->Does([&](const pc::ChildLaunch& launch) {
    belowTopUntouched = Image() == before;
    EXPECT_GE(uint32_t{launch.memorySegment} * 16, heapTop_);
  });
  child_->ScribblesMemory();
  // A heap of 400 KB leaves too little for a child of 450 KB: DOS says so.
  executor_->SetInPlaceReportMemory(true);
  EXPECT_EQ(executor_->ExecInPlace("C:\\HSLINK.EXE -P1", false, Recorder()),
            pc::dos::kInsufficientMemory);
  EXPECT_TRUE(child_->runs().empty());
  ASSERT_EQ(stages_.size(), 4u);
  EXPECT_EQ(stages_[1].first, 1);

  heapTop_ = executor_->firstSwappedByte() + 100 * 1024;
  // The child's lambda holds before by reference, so this refill also gives it the shorter image
  // of 100 KB to compare with.
  before = FillImage();
  EXPECT_EQ(executor_->ExecInPlace("C:\\HSLINK.EXE -P1", false, nullptr), 0);
  EXPECT_TRUE(belowTopUntouched);
  EXPECT_TRUE(Image() == before);
  uint16_t program = machine().memory().programSegment();
  EXPECT_EQ(machine().memory().LargestFree(), 0);  // the block grew back over it all
  // 600 * 64 paragraphs of 16 bytes are 600 KB, so the door has its large block back and not just
  // the part below the heap top.
  EXPECT_GT(machine().memory().BlockParagraphs(program), 600 * 64);

  // Almost no room above the heap: refused before anything changes.
  uint32_t heapEnd = (uint32_t{program} + machine().memory().BlockParagraphs(program)) * 16;
  // Leaves 1,000 paragraphs, 16,000 bytes, above the heap top.
  heapTop_ = heapEnd - 1000 * 16;
  stages_.clear();
  EXPECT_EQ(executor_->ExecInPlace("C:\\HSLINK.EXE", false, Recorder()), -4);
  EXPECT_TRUE(stages_.empty());
}

TEST(ExecCommandSplit, ProgramAndParameters) {
  const std::optional<std::string> comspec = "C:\\COMMAND.COM";
  // The blank that ends the program name stays at the front of the parameters, so "A  B" gives two
  // blanks before B. With the shell, the whole command goes unsplit behind "/C ".
  struct Case {
    const char* command;
    bool useShell;
    const char* program;
    const char* parameters;
  } cases[] = {
      {"HSLINK.EXE -P1", false, "HSLINK.EXE", " -P1"},
      {"HSLINK.EXE", false, "HSLINK.EXE", ""},
      {"", false, "C:\\COMMAND.COM", ""},
      {"DIR /W", true, "C:\\COMMAND.COM", "/C DIR /W"},
      {"A  B", false, "A", "  B"},
  };
  for (const Case& c : cases) {
    ExecCommand split = SplitCommand(c.command, c.useShell, comspec);
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.parameters, c.parameters) << c.command;
  }
  // An empty command falls back on the command interpreter; with none known, the program stays
  // empty too.
  EXPECT_EQ(SplitCommand("", false, std::nullopt).program, "");

  // The parameters are a blank and 129 x's, 130 characters, of which the split keeps 127.
  // CutForExecBlock then leaves 63 characters of the program and 126 of the parameters: the blank
  // and 125 x's.
  ExecCommand longOne =
      SplitCommand(std::string(70, 'P') + " " + std::string(129, 'x'), false, comspec);
  EXPECT_EQ(longOne.parameters.size(), 127u);  // the split keeps 127 of each
  ExecCommand cut = CutForExecBlock(longOne);
  EXPECT_EQ(cut.program, std::string(63, 'P'));
  EXPECT_EQ(cut.parameters, " " + std::string(125, 'x'));
}

TEST(DriveClass, FromTheMediaDescriptorAndTheParameterBlock) {
  // The media byte alone does not decide: 0xF8 gives 7 with one FAT and 6 with two, and 0xF0 gives
  // 3 or 9 by the highest cluster alone.
  struct Case {
    uint8_t media;
    uint8_t fats;
    uint16_t sectorsPerFat;
    uint16_t highestCluster;
    int driveClass;
  } cases[] = {
      {0xF8, 1, 9, 2848, 7}, {0xF8, 2, 200, 65000, 6}, {0xFD, 2, 3, 355, 5}, {0xF0, 2, 9, 2848, 3},
      {0xF0, 2, 9, 2000, 9}, {0xF9, 2, 3, 355, 0},     {0xF9, 2, 3, 714, 1}, {0xF9, 2, 3, 1423, 1},
      {0xF9, 2, 7, 2372, 2}, {0xFD, 2, 2, 354, 4},
  };
  for (const Case& c : cases) {
    pc::dos::DriveParameterBlock block;
    block.fatCount = c.fats;
    block.sectorsPerFat = c.sectorsPerFat;
    block.highestCluster = c.highestCluster;
    // The media byte is printed as an int, since a uint8_t would go to the stream as a character.
    EXPECT_EQ(ClassifyMedia(c.media, block), c.driveClass)
        << int(c.media) << " " << c.highestCluster;
  }

  sim::TempDirectory floppy;
  sim::SimOptions options;
  options.machineFile = "[drives]\nA = " + floppy.path().string() + "\n[dos]\nfloppies = A\n";
  sim::SimMachine sim(options);
  EXPECT_EQ(DriveClassOf(sim.machine(), 'A'), 3);
  // A lower-case letter names the same drive; a letter without a drive and a character that is no
  // letter both give kNoDriveClass.
  EXPECT_EQ(DriveClassOf(sim.machine(), 'c'), 6);
  EXPECT_EQ(DriveClassOf(sim.machine(), 'Q'), kNoDriveClass);
  EXPECT_EQ(DriveClassOf(sim.machine(), '1'), kNoDriveClass);
}

}  // namespace
}  // namespace transfer

namespace transfer {
namespace {

TEST(MakeSwapExecutor, SwapsTheDoorsHeapUpToItsTop) {
  sim::SimMachine sim;
  sim.drive().Write("HSLINK.EXE", "#!/bin/sh\n");
  chmod((sim.root() / "HSLINK.EXE").c_str(), 0755);
  sim::ScriptedChild child(sim.machine());
  pc::dos::MemoryArena& memory = sim.machine().memory();
  std::span<uint8_t> block = memory.Block(memory.programSegment());
  const size_t imageBytes = 96 * 1024;
  // The heap starts 96 KB into the door's own block, so what lies below it has to be swapped along
  // with what the heap has handed out.
  format::FixedHeap heap(block.subspan(imageBytes));
  ASSERT_TRUE(heap.Allocate(200 * 1024).has_value());
  std::unique_ptr<Executor> executor = MakeSwapExecutor(sim.machine(), heap);

  int32_t swapped = 0;
  // Takes the byte count at stage 1, in the middle of the swap, through the state that the
  // executor shows to its callers.
  auto hook = [&](uint8_t stage, uint16_t) {
    if (stage == 1) swapped = executor->swapState().bytesToSwap;
  };
  EXPECT_EQ(executor->ExecSwapped("C:\\HSLINK.EXE", false, hook, "TANDREL.SWP"), 0);
  // 98,304 bytes below the heap and 204,800 allocated in it make 303,104, less the resident bytes
  // at the start of the block, which stay in memory.
  EXPECT_EQ(swapped, int32_t(imageBytes + 200 * 1024 - SwapExecutor::kFirstSwappedOffset));
  EXPECT_EQ(child.runs().size(), 1u);
}

}  // namespace
}  // namespace transfer

namespace transfer {
namespace {

// The whole way with a host program: swapped out to the file, the program on
// the caller's line with the console as its standard error, the image back.
TEST(SwapExecutorOnTheHost, AHostProgramRunsOnTheCallersLineWhileTheImageIsOut) {
  sim::SimOptions options;
  options.machineFile = "[ems]\nkilobytes = 0\n";
  sim::SimMachine sim(options);
  sim.drive().Write("HSLINK.EXE",
                    "#!/bin/sh\necho \"sending $1\"\nprintf 'HS/Link running\\a' >&2\nexit 0\n");
  chmod((sim.root() / "HSLINK.EXE").c_str(), 0755);
  // A socket pair plays the line: the machine gets pair[1], and the test reads at pair[0] what the
  // program sent.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string error;
  sim.machine().AttachLine(1, pc::host::MakeInheritedLine(pair[1], error));
  // The lambda refers to the very executor being built, so it may be called only once the
  // constructor is done.
  SwapExecutor executor(sim.machine(), [&] { return executor.firstSwappedByte() + 100000; });
  auto image = sim.machine().memory().bytes().subspan(executor.firstSwappedByte(), 100000);
  std::mt19937 random(3);
  for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> before(image.begin(), image.end());
  uint32_t bells = sim.machine().screen().bellsRung();

  EXPECT_EQ(executor.ExecSwapped("C:\\HSLINK.EXE -P1", false, nullptr, "TANDREL.SWP"), 0);
  EXPECT_EQ(executor.ChildReturnCode(), 0);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), before.begin()));
  char received[64] = {};
  // MSG_DONTWAIT makes missing output fail at once instead of blocking the test. One byte of the
  // zeroed buffer is held back, so the text stays terminated for the comparison.
  ASSERT_GT(recv(pair[0], received, sizeof received - 1, MSG_DONTWAIT), 0);
  EXPECT_STREQ(received, "sending -P1\n");
  // Its standard error was the console: the bell it rang there stays counted
  // when the door's screen comes back.
  EXPECT_EQ(sim.machine().screen().bellsRung(), bells + 1);
  close(pair[0]);
}

}  // namespace
}  // namespace transfer
