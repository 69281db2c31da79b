// The queue floor's figures, each beside its baseline in the same run:
//   lookup   a name found in no area, 500 areas of 1,000 files: the door's
//            RequestDownloadByName and IsDuplicateName against 500 stat()
//            calls on the area directories; the name search's directory
//            walk against GNU find -maxdepth 2 -iname.
//   listing  ShowAreaListing of a long listing, non-stop, to a caller on a
//            pty, against cat of the listing into a pty; the process's
//            resident memory before and after for two listing lengths.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bbs/area_listing.h"
#include "bench_services.h"
#include "bench_support.h"
#include "pc/machine.h"
#include "pty_caller.h"
#include "queues/area_search.h"
#include "queues/download_checks.h"
#include "queues/file_lists.h"
#include "queues/queue_floor.h"
#include "run/door_state.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace {

using bench::BenchDoor;
using bench::ListingText;
using bench::ThreadCpuSeconds;

using Clock = std::chrono::steady_clock;

// Gives seconds as a double; the lookup report multiplies by 1000 when it prints milliseconds.
double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One value per run, in the order the runs were made. Lookup pairs the values of several series by
// index, so that order has to stay.
struct Figures {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  // Needs at least one value, since front() and back() of an empty vector are undefined; main
  // raises the run count to 1 for this reason. `scale` converts at print time: 0.002 s with a
  // scale of 1000 prints as 2.000.
  std::string Text(double scale, const char* unit) const {
    // Sorts a copy, so `values` keeps its run order.
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    char text[160];
    // The median is the element at size / 2: the third of 5 sorted values, and the upper of the
    // two middle ones for an even count (index 2 of 4).
    std::snprintf(text, sizeof text, "min %.3f / median %.3f / max %.3f %s", v.front() * scale,
                  v[v.size() / 2] * scale, v.back() * scale, unit);
    return text;
  }
};

// 500 directories of 1,000 empty files each, the tree's areas.
std::filesystem::path MakeTree(const std::filesystem::path& root, int areas, int files) {
  std::filesystem::path tree = root / "FILES";
  for (int a = 1; a <= areas; ++a) {
    char name[32];
    std::snprintf(name, sizeof name, "AREA%03d", a);
    std::filesystem::path directory = tree / name;
    std::filesystem::create_directories(directory);
    for (int f = 0; f < files; ++f) {
      char file[32];
      // Area 1, file 0 becomes F0010000.ZIP. The name part stays within the eight characters of a
      // DOS name up to 9,999 files, and the area number in it keeps names from repeating across
      // areas.
      std::snprintf(file, sizeof file, "F%03d%04d.ZIP", a, f);
      int fd = open((directory / file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
  }
  return tree;
}

void FillAreas(run::DoorState& state, int areas) {
  for (int a = 1; a <= areas; ++a) {
    char directory[40];
    std::snprintf(directory, sizeof directory, "C:\\FILES\\AREA%03d\\", a);
    // Areas are numbered from 1 and the array from 0, so area 1 sits in areas[0].
    bbs::FileArea& area = state.fileAreas->areas[static_cast<size_t>(a - 1)];
    area.directory = format::HeapString::Store(*state.heap, directory);
    area.accessible = true;
  }
  state.fileAreas->areaCount = static_cast<uint16_t>(areas);
}

int Lookup(int runs, int filesPerArea) {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and not
  // a string literal.
  char pattern[] = "/tmp/tandrel-queues-bench-XXXXXX";
  std::filesystem::path root = mkdtemp(pattern);
  constexpr int kAreas = 500;
  std::printf("making %d areas of %d files in %s ...\n", kAreas, filesPerArea, root.c_str());
  std::filesystem::path tree = MakeTree(root, kAreas, filesPerArea);
  // The directories settle first, as a BBS's areas have: the index keeps only
  // directories that did not change in the last seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));

  pc::MachineSetup setup;
  setup.config.drives['C'] = root.string();
  setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  pc::Machine machine(std::move(setup));
  BenchDoor door;
  run::DoorState state(machine, door);
  FillAreas(state, kAreas);
  state.dailyByteLimit = 100000000;
  state.dailyFileLimit = 100;
  queues::DownloadRules rules{state, machine.files(), 3600};

  // The paths are collected as strings before any clock starts, so the stat() figure holds the
  // calls and not the building of paths.
  std::vector<std::string> directories;
  for (const auto& entry : std::filesystem::directory_iterator(tree)) {
    directories.push_back(entry.path().string());
  }
  std::sort(directories.begin(), directories.end());

  auto start = Clock::now();
  // Timed apart from the loop below, because this first request pays for reading the indexes; the
  // runs then measure look-ups that come after it.
  queues::RequestDownloadByName(rules, "NOWHERE.ZIP");
  double cold = Since(start);
  std::printf("first RequestDownloadByName (every index read): %.1f ms\n", cold * 1000);

  // Every run takes one sample for each of the five series, with the baselines beside the door's
  // figures, so that a slow moment of the machine tends to touch both sides of a ratio.
  Figures stats, request, duplicate, search, find;
  for (int run = 0; run < runs; ++run) {
    start = Clock::now();
    for (const std::string& directory : directories) {
      // The result is ignored; just the cost of the call matters here.
      struct stat info;
      stat(directory.c_str(), &info);
    }
    stats.Add(Since(start));
    start = Clock::now();
    // A look-up that found something may have stopped early and would not be a full miss, so a
    // wrong answer ends the benchmark instead of being counted.
    if (queues::RequestDownloadByName(rules, "NOWHERE.ZIP").result !=
        queues::DownloadCheckResult::NotFound) {
      throw std::runtime_error("found what is nowhere");
    }
    request.Add(Since(start));
    start = Clock::now();
    if (bbs::IsDuplicateName(machine.files(), *state.heap, *state.fileAreas, "NOWHERE.ZIP")) {
      throw std::runtime_error("a duplicate of nothing");
    }
    duplicate.Add(Since(start));
    start = Clock::now();
    int found = 0;
    // The callback returns true at each call, as `found` is at least 1 once it has been
    // incremented.
    queues::SearchAreas(machine.files(), *state.heap, *state.fileAreas, "NOMATCH*.ZIP",
                        [&](int, const pc::dos::FindData&) { return ++found > 0; });
    search.Add(Since(start));
    start = Clock::now();
    // Below FILES the areas are at depth 1 and their files at depth 2, so -maxdepth 2 covers the
    // same files as the name search. The quotes keep the shell from expanding the pattern. The
    // time includes starting the shell and find.
    std::string command =
        "find '" + tree.string() + "' -maxdepth 2 -iname 'NOMATCH*.ZIP' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("find failed");
    find.Add(Since(start));
  }
  std::printf("%d runs, after the first:\n", runs);
  std::printf("  500 stat() of the area directories  %s\n", stats.Text(1000, "ms").c_str());
  std::printf("  RequestDownloadByName, not found    %s\n", request.Text(1000, "ms").c_str());
  std::printf("  IsDuplicateName, not found          %s\n", duplicate.Text(1000, "ms").c_str());
  std::printf("  name search NOMATCH*.ZIP            %s\n", search.Text(1000, "ms").c_str());
  std::printf("  find -maxdepth 2 -iname             %s\n", find.Text(1000, "ms").c_str());
  Figures ratioRequest, ratioDuplicate, ratioSearch;
  // Index i is the same run in each series, so a ratio is taken within one run: a request of 2 ms
  // beside 0.5 ms of stat() gives 4. The door is the numerator here, so lower is better.
  for (size_t i = 0; i < stats.values.size(); ++i) {
    ratioRequest.Add(request.values[i] / stats.values[i]);
    ratioDuplicate.Add(duplicate.values[i] / stats.values[i]);
    ratioSearch.Add(search.values[i] / find.values[i]);
  }
  std::printf("  ratio request / stat()              %s\n", ratioRequest.Text(1, "").c_str());
  std::printf("  ratio duplicate / stat()            %s\n", ratioDuplicate.Text(1, "").c_str());
  std::printf("  ratio search / find                 %s\n", ratioSearch.Text(1, "").c_str());
  std::filesystem::remove_all(root);
  return 0;
}

// Current resident memory, not the peak, so a difference of two readings can be negative. Returns
// -1 if the status has no such line.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the six characters of "VmRSS:"; stol passes over the blanks before the number and
    // stops at the unit after it.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The caller's end: reads everything, answers the MORE prompt with N and the
// closing "Press any key" with a blank; stops at the closing text.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  // Destroying a std::thread that is still joinable ends the program, so the thread is joined here
  // if Join() was not called, as when the showing throws.
  ~Caller() {
    if (thread_.joinable()) thread_.join();
  }
  void Join() { thread_.join(); }
  size_t received() const { return received_; }
  // A plain field written by the reading thread; read it after Join(), which makes that write
  // visible.
  Clock::time_point finished() const { return finished_; }

 private:
  void Run() {
    std::string tail;
    char buffer[65536];
    // The prompt can still be in `tail` at the next read; without this flag a second N would be
    // sent.
    bool answeredMore = false;
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_ += static_cast<size_t>(n);
      tail.append(buffer, static_cast<size_t>(n));
      if (!answeredMore && tail.find("continue?") != std::string::npos) {
        answeredMore = true;
        (void)!write(fd_, "N", 1);
      }
      if (tail.find("Press any key") != std::string::npos) {
        // Taken before the blank is answered, so what the door does after the key is not in the
        // time.
        finished_ = Clock::now();
        (void)!write(fd_, " ", 1);
        return;
      }
      // Keeps enough to recognise a text split over two reads, such as "Press an" and "y key"; the
      // longer of the two texts has 13 characters. Trimming after the searches lets a match
      // anywhere in a large read be seen first.
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    // Reached when the read fails or the line ends without the closing text; the time is set here
    // too, so finished() has a value either way.
    finished_ = Clock::now();
  }
  int fd_;
  std::atomic<size_t> received_{0};
  Clock::time_point finished_;
  // Declared last because members are initialised in this order: the thread starts running in the
  // constructor and uses the fields above at once.
  std::thread thread_;
};

// The part of it spent in the kernel: the line's writes and the waits.
double ThreadSystemSeconds() {
  // RUSAGE_THREAD counts the calling thread alone, so the caller's reads in the same process are
  // left out.
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

// Seconds until the caller saw the whole listing and the closing text;
// `cpuSeconds` is what the door's own thread spent showing it.
double DoorShows(const std::filesystem::path& root, const std::string& listing, long& rssGrowth,
                 double& cpuSeconds, double& systemSeconds) {
  std::filesystem::create_directories(root / "AREA");
  // Replaces the listing of an earlier call with the same root. The temporary stream closes at the
  // end of this statement, so the whole file is written before the door opens it.
  std::ofstream(root / "AREA" / "SFFILES.BBS", std::ios::binary) << listing;
  std::string link = (root / "com1").string();
  pc::MachineSetup setup;
  setup.config.drives['C'] = root.string();
  setup.config.serial.push_back({1, "pty " + link, pc::UartType::k16550A, {}, {}});
  setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  pc::Machine machine(std::move(setup));
  serial::SerialDriver driver(machine);
  BenchDoor door;
  run::DoorState state(machine, door);
  bbs::FileArea& area = state.fileAreas->areas[0];
  area.directory = format::HeapString::Store(*state.heap, "C:\\AREA\\");
  area.accessible = true;
  state.fileAreas->areaCount = 1;
  state.CallerRecord.firstName = "JOHN";

  int callerFd = -1;
  // The caller dials from a thread of its own, trying the link for up to 20 seconds while the port
  // is opened here. The join comes before callerFd is read.
  std::thread dial([&] { callerFd = bench::OpenWhenThere(link, 20); });
  std::unique_ptr<serial::SerialPort> port = serial::OpenPort(driver, 0, 38400);
  dial.join();
  if (!port || callerFd < 0) throw std::runtime_error("the door's port did not open");
  state.terminal.LocalMode = false;
  state.terminal.AnsiEnabled = true;
  state.terminal.SetPort(port.get());
  if (state.terminal.CreateLocalInterpreter() != 0) throw std::runtime_error("no interpreter");
  queues::QueueFloor floor(state, machine, door);
  state.TimeLeftTimer.StartSeconds(machine.clock().Ticks(), 3600);

  // Read after the door is set up, so the growth covers the showing alone, together with the
  // caller's thread, which lives in this process.
  long before = ResidentKilobytes();
  double seconds = 0;
  {
    // The caller is already reading before the clocks start, so the door's output has someone to
    // drain it.
    Caller caller(callerFd);
    auto start = Clock::now();
    double cpuStart = ThreadCpuSeconds();
    double systemStart = ThreadSystemSeconds();
    queues::ShowAreaListing(floor, 1);
    // Both CPU figures are read on the door's thread before it waits for the caller; the wall time
    // instead runs to the moment the caller saw the closing text.
    cpuSeconds = ThreadCpuSeconds() - cpuStart;
    systemSeconds = ThreadSystemSeconds() - systemStart;
    caller.Join();
    seconds = std::chrono::duration<double>(caller.finished() - start).count();
  }
  rssGrowth = ResidentKilobytes() - before;
  // The terminal holds a bare pointer to a port that `port` owns, so it is detached before the
  // port is closed and destroyed.
  state.terminal.SetPort(nullptr);
  port->Close();
  close(callerFd);
  return seconds;
}

// The baseline: seconds until `bytes` bytes of cat's output have come through a pty. `bytes` must
// be the file's size, since the reading stops by count.
double CatShows(const std::filesystem::path& file, size_t bytes) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  std::string slaveName = ptsname(master);
  int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  // Raw mode turns off output translation; otherwise a newline could arrive as two bytes and the
  // count would be reached before the end of the file.
  bench::MakeRaw(slave);
  bench::MakeRaw(master);
  // Starts before the fork, so starting cat is part of its time.
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    dup2(slave, 1);
    execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    // Reached only if cat could not be started. _exit leaves the stdio buffers copied from the
    // parent unflushed, so no output is printed twice.
    _exit(127);
  }
  size_t got = 0;
  char buffer[65536];
  // This process keeps its own descriptor of the slave open, so cat's exit brings no end of file;
  // the byte count ends the loop.
  while (got < bytes) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  double seconds = Since(start);
  int status;
  waitpid(child, &status, 0);
  close(slave);
  close(master);
  return seconds;
}

int Listing(int runs, int lines) {
  char pattern[] = "/tmp/tandrel-listing-bench-XXXXXX";
  std::filesystem::path root = mkdtemp(pattern);
  std::string listing = ListingText(lines);
  // A tenth of the length, 10,000 lines beside 100,000, shows whether the door's memory grows with
  // the listing.
  std::string shortListing = ListingText(lines / 10);
  Figures door, doorCpu, doorSystem, cat, ratio;
  long growthLong = 0, growthShort = 0;
  for (int run = 0; run < runs; ++run) {
    double cpu = 0, system = 0;
    double d = DoorShows(root, listing, growthLong, cpu, system);
    // Has to follow DoorShows, which writes the file that cat reads here.
    double c = CatShows(root / "AREA" / "SFFILES.BBS", listing.size());
    door.Add(d);
    doorCpu.Add(cpu);
    doorSystem.Add(system);
    cat.Add(c);
    // Both sides move the same listing, so cat's time over the door's is the door's share of cat's
    // throughput: 0.5 s against 2 s gives 0.25. Unlike the ratios in Lookup, higher is better.
    ratio.Add(c / d);
    std::printf(
        "run %d: door %.3f s (%.1f MB/s of listing, %.3f CPU s, %.3f of it in the kernel), "
        "cat %.3f s, ratio %.3f, resident +%ld kB\n",
        run + 1, d, listing.size() / d / 1e6, cpu, system, c, c / d, growthLong);
  }
  double shortCpu = 0, shortSystem = 0;
  // Runs after the loop because it overwrites the long listing. Its CPU figures are not reported;
  // growthLong holds the value of the last long run.
  DoorShows(root, shortListing, growthShort, shortCpu, shortSystem);
  std::printf("%d lines (%zu bytes), %d runs:\n", lines, listing.size(), runs);
  std::printf("  door ShowAreaListing, non-stop  %s\n", door.Text(1, "s").c_str());
  std::printf("  door thread's CPU time          %s\n", doorCpu.Text(1, "s").c_str());
  std::printf("    of it in the kernel           %s\n", doorSystem.Text(1, "s").c_str());
  std::printf("  cat into a pty                  %s\n", cat.Text(1, "s").c_str());
  std::printf("  throughput door / cat           %s\n", ratio.Text(1, "").c_str());
  std::printf("  resident memory growth: %d lines %+ld kB, %d lines %+ld kB\n", lines / 10,
              growthShort, lines, growthLong);
  std::filesystem::remove_all(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  // atoi gives 0 for text that is no number; the calls below raise that to one run.
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  try {
    if (mode == "lookup") return Lookup(std::max(runs, 1), argc > 3 ? std::atoi(argv[3]) : 1000);
    if (mode == "listing")
      return Listing(std::max(runs, 1), argc > 3 ? std::atoi(argv[3]) : 100000);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "queues_bench: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: queues_bench lookup [runs] [files a directory] | listing [runs] [lines]\n");
  // An unknown or absent mode exits with 2, a benchmark that failed with 1.
  return 2;
}
