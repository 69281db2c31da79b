// The first look-ups of a file base the door has not seen before, each in a
// process of its own, beside their baselines in the same run:
//   - the first RequestDownloadByName of a name in no area, the first
//     IsDuplicateName of an upload, the first name search (NOMATCH*.ZIP) and
//     the first RequestDownloadByName of a file in the last area;
//   - 500 stat() calls on the area directories, and a plain readdir() of
//     every area directory (what reading the whole tree costs the kernel);
//   - the process's peak resident memory with the door set up and nothing
//     looked up, and after each first look-up (every area's index kept);
//   - the same first look-ups after the door has idled until its warm-up
//     (the areas' indexes read ahead in the machine's idle work) was done,
//     with how long the warm-up took in wall time and in idle passes, its
//     longest pass, and the peak resident memory after it.
// The tree is made by mkbbs (500 areas of 1,000 files by default); with
// --long-percent, that share of each area's files gets a long mixed-case
// name, which needs an alias.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bbs/area_index_warm_up.h"
#include "bbs/area_listing.h"
#include "bench_support.h"
#include "mkbbs/bbs_generator.h"
#include "pc/machine.h"
#include "queues/area_search.h"
#include "queues/download_checks.h"
#include "run/door_state.h"

namespace {

using bench::Series;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
  int runs = 7;
  int areas = 500;
  int files = 1000;
  int longPercent = 0;
  std::string tree;  // a tree made by an earlier run, kept and used again
};

class BenchDoor final : public term::DoorControl {
 public:
  [[noreturn]] void AbortDoor(term::AbortReason) override {
    throw std::runtime_error("door aborted");
  }
  [[noreturn]] void CloseDoor(bool) override { throw std::runtime_error("door closed"); }
  bool TimeIsUp() override { return false; }
};

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::stol(line.substr(length));
  }
  return -1;
}

std::string AreaDirectory(int area) {
  char directory[40];
  std::snprintf(directory, sizeof directory, "C:\\FILES\\AREA%03d\\", area);
  return directory;
}

std::filesystem::path AreaHostDirectory(const std::filesystem::path& root, int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%03d", area);
  return root / "FILES" / name;
}

// A file of the last area alone, which a download by name therefore finds
// only after every other area missed.
constexpr const char* kOnlyInLastArea = "ONLYLAST.ZIP";

// What a warm-up in the machine's idle passes took.
struct WarmUp {
  double milliseconds = 0;
  long passes = 0;
  double longestPassMilliseconds = 0;
};

// Runs the machine's idle passes in real time until the warm-up has read
// every area's index ahead, as while the door waits for the caller.
WarmUp IdleUntilWarm(pc::Machine& machine, run::DoorState& state) {
  WarmUp warmUp;
  auto start = Clock::now();
  bbs::WarmAreaIndexesWhileIdle(machine, *state.heap, *state.fileAreas);
  while (machine.IdleWorkPending()) {
    auto pass = Clock::now();
    machine.Idle();
    warmUp.longestPassMilliseconds =
        std::max(warmUp.longestPassMilliseconds, MillisecondsSince(pass));
    ++warmUp.passes;
  }
  warmUp.milliseconds = MillisecondsSince(start);
  return warmUp;
}

// One first look-up in this process, after a warm-up when the mode begins
// with "warm-": prints "milliseconds kB-before kB-after right warm-up-ms
// passes longest-pass-ms".
int Child(std::string mode, const std::filesystem::path& root, int areas) {
  pc::MachineSetup setup;
  setup.config.drives['C'] = root.string();
  setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  pc::Machine machine(std::move(setup));
  BenchDoor door;
  run::DoorState state(machine, door);
  for (int a = 1; a <= areas; ++a) {
    bbs::FileArea& area = state.fileAreas->areas[static_cast<size_t>(a - 1)];
    area.directory = format::HeapString::Store(*state.heap, AreaDirectory(a));
    area.accessible = true;
  }
  state.fileAreas->areaCount = static_cast<uint16_t>(areas);
  state.dailyByteLimit = 2'000'000'000;
  state.dailyFileLimit = 100;
  queues::DownloadRules rules{state, machine.files(), 3600};
  WarmUp warmUp;
  if (mode.starts_with("warm-")) {
    warmUp = IdleUntilWarm(machine, state);
    mode = mode.substr(5);
  }
  long before = StatusKilobytes("VmHWM:");
  auto start = Clock::now();
  bool right = true;
  if (mode == "miss") {
    right = queues::RequestDownloadByName(rules, "NOWHERE.ZIP").result ==
            queues::DownloadCheckResult::NotFound;
  } else if (mode == "duplicate") {
    right = !bbs::IsDuplicateName(machine.files(), *state.heap, *state.fileAreas, "NOWHERE.ZIP");
  } else if (mode == "search") {
    int found = 0;
    queues::SearchAreas(machine.files(), *state.heap, *state.fileAreas, "NOMATCH*.ZIP",
                        [&](int, const pc::dos::FindData&) { return ++found > 0; });
    right = found == 0;
  } else if (mode == "found-last") {
    auto check = queues::RequestDownloadByName(rules, kOnlyInLastArea);
    right = check.area == areas;
  }
  double elapsed = MillisecondsSince(start);
  long after = StatusKilobytes("VmHWM:");
  std::printf("%.3f %ld %ld %d %.3f %ld %.3f\n", elapsed, before, after, right ? 1 : 0,
              warmUp.milliseconds, warmUp.passes, warmUp.longestPassMilliseconds);
  return 0;
}

struct ChildFigures {
  double milliseconds = 0;
  long kilobytesBefore = 0;
  long kilobytesAfter = 0;
  WarmUp warmUp;
};

ChildFigures RunChild(const std::string& mode, const std::filesystem::path& root, int areas) {
  std::string command = "/proc/" + std::to_string(getpid()) + "/exe --child " + mode + " '" +
                        root.string() + "' " + std::to_string(areas);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot start " + command);
  ChildFigures figures;
  int right = 0;
  int read = std::fscanf(pipe, "%lf %ld %ld %d %lf %ld %lf", &figures.milliseconds,
                         &figures.kilobytesBefore, &figures.kilobytesAfter, &right,
                         &figures.warmUp.milliseconds, &figures.warmUp.passes,
                         &figures.warmUp.longestPassMilliseconds);
  if (pclose(pipe) != 0 || read != 7 || right != 1) {
    throw std::runtime_error("the " + mode + " look-up failed");
  }
  return figures;
}

// Gives `percent` of each area's files a long mixed-case name.
void LengthenNames(const std::filesystem::path& root, int areas, int percent) {
  for (int a = 1; a <= areas; ++a) {
    int index = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AreaHostDirectory(root, a))) {
      std::string name = entry.path().filename().string();
      if (name.size() < 5 || (index++ * 37) % 100 >= percent) continue;
      std::string longName = "Project " + name.substr(0, name.size() - 4) + " part of the set" +
                             name.substr(name.size() - 4);
      std::filesystem::rename(entry.path(), entry.path().parent_path() / longName);
    }
  }
}

double StatAreas(const std::filesystem::path& root, int areas) {
  std::vector<std::string> directories;
  for (int a = 1; a <= areas; ++a) directories.push_back(AreaHostDirectory(root, a).string());
  auto start = Clock::now();
  for (const std::string& directory : directories) {
    struct stat info;
    stat(directory.c_str(), &info);
  }
  return MillisecondsSince(start);
}

double ReadAreas(const std::filesystem::path& root, int areas) {
  std::vector<std::string> directories;
  for (int a = 1; a <= areas; ++a) directories.push_back(AreaHostDirectory(root, a).string());
  auto start = Clock::now();
  size_t entries = 0;
  for (const std::string& directory : directories) {
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr) continue;
    while (readdir(stream) != nullptr) ++entries;
    closedir(stream);
  }
  double elapsed = MillisecondsSince(start);
  if (entries == 0) throw std::runtime_error("no entries read");
  return elapsed;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--tree") options.tree = argv[i + 1];
    int value = std::atoi(argv[i + 1]);
    if (option == "--runs") options.runs = std::max(1, value);
    if (option == "--areas") options.areas = std::clamp(value, 1, 500);
    if (option == "--files") options.files = std::max(1, value);
    if (option == "--long-percent") options.longPercent = std::clamp(value, 0, 100);
  }
  return options;
}

int Bench(const Options& options) {
  std::filesystem::path root = options.tree;
  bool made = false;
  if (root.empty() || !std::filesystem::exists(root / "FILES")) {
    if (root.empty()) {
      char pattern[] = "/tmp/tandrel-lookup-bench-XXXXXX";
      if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
      root = pattern;
    }
    made = options.tree.empty();
    std::printf("making %d areas of %d files (%d %% long names) in %s ...\n", options.areas,
                options.files, options.longPercent, root.c_str());
    mkbbs::BbsOptions bbs;
    bbs.areas = options.areas;
    bbs.filesPerArea = options.files;
    mkbbs::GenerateBbs(root, bbs);
    if (options.longPercent > 0) LengthenNames(root, options.areas, options.longPercent);
    std::ofstream(AreaHostDirectory(root, options.areas) / kOnlyInLastArea) << "only here\r\n";
    // Settled, as a BBS's areas are: the index keeps only directories that
    // did not change in the last seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  }

  const std::vector<std::string> lookUps = {"none", "miss", "duplicate", "search", "found-last"};
  std::vector<std::string> modes = lookUps;
  for (const std::string& lookUp : lookUps) modes.push_back("warm-" + lookUp);
  Series stats, reads, warmUpTimes, warmUpPasses, longestPasses;
  std::map<std::string, Series> times, ratios, peaks;
  for (int run = 0; run < options.runs; ++run) {
    double statTime = StatAreas(root, options.areas);
    stats.Add(statTime);
    reads.Add(ReadAreas(root, options.areas));
    for (const std::string& mode : modes) {
      ChildFigures figures = RunChild(mode, root, options.areas);
      times[mode].Add(figures.milliseconds);
      ratios[mode].Add(figures.milliseconds / statTime);
      peaks[mode].Add(static_cast<double>(figures.kilobytesAfter) / 1024.0);
      if (mode.starts_with("warm-")) {
        warmUpTimes.Add(figures.warmUp.milliseconds);
        warmUpPasses.Add(static_cast<double>(figures.warmUp.passes));
        longestPasses.Add(figures.warmUp.longestPassMilliseconds);
      }
    }
  }
  std::printf("%d runs, each first look-up in a process of its own (min / median / max):\n",
              options.runs);
  std::printf("  %-38s %s ms\n",
              (std::to_string(options.areas) + " stat() of the area directories").c_str(),
              stats.Text("%.3f").c_str());
  std::printf("  %-38s %s ms\n", "readdir() of every area directory", reads.Text("%.1f").c_str());
  const std::vector<std::pair<std::string, const char*>> labels = {
      {"miss", "first RequestDownloadByName, a miss"},
      {"duplicate", "first IsDuplicateName, a miss"},
      {"search", "first name search NOMATCH*.ZIP"},
      {"found-last", "first RequestDownloadByName, last area"}};
  for (const auto& [mode, label] : labels) {
    std::printf("  %-38s cold:            %s ms, %s x stat()\n", label,
                times[mode].Text("%.2f").c_str(), ratios[mode].Text("%.1f").c_str());
    std::printf("  %-38s after a warm-up: %s ms, %s x stat()\n", "",
                times["warm-" + mode].Text("%.2f").c_str(),
                ratios["warm-" + mode].Text("%.1f").c_str());
  }
  std::printf("the warm-up in idle passes, before each warm first look-up:\n");
  std::printf("  %-38s %s ms\n", "wall time until done", warmUpTimes.Text("%.1f").c_str());
  std::printf("  %-38s %s\n", "idle passes", warmUpPasses.Text("%.0f").c_str());
  std::printf("  %-38s %s ms\n", "longest pass", longestPasses.Text("%.2f").c_str());
  std::printf("peak resident memory (VmHWM, MB):\n");
  std::printf("  %-38s %s\n", "the door set up, nothing looked up",
              peaks["none"].Text("%.1f").c_str());
  for (const auto& [mode, label] : labels) {
    std::printf("  %-38s %s\n", (std::string("after the ") + label).c_str(),
                peaks[mode].Text("%.1f").c_str());
  }
  std::printf("  %-38s %s\n", "after the warm-up, nothing looked up",
              peaks["warm-none"].Text("%.1f").c_str());
  for (const auto& [mode, label] : labels) {
    std::printf("  %-38s %s\n", (std::string("after the warm-up and the ") + (label + 6)).c_str(),
                peaks["warm-" + mode].Text("%.1f").c_str());
  }
  if (made) std::filesystem::remove_all(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::string(argv[1]) == "--child") {
      return Child(argv[2], argv[3], std::atoi(argv[4]));
    }
    return Bench(ParseOptions(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lookup_bench: %s\n", error.what());
    return 1;
  }
}
