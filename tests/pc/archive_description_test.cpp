/*
 * Checks the reading of a description, FILE_ID.DIZ or else DESC.SDI, out of an uploaded archive.
 * The tests build archives byte by byte, write them to a temporary directory and compare the text
 * returned. Damaged, oversized or misleading archives must give no value, leave no files behind
 * and stay within limits of time and memory. Reading is by path, so links and pipes are tried as
 * well.
 */
#include "pc/archive_description.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/host/test_archives.h"
#include "sim_machine.h"

namespace pc::host {
namespace {

using archives::ZipEntry;
namespace fs = std::filesystem;

// An array and not a pointer, because the tests use sizeof kDiz - 1 as the length of the text
// without its closing NUL.
constexpr char kDiz[] = "Space Game v1.0\r\nShoot the aliens.\r\n";

// Wraps the text in stored blocks, which form a valid deflate stream without any compressing.
std::string DeflatedText(std::string_view text) {
  archives::Deflate stream;
  stream.Stored(text);
  return stream.Finish();
}

// Tar data is filled up to whole blocks of 512 bytes: 100 bytes get 412 more, and the outer modulo
// keeps a length of exactly 512 from getting another block. Two blocks of zeros close the archive.
std::string Tar(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out;
  for (const auto& [name, data] : files) {
    out += archives::TarHeader(name, data.size());
    out += data;
    out += std::string((512 - data.size() % 512) % 512, '\0');
  }
  return out + std::string(1024, '\0');
}

// Lists one level only. The set makes two listings comparable whatever order the directory yields.
std::set<std::string> Listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().string());
  return names;
}

// An expected nullopt means that no description was found, which differs from an empty string, a
// description without text.
struct ArchiveCase {
  const char* what;
  std::string bytes;
  std::optional<std::string> expected;
};

class ArchiveDescription : public testing::Test {
 protected:
  // Each call writes a new file without an extension, so the kind of archive has to be told from
  // its content. count_ is raised before the write and afterwards still names the file just
  // written, which the listing test relies on.
  std::optional<std::string> Read(const std::string& bytes,
                                  const ArchiveDescriptionLimits& limits = {}) {
    fs::path path = directory_.path() / ("upload" + std::to_string(++count_));
    archives::WriteFile(path, bytes);
    return ReadArchiveDescription(path.string(), limits);
  }

  sim::TempDirectory directory_;
  int count_ = 0;
};

TEST_F(ArchiveDescription, FoundAtTheTopLevelInAnyCaseAndKind) {
  const std::string zeros = archives::DeflatedZeros(20u << 20);
  // The gzip case passes the checksum and size of the unpacked tar, as the gzip trailer demands,
  // not those of the deflated data. Having FILE_ID.DIZ both before and after DESC.SDI shows that
  // the choice goes by name and not by position.
  const ArchiveCase cases[] = {
      {"zip, stored", archives::Zip({{"FILE_ID.DIZ", kDiz}}), kDiz},
      {"zip, lower case", archives::Zip({{"README.TXT", "read me"}, {"file_id.diz", kDiz}}), kDiz},
      {"zip, deflated",
       archives::Zip(
           {{"FILE_ID.DIZ", DeflatedText(kDiz), true, sizeof kDiz - 1, archives::Crc32(kDiz)}}),
       kDiz},
      {"zip, behind 20 MB that is not read",
       archives::Zip({{"BIG.DAT", zeros, true, 20u << 20, 0}, {"FILE_ID.DIZ", kDiz}}), kDiz},
      {"zip, DESC.SDI alone", archives::Zip({{"DESC.SDI", "the sdi"}}), "the sdi"},
      {"zip, FILE_ID.DIZ wins over DESC.SDI before it",
       archives::Zip({{"DESC.SDI", "the sdi"}, {"FILE_ID.DIZ", kDiz}}), kDiz},
      {"zip, FILE_ID.DIZ wins over DESC.SDI after it",
       archives::Zip({{"FILE_ID.DIZ", kDiz}, {"DESC.SDI", "the sdi"}}), kDiz},
      {"zip, empty description", archives::Zip({{"FILE_ID.DIZ", ""}}), ""},
      {"lzh", archives::Lzh({{"GAME.EXE", "MZ"}, {"FILE_ID.DIZ", kDiz}}), kDiz},
      {"tar, ./ in front", Tar({{"./GAME.EXE", "MZ"}, {"./FILE_ID.DIZ", kDiz}}), kDiz},
      {"tar.gz",
       archives::Gzip(DeflatedText(Tar({{"FILE_ID.DIZ", kDiz}})),
                      archives::Crc32(Tar({{"FILE_ID.DIZ", kDiz}})),
                      static_cast<uint32_t>(Tar({{"FILE_ID.DIZ", kDiz}}).size())),
       kDiz},
      {"zip without one", archives::Zip({{"README.TXT", "read me"}}), std::nullopt},
  };
  for (const ArchiveCase& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(Read(test.bytes), test.expected);
  }
}

// Uses the real 7z program to make the archive and is skipped where the shell does not find it.
TEST_F(ArchiveDescription, SevenZipFromItsOwnTool) {
  if (std::system("command -v 7z >/dev/null 2>&1") != 0) GTEST_SKIP() << "7z is not installed";
  fs::path source = directory_.path() / "source";
  fs::create_directories(source);
  archives::WriteFile(source / "GAME.EXE", std::string(100000, 'g'));
  archives::WriteFile(source / "file_id.diz", kDiz);
  fs::path archive = directory_.path() / "GAME.7Z";
  // Changing into the source directory first makes 7z store bare names, so that the description
  // sits at the top level.
  std::string command = "cd '" + source.string() + "' && 7z a -bd -y '" + archive.string() +
                        "' GAME.EXE file_id.diz >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadArchiveDescription(archive.string()), kDiz);
}

TEST_F(ArchiveDescription, HostileArchivesGiveNothingAndWriteNothing) {
  const std::string bomb = archives::DeflatedZeros(uint64_t{2} << 30);
  std::string good = archives::Zip({{"FILE_ID.DIZ", kDiz}});
  std::string badCrc = archives::Zip({{"FILE_ID.DIZ", kDiz, false, 0, 0x12345678}});
  // The cut keeps the 30 bytes of the local header, the 11 of the name and 10 of the text. The
  // encrypted entry has 12 bytes in front of its text because traditional ZIP encryption puts a
  // header of that length there.
  const ArchiveCase cases[] = {
      {"no archive", "just some text\r\n", std::nullopt},
      {"an empty file", "", std::nullopt},
      {"a description of 2 GB", archives::Zip({{"FILE_ID.DIZ", bomb, true, 2u << 30, 0}}),
       std::nullopt},
      {"a zip bomb that says it holds 300 bytes",
       archives::Zip({{"FILE_ID.DIZ", bomb, true, 300, 0}}), std::nullopt},
      {"a damaged description (its CRC is wrong)", badCrc, std::nullopt},
      {"cut in the middle of the description", good.substr(0, 30 + 11 + 10), std::nullopt},
      {"a zip signature and garbage", "PK\x03\x04" + std::string(500, '\x7f'), std::nullopt},
      {"an encrypted entry",
       archives::Zip(
           {{"FILE_ID.DIZ", std::string(12, 'k') + kDiz, false, sizeof kDiz - 1, 0, true}}),
       std::nullopt},
      {"../FILE_ID.DIZ", archives::Zip({{"../FILE_ID.DIZ", kDiz}}), std::nullopt},
      {"..\\FILE_ID.DIZ", archives::Zip({{"..\\FILE_ID.DIZ", kDiz}}), std::nullopt},
      {"/FILE_ID.DIZ", archives::Zip({{"/FILE_ID.DIZ", kDiz}}), std::nullopt},
      {"DOCS/FILE_ID.DIZ", archives::Zip({{"DOCS/FILE_ID.DIZ", kDiz}}), std::nullopt},
      {"a symlink entry", archives::Zip({{"FILE_ID.DIZ", "/etc/passwd", false, 0, 0, false, true}}),
       std::nullopt},
      {"a directory entry", Tar({{"FILE_ID.DIZ/", ""}}), std::nullopt},
  };
  // The expected listing grows by the one file that Read itself writes in each round. Anything
  // unpacked into the directory would make the final comparison fail.
  std::set<std::string> before = Listing(directory_.path());
  for (const ArchiveCase& test : cases) {
    SCOPED_TRACE(test.what);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(test.bytes), test.expected);
    // Inflating the 2 GB in full is not allowed to pass unnoticed, so each case has its own time
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    before.insert((directory_.path() / ("upload" + std::to_string(count_))).string());
  }
  EXPECT_EQ(Listing(directory_.path()), before);
}

TEST_F(ArchiveDescription, NoLinkIsFollowedAndNoPipeWaitedOn) {
  fs::path archive = directory_.path() / "real.zip";
  archives::WriteFile(archive, archives::Zip({{"FILE_ID.DIZ", kDiz}}));
  fs::create_symlink(archive, directory_.path() / "link.zip");
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
  ASSERT_EQ(mkfifo((directory_.path() / "pipe").c_str(), 0600), 0);
  // Shows that the archive itself is good, so the missing result for link.zip comes from the link.
  EXPECT_EQ(ReadArchiveDescription(archive.string()), kDiz);
  EXPECT_EQ(ReadArchiveDescription((directory_.path() / "link.zip").string()), std::nullopt);
  EXPECT_EQ(ReadArchiveDescription((directory_.path() / "pipe").string()), std::nullopt);
  EXPECT_EQ(ReadArchiveDescription((directory_.path() / "missing").string()), std::nullopt);
}

// The description sits behind 8 GB of zeros in a compressed tar, which can
// only be read through: the reading is stopped at its time limit.
TEST_F(ArchiveDescription, TheTimeSpentOnOneArchiveIsBounded) {
  // The size field of a tar header holds 11 octal digits, that is, less than 8 GB. This is the
  // largest multiple of 512 that fits, and being a multiple it needs no filling before the next
  // header.
  const uint64_t big = (uint64_t{8} << 30) - 512;
  archives::Deflate stream;
  stream.Stored(archives::TarHeader("BIG.DAT", big));
  stream.Zeros(big);
  stream.Stored(Tar({{"FILE_ID.DIZ", kDiz}}));
  // Checksum and size are given as 0, since the reading is to stop long before the trailer.
  std::string tarGz = archives::Gzip(stream.Finish(), 0, 0);
  ArchiveDescriptionLimits limits;
  limits.milliseconds = 300;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Read(tarGz, limits), std::nullopt);
  // Leaves room above the 300 ms for starting up and for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator works in space it reserved beforehand, so the
// limit does not bind under it. The library keeps the whole central
// directory of a ZIP in memory: 100,000 entries of it need some megabytes.
TEST_F(ArchiveDescription, TheReadingProcessIsHeldToItsMemory) {
  std::vector<ZipEntry> entries{{"FILE_ID.DIZ", kDiz}};
  for (int i = 0; i < 100000; ++i) entries.push_back({"F" + std::to_string(i), ""});
  std::string zip = archives::Zip(entries);
  ArchiveDescriptionLimits starved;
  starved.memoryBytes = 2u << 20;
  EXPECT_EQ(Read(zip, starved), std::nullopt);
  // The same archive is read under the default limits, which shows that the 2 MB caused the
  // failure above and not the archive.
  EXPECT_EQ(Read(zip), kDiz);
}
#endif

TEST(TopLevelName, OnlyNamesAtTheTop) {
  // Any number of leading ./ is removed. A name that still contains a slash of either kind, or is
  // .., yields an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ"},
      {"./FILE_ID.DIZ", "FILE_ID.DIZ"},
      {"././a", "a"},
      {"../FILE_ID.DIZ", ""},
      {"a/FILE_ID.DIZ", ""},
      {"a\\FILE_ID.DIZ", ""},
      {"/FILE_ID.DIZ", ""},
      {"FILE_ID.DIZ/", ""},
      {"..", ""},
      {"", ""},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(TopLevelName(stored), expected) << stored;
}

}  // namespace
}  // namespace pc::host
