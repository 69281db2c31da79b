// archive_description_bench [--samples N] [--rounds N] [--dir DIRECTORY]
//
// The description read of a 100 MB ZIP beside a stat() of the same file, in
// the same run: the archive holds one 100 MB stored entry and FILE_ID.DIZ
// after it, so a read that went through the file would show. Shown too: the
// search alone, in this process, which is what the read costs without its
// own bounded process. Each sample times `rounds` calls of each kind,
// interleaved; reported as microseconds a call, min / median / max over the
// samples, and the read's median above the stat's.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pc/archive_description.h"
#include "pc/host/archive_entry_search.h"
#include "pc/host/test_archives.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kArchiveBytes = 100u << 20;
constexpr char kDiz[] = "Benchmark archive\r\nOne hundred megabytes\r\n";

struct Options {
  int samples = 15;
  int rounds = 20;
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

std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  std::mt19937_64 random(20261221);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t value = random();
    std::copy_n(reinterpret_cast<const char*>(&value), 8, bytes.data() + i);
  }
  return bytes;
}

struct Figures {
  double min = 0, median = 0, max = 0;
};

Figures Summary(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

double MicrosecondsPerCall(const std::function<void()>& call, int rounds) {
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) call();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-34s %10.1f %10.1f %10.1f\n", what, f.min, f.median, f.max);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::filesystem::path path = std::filesystem::path(options.directory) / "bench-100mb.zip";
  archives::WriteFile(path,
                      archives::Zip({{"DATA.BIN", Noise(kArchiveBytes)}, {"FILE_ID.DIZ", kDiz}}));
  const std::string file = path.string();
  if (pc::ReadArchiveDescription(file) != std::string(kDiz)) {
    std::fprintf(stderr, "the description was not read\n");
    return 1;
  }
  std::vector<double> stats, reads, searches;
  for (int sample = 0; sample < options.samples; ++sample) {
    stats.push_back(MicrosecondsPerCall(
        [&] {
          struct stat info;
          if (stat(file.c_str(), &info) != 0) std::abort();
        },
        options.rounds));
    reads.push_back(MicrosecondsPerCall(
        [&] {
          if (!pc::ReadArchiveDescription(file)) std::abort();
        },
        options.rounds));
    searches.push_back(MicrosecondsPerCall(
        [&] {
          std::string data;
          if (pc::host::FindTopLevelEntry(file, {"FILE_ID.DIZ", "DESC.SDI"}, {}, data) !=
              pc::host::ArchiveSearch::kFound) {
            std::abort();
          }
        },
        options.rounds));
  }
  std::filesystem::remove(path);
  std::printf("%zu MB ZIP, DIZ after the data; %d samples of %d calls; microseconds a call\n",
              kArchiveBytes >> 20, options.samples, options.rounds);
  std::printf("%-34s %10s %10s %10s\n", "", "min", "median", "max");
  Figures stat = Summary(stats), read = Summary(reads), search = Summary(searches);
  Print("stat() (baseline)", stat);
  Print("description read (own process)", read);
  Print("search alone (in this process)", search);
  double above = (read.median - stat.median) / 1000;
  std::printf("description read above stat(), median: %.2f ms (%s 10 ms)\n", above,
              above < 10 ? "under" : "NOT under");
  return above < 10 ? 0 : 2;
}
