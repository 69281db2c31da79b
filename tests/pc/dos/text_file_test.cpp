/*
 * Checks TextFile from both sides: the tests put raw bytes on the fixture's drive and read them as
 * lines, or write lines and compare the raw bytes left on the drive. Reading cases share one
 * helper that opens a file and collects lines until none is left. Writing cases depend on the
 * order open, write, close, because text is held back until the close or the destructor. The last
 * test lets several processes append to one file and reads the result back through the same class.
 */
#include "pc/dos/text_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "dos_fixture.h"

namespace pc::dos {
namespace {

class TextFiles : public DosTest {
 protected:
  // ReadLine reports the end of the file as a good result holding false, so the loop stops on the
  // value and treats only a failed result as an error. The guard bounds the loop at 100 reads, so
  // a reader that never reports the end cannot hang the test.
  std::vector<std::string> Lines(const std::string& content, size_t maxLength = 255) {
    drive.Write("T.TXT", content);
    TextFile file(*files);
    EXPECT_EQ(file.OpenRead("C:\\T.TXT"), kOk);
    std::vector<std::string> lines;
    std::string line;
    for (int guard = 0; guard < 100; ++guard) {
      auto read = file.ReadLine(line, maxLength);
      EXPECT_TRUE(read.ok());
      if (!read.value) break;
      lines.push_back(line);
    }
    EXPECT_TRUE(file.AtEnd());
    return lines;
  }
};

TEST_F(TextFiles, LinesEndAtCrLfLfOrALoneCrAndTheFileAtCtrlZ) {
  using L = std::vector<std::string>;
  struct Case {
    std::string content;
    L lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},  // the last line needs no end
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\n\r\nb\n\nc\r\r", {"a", "", "b", "", "c", ""}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"one\r\ntwo\x1Ahidden\r\n", {"one", "two"}},
      {"\x1A"
       "all hidden",
       {}},
      {"one\r\n\x1A", {"one"}},
      {std::string(5000, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
      // A line end and a Ctrl-Z across the file's first 4 kB block.
      {std::string(4095, 'y') + "\r\nz", {std::string(255, 'y'), "z"}},
      {std::string(4094, 'q') + "\n" + std::string(10, 'w') + "\x1A\n",
       {std::string(255, 'q'), "wwwwwwwwww"}},
  };
  // A line above the limit is cut and its rest skipped: 5000 x's come back as 255, and the next
  // read gives "next", not the 256th x.
  for (const Case& c : cases) EXPECT_EQ(Lines(c.content), c.lines) << c.content.substr(0, 40);
  EXPECT_EQ(Lines("abcdef\nxy\n", 3), (L{"abc", "xy"}));
  // 4100 characters are more than one 4096-byte block but below the limit of 5000, so the line
  // must come back joined and uncut.
  EXPECT_EQ(Lines(std::string(4100, 'm') + "\r\n", 5000), (L{std::string(4100, 'm')}));
}

TEST_F(TextFiles, AtEndSeesThroughALineFeedThatEndsTheLastLine) {
  drive.Write("T.TXT", "x\r\n");
  TextFile file(*files);
  ASSERT_EQ(file.OpenRead("C:\\T.TXT"), kOk);
  EXPECT_FALSE(file.AtEnd());
  std::string line;
  EXPECT_TRUE(file.ReadLine(line).value);
  // "x" has been returned and its line end belongs to it, so AtEnd must not take a leftover line
  // feed for one more, empty line.
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.ReadLine(line).value);
}

TEST_F(TextFiles, RewriteAppendAndTheirErrors) {
  TextFile file(*files);
  // Append does not create a missing file; OpenWrite does.
  EXPECT_EQ(file.OpenAppend("C:\\LOG.TXT"), kFileNotFound);
  ASSERT_EQ(file.OpenWrite("C:\\LOG.TXT"), kOk);
  EXPECT_EQ(file.WriteLine("first"), kOk);
  EXPECT_EQ(file.Write("sec"), kOk);
  EXPECT_EQ(file.WriteLine("ond"), kOk);
  std::string line;
  EXPECT_EQ(file.ReadLine(line).error, kAccessDenied);
  EXPECT_EQ(file.Close(), kOk);
  EXPECT_EQ(drive.Read("LOG.TXT"), "first\r\nsecond\r\n");

  // Append starts at a Ctrl-Z mark, so the new lines are not hidden behind it.
  drive.Write("LOG.TXT", "old\r\n\x1A");
  ASSERT_EQ(file.OpenAppend("C:\\log.txt"), kOk);
  EXPECT_EQ(file.WriteLine("new"), kOk);
  EXPECT_EQ(drive.Read("LOG.TXT"), "old\r\n");  // the line is held until the close
  EXPECT_EQ(file.Close(), kOk);
  EXPECT_EQ(drive.Read("LOG.TXT"), "old\r\nnew\r\n");

  EXPECT_EQ(file.Write("closed"), kInvalidHandle);
  EXPECT_EQ(file.Close(), kInvalidHandle);
  // The same object can be opened again after its close.
  ASSERT_EQ(file.OpenRead("C:\\LOG.TXT"), kOk);
  EXPECT_EQ(file.Write("x"), kAccessDenied);
}

TEST_F(TextFiles, TheDestructorWritesOutWhatIsBuffered) {
  {
    TextFile file(*files);
    ASSERT_EQ(file.OpenWrite("C:\\OUT.TXT"), kOk);
    file.WriteLine("kept");
  }
  // The inner scope has ended the object without a Close, so only the destructor can have written
  // the line.
  EXPECT_EQ(drive.Read("OUT.TXT"), "kept\r\n");
}

TEST_F(TextFiles, AppendsFromSeveralProcessesNeverInterleave) {
  drive.Write("SHARED.LOG", "");
  constexpr int kWriters = 4;
  constexpr int kLinesEach = 150;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // While a child held its own copy of the write end, its read below would never see the end
      // of the pipe.
      close(start[1]);
      char go;
      // No byte is ever sent: read returns 0 once all write ends are closed, and only a negative
      // result is a failure.
      if (read(start[0], &go, 1) < 0) _exit(2);
      FileSystem own(FileSystemSetup{{{'C', drive.path().string()}}, {}, ""});
      TextFile log(own);
      for (int i = 0; i < kLinesEach; ++i) {
        // Opening and closing around each line makes every line a separate append, which is where
        // writers could collide.
        if (log.OpenAppend("C:\\SHARED.LOG") != kOk) _exit(3);
        log.WriteLine("writer " + std::to_string(writer) + " line " + std::to_string(i) + " " +
                      std::string(40 + (i * 7 + writer) % 60, 'a' + writer));
        if (log.Close() != kOk) _exit(4);
      }
      // _exit keeps the child from running on into the parent's test code and exit handlers.
      _exit(0);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);  // every child starts at once
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  TextFile log(*files);
  ASSERT_EQ(log.OpenRead("C:\\SHARED.LOG"), kOk);
  std::map<int, int> nextLine;
  std::string line;
  int total = 0;
  while (log.ReadLine(line).value) {
    int writer = -1, number = -1;
    char tail[128] = {};
    ASSERT_EQ(sscanf(line.c_str(), "writer %d line %d %127s", &writer, &number, tail), 3) << line;
    EXPECT_EQ(number, nextLine[writer]++) << line;  // each writer's lines whole and in order
    EXPECT_EQ(std::string(tail),
              std::string(40 + (number * 7 + writer) % 60, static_cast<char>('a' + writer)));
    ++total;
  }
  EXPECT_EQ(total, kWriters * kLinesEach);
}

}  // namespace
}  // namespace pc::dos
