#include "pc/kept_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host_files.h"
#include "sim_machine.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// A directory on another file system than the test's temporary one, when
// the host has one (a tmpfs in /dev/shm as a rule).
class OtherFileSystem {
 public:
  explicit OtherFileSystem(const fs::path& than) {
    struct stat here, there;
    if (stat(than.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0) return;
    if (here.st_dev == there.st_dev) return;
    path_ = fs::path("/dev/shm") / ("tandrel-kept-" + std::to_string(getpid()));
    fs::create_directories(path_);
  }
  ~OtherFileSystem() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What is kept is never put over what was kept before, on one file system
// or across two, files and directories alike, with the file's time.
TEST(KeepHostEntry, NeverReplacesAndCrossesFileSystems) {
  sim::TempDirectory here;
  OtherFileSystem other(here.path());
  std::vector<fs::path> sources = {here.path() / "from"};
  if (!other.path().empty()) sources.push_back(other.path());
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.string());
    fs::path kept = here.path() / "kept";
    fs::remove_all(kept);
    sim::WriteHostFile(kept / "GAME.ZIP", "kept before");
    sim::WriteHostFile(source / "GAME.ZIP", "the upload");
    sim::WriteHostFile(source / ".hslink-1" / "PART.BIN", "staged");
    auto old = fs::last_write_time(source / "GAME.ZIP") - std::chrono::hours(30);
    fs::last_write_time(source / "GAME.ZIP", old);

    EXPECT_EQ(KeepHostEntry(source / "GAME.ZIP", kept, "GAME.ZIP"), "GAME.ZIP.1");
    EXPECT_EQ(KeepHostEntry(source / ".hslink-1", kept, ".hslink-1"), ".hslink-1");

    EXPECT_EQ(sim::ReadHostFile(kept / "GAME.ZIP"), "kept before");
    EXPECT_EQ(sim::ReadHostFile(kept / "GAME.ZIP.1"), "the upload");
    EXPECT_EQ(fs::last_write_time(kept / "GAME.ZIP.1"), old);
    EXPECT_EQ(sim::ReadHostFile(kept / ".hslink-1" / "PART.BIN"), "staged");
    EXPECT_FALSE(fs::exists(source / "GAME.ZIP"));
    EXPECT_FALSE(fs::exists(source / ".hslink-1"));
    // Nothing half-made is left beside the kept files.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(kept)) entries += entry.exists();
    EXPECT_EQ(entries, 3u);
  }
}

TEST(KeepHostEntry, SomethingThatIsNotThereStaysNothing) {
  sim::TempDirectory here;
  EXPECT_FALSE(KeepHostEntry((here.path() / "missing").string(), here.path() / "kept", "missing"));
  EXPECT_TRUE(ListHostEntries((here.path() / "nowhere").string()).empty());
}

}  // namespace
}  // namespace pc
