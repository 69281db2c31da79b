// swap_bench [--samples N] [--rounds N] [--dir DIRECTORY]
//
// Swap-out and swap-in of a 500 KB door image by the swap executor's own
// copy steps, side by side with a plain baseline in the same run:
// 1. EMS: the image out through the page frame, 16 KB a mapped page, and
//    back; against memcpy of the same bytes twice (out to a buffer and back).
// 2. The swap file: the image written in 32 KB DOS calls, committed, and
//    read back; against write() and read() of the same bytes with one call
//    each, in the same directory.
// Every round trip starts on a fresh target, as a transfer does: the swap
// side claims it first (EMS pages; the hidden swap file, reopened deny-all)
// and gives it back after, the baseline opens a new file and unlinks it
// after. Those steps are timed apart and shown as a second figure, the whole
// round trip beside the baseline's whole round trip. Each sample times
// `rounds` round trips of each kind, interleaved; reported as microseconds
// per round trip, min / median / max over the samples, and the ratio of the
// two within each sample.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "transfer/swap_executor.h"
#include "transfer/swap_image.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kImageBytes = 500 * 1024;

struct Options {
  int samples = 15;
  int rounds = 200;
  std::string directory = ".";
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--samples") options.samples = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--rounds") options.rounds = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--dir") options.directory = argv[i + 1];
  }
  return options;
}

// One round trip in three steps; the middle one is the copy being measured.
struct RoundTrip {
  std::function<void()> claim;
  std::function<void()> copy;
  std::function<void()> release;
};

struct Timing {
  double copy = 0;   // microseconds per round trip
  double whole = 0;  // with the claim and the release
};

Timing Time(int rounds, const RoundTrip& trip) {
  Clock::duration copying{}, whole{};
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    trip.claim();
    auto copyStart = Clock::now();
    trip.copy();
    copying += Clock::now() - copyStart;
    trip.release();
    whole += Clock::now() - start;
  }
  auto perRound = [rounds](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / rounds;
  };
  return {perRound(copying), perRound(whole)};
}

struct Series {
  std::vector<double> swap, baseline, ratio;
  void Add(double swapped, double plain) {
    swap.push_back(swapped);
    baseline.push_back(plain);
    ratio.push_back(swapped / plain);
  }
};

void Line(const char* name, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  std::printf("  %-46s min %9.3f  median %9.3f  max %9.3f %s\n", name, values.front(),
              values[values.size() / 2], values.back(), unit);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Compare(const char* title, const char* swapName, const char* baselineName, RoundTrip swap,
             RoundTrip baseline, const Options& options, double limit) {
  Series copies, wholes;
  for (int sample = 0; sample < options.samples; ++sample) {
    Timing swapped = Time(options.rounds, swap);
    Timing plain = Time(options.rounds, baseline);
    copies.Add(swapped.copy, plain.copy);
    wholes.Add(swapped.whole, plain.whole);
  }
  std::printf("%s\n", title);
  Line(swapName, copies.swap, "us");
  Line(baselineName, copies.baseline, "us");
  Line("ratio", copies.ratio, "");
  double median = Median(copies.ratio);
  std::printf("  target: at most %.1f -> %s (median %.3f)\n", limit,
              median <= limit ? "met" : "NOT met", median);
  std::printf("  with claiming and giving back the target:\n");
  Line("  swap executor, whole round trip", wholes.swap, "us");
  Line("  baseline, whole round trip", wholes.baseline, "us");
  Line("  ratio", wholes.ratio, "");
  std::printf("\n");
}

pc::MachineSetup SetupFor(const std::filesystem::path& drive, uint32_t emsKilobytes) {
  pc::MachineSetup setup;
  setup.config.drives['C'] = drive.string();
  setup.config.emsKilobytes = emsKilobytes;
  setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  setup.clock = std::make_unique<pc::VirtualClock>(pc::DosDate{21, 12, 2026, 1}, pc::DosTime{});
  setup.hostCurrentDirectory = drive.string();
  return setup;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "swap_bench: %s failed\n", what);
  std::exit(1);
}

// The door's image in the machine's memory, with bytes that do not compress.
std::span<uint8_t> DoorImage(pc::Machine& machine, const transfer::SwapExecutor& executor) {
  std::span<uint8_t> image =
      machine.memory().bytes().subspan(executor.firstSwappedByte(), kImageBytes);
  std::mt19937 random(7);
  for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
  return image;
}

void CompareEms(const Options& options, const std::filesystem::path& drive) {
  pc::Machine machine(SetupFor(drive, 1024));
  transfer::SwapExecutor executor(machine, [] { return 0u; });
  std::span<uint8_t> image = DoorImage(machine, executor);
  uint32_t lastByte = executor.firstSwappedByte() + kImageBytes;
  RoundTrip swap{[&] {
                   Check(executor.PrepareSwap(lastByte, "TANDREL.SWP"), "EMS claim");
                   Check(executor.swapState().emsActive, "EMS target");
                 },
                 [&] {
                   uint16_t handle = executor.swapState().emsHandle;
                   Check(transfer::CopyImageToEms(machine, handle, image), "swap-out to EMS");
                   Check(transfer::CopyImageFromEms(machine, handle, image), "swap-in from EMS");
                 },
                 [&] { executor.ReleaseSwap(); }};
  std::vector<uint8_t> buffer(kImageBytes);
  RoundTrip baseline{[] {},
                     [&] {
                       std::memcpy(buffer.data(), image.data(), kImageBytes);
                       std::memcpy(image.data(), buffer.data(), kImageBytes);
                       asm volatile("" : : "r"(buffer.data()), "r"(image.data()) : "memory");
                     },
                     [] {}};
  Compare("EMS", "swap-out + swap-in through the page frame", "memcpy of the same bytes, twice",
          swap, baseline, options, 2.0);
}

void CompareSwapFile(const Options& options, const std::filesystem::path& drive) {
  pc::Machine machine(SetupFor(drive, 0));
  transfer::SwapExecutor executor(machine, [] { return 0u; });
  std::span<uint8_t> image = DoorImage(machine, executor);
  uint32_t lastByte = executor.firstSwappedByte() + kImageBytes;
  RoundTrip swap{[&] {
                   Check(executor.PrepareSwap(lastByte, "C:\\TANDREL.SWP"), "swap file claim");
                   Check(executor.swapState().diskActive, "swap file target");
                 },
                 [&] {
                   uint16_t handle = executor.swapState().swapFileHandle;
                   Check(transfer::CopyImageToFile(machine, handle, image), "swap-out to the file");
                   Check(transfer::CopyImageFromFile(machine, handle, image),
                         "swap-in from the file");
                 },
                 [&] { executor.ReleaseSwap(); }};
  std::string path = (drive / "PLAIN.SWP").string();
  int fd = -1;
  RoundTrip baseline{
      [&] {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        Check(fd >= 0, "baseline open");
      },
      [&] {
        Check(write(fd, image.data(), kImageBytes) == ssize_t(kImageBytes), "baseline write");
        Check(lseek(fd, 0, SEEK_SET) == 0, "baseline seek");
        Check(read(fd, image.data(), kImageBytes) == ssize_t(kImageBytes), "baseline read");
      },
      [&] {
        close(fd);
        unlink(path.c_str());
      }};
  Compare("swap file", "swap-out + swap-in, 32 KB DOS calls",
          "write() + read() of the same bytes, same dir", swap, baseline, options, 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::string pattern =
      (std::filesystem::absolute(options.directory) / "swap-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("swap_bench: mkdtemp");
    return 1;
  }
  std::filesystem::path drive = pattern;
  std::printf("500 KB door image, %d samples of %d round trips each, files in %s\n\n",
              options.samples, options.rounds, drive.c_str());
  CompareEms(options, drive);
  CompareSwapFile(options, drive);
  std::error_code ignored;
  std::filesystem::remove_all(drive, ignored);
  return 0;
}
