/*
 * Checks where received files end up and what is written about them: filed with a listing line,
 * turned away, noted for the SysOp, or moved to a fallback or kept folder. In the session tests,
 * Receive leaves the files in the work directory while the fake program runs, ScriptTransfer types
 * the answers, and after Run the directories, listings and log are compared. One test calls
 * CollectUploads directly on a started door, since it needs a queue that is already full.
 */
#include "transfer/upload_processing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "format/day_number.h"
#include "format/text.h"
#include "host_files.h"
#include "scripted_console.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::Announce;
using testing::TransferFixture;

constexpr char kUploads[] = "C:\\FILES\\UPLOADS\\";
constexpr char kDoorDirectory[] = "C:\\DOORS\\TANDREL\\";
constexpr char kFallback[] = "C:\\DOORS\\TANDREL\\UPLOADS\\";
const int32_t kToday = format::DayNumberOf(20, 12, 2026);

// The listing line of an upload made today, as it reaches SFFILES.BBS: the
// name in 12 columns, the size in 9 with thousands commas, the date, the
// description. Written out here, not by the door's own formatter.
std::string ListingText(const std::string& name, int32_t size, const std::string& description) {
  // A comma goes in wherever the number of digits still to come is a multiple of three: for 12345
  // that is at i = 2, with 5 - 2 = 3 left, giving 12,345.
  std::string digits = std::to_string(size), sized;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) sized += ',';
    sized += digits[i];
  }
  // A name of 12 or more characters gets no padding. The size text must not pass 9 characters,
  // which 9,999,999 just fits, or the unsigned subtraction would wrap.
  return name + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ') +
         std::string(9 - sized.size(), ' ') + sized + "  12-20-26  " + description;
}

std::string Listed(const std::string& name, int32_t size, const std::string& description) {
  return ListingText(name, size, description) + "\r\n";
}

// S, Enter at the prompt, the description answers in order, a key at the
// statistics, Q.
void ScriptTransfer(sim::ScriptedConsole& console, const std::vector<std::string>& answers = {}) {
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\r"));
  // The answers are used in the order given, so they have to follow the order in which the files
  // are asked about.
  for (const std::string& answer : answers) {
    console.WhenShown("File description?", sim::Typed(answer + "\r"));
  }
  console.WhenShown("Press any key to continue....", sim::Typed(" "));
  console.WhenShown("Enter Command", sim::Typed("q"));
}

TEST(Uploads, AnnouncedArePlacedAtOnceOthersAreAskedFor) {
  TransferFixture t;
  t.beforeTransfer = [](run::DoorState& state) {
    // Two entries for one name: the listing below shows that the first description is taken and
    // that the file is filed once.
    Announce(state, "GAME.ZIP", "Space game");
    Announce(state, "GAME.ZIP", "Announced twice");
  };
  t.Receive("GAME.ZIP", std::string(12345, 'g'));
  t.Receive("NEWS.TXT", "news");
  auto asked = t.Watch("It appears that you uploaded NEWS.TXT!");
  auto askedForGame = t.Watch("It appears that you uploaded GAME.ZIP!");
  auto counted = t.Watch("     Files Uploaded........:  2");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, {"daily news from the dos world"});

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(*asked);
  EXPECT_FALSE(*askedForGame);
  EXPECT_TRUE(*counted);
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "GAME.ZIP"), std::string(12345, 'g'));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "NEWS.TXT"), "news");
  // The first line is spelt out by hand, so it also vouches for the helper that builds the second.
  // The typed description comes back with capitals, and "dos" as "DOS".
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"),
            "GAME.ZIP       12,345  12-20-26  Space game\r\n" +
                Listed("NEWS.TXT", 4, "Daily News From The DOS World"));
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   GAME.ZIP"));
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   NEWS.TXT"));
  // The upload is moved, not just copied: a file left in the work directory would be collected
  // again by a later transfer.
  EXPECT_FALSE(t.HostExists(t.WorkDirectory() + "GAME.ZIP"));
  EXPECT_FALSE(t.HostExists(t.WorkDirectory() + "NEWS.TXT"));
}

TEST(Uploads, BarredAndDuplicateNamesAreTurnedAway) {
  TransferFixture t;
  const mkbbs::GeneratedArea* area = nullptr;
  // The loop runs on after a match, so the last area above number 1 that has files is taken. Its
  // first file lends the name for the duplicate.
  for (const mkbbs::GeneratedArea& each : t.bbs.tree().areas) {
    if (!each.files.empty() && each.number > 1) area = &each;
  }
  ASSERT_NE(area, nullptr);
  const std::string duplicate = area->files[0].name;
  t.Receive("GAME.BAT", "echo");
  t.Receive(duplicate, "again");
  auto barred = t.Watch("Whoops!  GAME.BAT has been barred from upload!  Deleting....");
  auto found = t.Watch("Whoops!  I found a file by that name here already!");
  // Neither counts: only a file that stands where a listing says does.
  auto counted = t.Watch("     Files Uploaded........:  0");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console);

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(*barred);
  EXPECT_TRUE(*found);
  EXPECT_TRUE(*counted);
  EXPECT_TRUE(t.Logged("\xE8  Uploaded file: GAME.BAT found in SFNOUP.DAT.  Deleted!"));
  EXPECT_FALSE(t.HostExists(t.WorkDirectory() + "GAME.BAT"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"), "");
  EXPECT_FALSE(t.LoggedStart("\xAE\xAA"));
  // The area's own file must keep its content; the upload of the same name must not have replaced
  // it.
  EXPECT_NE(t.bbs.ReadHost(area->directory + duplicate), "again");
}

TEST(Uploads, EmptyAndSysOpOnlyDescriptions) {
  TransferFixture t;
  t.Receive("EMPTY.TXT", "1");
  t.Receive("NOTE.TXT", std::string(512, 'n'));
  sim::ScriptedConsole console(t.bbs.machine());
  // DOS gives the files in name order.
  ScriptTransfer(console, {"", "\\for your eyes only"});

  EXPECT_EQ(t.bbs.Run(), 0);

  // Only EMPTY.TXT is listed. The backslash in front of the other description keeps NOTE.TXT out
  // of the listing and sends its line to HEYSYSOP.LOG, though the file itself is placed and logged
  // like any upload.
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"),
            Listed("EMPTY.TXT", 1, "No description given"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "NOTE.TXT"), std::string(512, 'n'));
  std::string note = t.bbs.ReadHost(t.bbs.tree().systemDirectory + "HEYSYSOP.LOG");
  EXPECT_NE(note.find("  " + ListingText("NOTE.TXT", 512, "\\For Your Eyes Only")),
            std::string::npos)
      << note;
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   NOTE.TXT"));
}

// The copy into the upload directory fails: the upload goes to the door's
// fallback folder and is listed there, never among the door's own files.
class DiskFullCalls final : public CopyFileCalls {
 public:
  using CopyFileCalls::CopyFileCalls;
  // Each successful create sets the mark anew: a path in the upload directory puts the new handle
  // there, another path clears it. Otherwise a handle number used again for the fallback copy
  // would be taken for the full disk.
  pc::dos::DosResult<pc::dos::Handle> CreateNew(std::string_view path) override {
    auto created = CopyFileCalls::CreateNew(path);
    if (created.ok()) full_ = path.starts_with(kUploads) ? created.value : 0xFFFF;
    return created;
  }
  pc::dos::DosResult<uint32_t> Write(pc::dos::Handle handle,
                                     std::span<const uint8_t> data) override {
    if (handle != full_) return CopyFileCalls::Write(handle, data);
    // DOS reports a full disk as a short count without an error, so half of the data is written
    // and that count returned: 500 for a write of 1,000 bytes. The copying code has to compare
    // counts to notice.
    return CopyFileCalls::Write(handle, data.first(data.size() / 2));
  }

 private:
  pc::dos::Handle full_ = 0xFFFF;  // the upload directory's disk is full
};

TEST(Uploads, ACopyThatFailsFilesTheUploadInTheFallbackFolder) {
  for (bool diskFull : {true, false}) {
    SCOPED_TRACE(diskFull ? "disk full" : "name taken meanwhile");
    TransferFixture t;
    DiskFullCalls full(t.bbs.machine().files());
    if (diskFull) {
      // The fixture keeps a bare pointer and passes it on when the door builds its transfer floor,
      // so it has to be set before Run, and the object must live until Run returns.
      t.copyCalls = &full;
    } else {
      // Another node placed a file of that name after the caller announced it.
      t.bbs.WriteHost(std::string(kUploads) + "GAME.ZIP", "another node's");
    }
    t.beforeTransfer = [](run::DoorState& state) { Announce(state, "GAME.ZIP", "Space game"); };
    t.Receive("GAME.ZIP", std::string(5000, 'g'));
    sim::ScriptedConsole console(t.bbs.machine());
    ScriptTransfer(console);

    EXPECT_EQ(t.bbs.Run(), 0);

    EXPECT_EQ(t.bbs.ReadHost(std::string(kFallback) + "GAME.ZIP"), std::string(5000, 'g'));
    EXPECT_EQ(t.bbs.ReadHost(std::string(kFallback) + "SFFILES.BBS"),
              Listed("GAME.ZIP", 5000, "Space game"));
    EXPECT_FALSE(t.HostExists(std::string(kDoorDirectory) + "GAME.ZIP"));
    EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "GAME.ZIP"), diskFull ? "" : "another node's");
    // An empty file would read as "" just like a missing one, so existence is asked separately:
    // the half-written copy must be gone.
    EXPECT_FALSE(t.HostExists(std::string(kUploads) + "GAME.ZIP") && diskFull);
    EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"), "");
    EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   GAME.ZIP"));
  }
}

TEST(Uploads, WithTheQueueFullAnUnannouncedFileIsFiledWithoutAnEntry) {
  TransferFixture t;
  t.Receive("EXTRA.TXT", "extra");
  auto asked = t.Watch("File description?");
  t.bbs.RunWithDoor([&](run::Door& door) {
    door.StartDoor();
    run::DoorState& state = door.state();
    // A hundred entries fill the queue, so the received file can't get one of its own; count and
    // entries have to stay at 100.
    for (int i = 1; i <= 100; ++i) Announce(state, "F" + std::to_string(i) + ".ZIP", "queued");
    // Calls the child by hand, which drops EXTRA.TXT into the work directory without a transfer
    // run.
    t.executor.child();
    TransferState transfer;
    CopyFileCalls calls(door.machine().files());
    UploadProcessing(door, state, door.machine(), transfer, calls).CollectUploads();

    EXPECT_EQ(state.UploadQueue.count, 100);
    EXPECT_EQ(state.UploadQueue.entries.size(), 100u);
    // The file counts towards the totals although the queue has no entry for it: one file of 5
    // bytes, the length of "extra".
    EXPECT_EQ(state.uploadedFiles, 1);
    EXPECT_EQ(state.uploadedBytes, 5);
  });

  EXPECT_FALSE(*asked);
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"),
            Listed("EXTRA.TXT", 5, "No description given"));
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   EXTRA.TXT"));
}

}  // namespace
}  // namespace transfer

namespace transfer {
namespace {

// Every received file ends where the door says: in a directory whose listing
// names it (and only then logged and counted), or kept for the SysOp; none
// is lost, none lands among the door's own files. Long names that share a
// prefix, a name taken in both the upload directory and the fallback folder,
// names of DOS devices and names the door itself reads or runs.
TEST(Uploads, EveryHostileNameIsFiledWhereItsListingSaysOrKept) {
  TransferFixture t;
  const std::string fallback = std::string(kFallback);
  t.bbs.WriteHost(std::string(kUploads) + "SAME.TXT", "first");
  t.bbs.WriteHost(fallback + "SAME.TXT", "second");
  // The order matters: the loops below take the first three names as filed uploads and those from
  // index 3 on as kept for the SysOp. A new name has to join the right group, and the expected
  // count of 3 has to follow.
  const std::vector<std::string> names = {
      "project-part1.zip",
      "project-part2.zip",
      "project-part3.zip",
      "SAME.TXT",
      "NUL",
      "CON.TXT",
      "COM1.TXT",
      "CLOCK$",
      "HSLINK.EXE",
      "FILES.2GO",
      "FILES02.2GO",
      "TANDREL.CFG",
  };
  for (const std::string& name : names) t.Receive(name, "content of " + name);
  auto counted = t.Watch("     Files Uploaded........:  3");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, {"x", "x", "x", "x"});

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(*counted);
  std::string listing = t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS");
  std::map<std::string, int> seen;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // The long names are filed under shorter ones that the test doesn't predict. It takes each
    // name from the 12-column field of the listing, reads the file it leads to and counts the
    // contents; a count of 1 for each part shows that none replaced another.
    std::string listed = format::TrimBlanks(line.substr(0, 12));
    std::string content = t.bbs.ReadHost(std::string(kUploads) + listed);
    ++seen[content];
    EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   " + listed)) << listed;
  }
  EXPECT_EQ(seen.size(), 3u) << listing;
  for (int part = 1; part <= 3; ++part) {
    EXPECT_EQ(seen["content of project-part" + std::to_string(part) + ".zip"], 1) << listing;
  }
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SAME.TXT"), "first");
  EXPECT_EQ(t.bbs.ReadHost(fallback + "SAME.TXT"), "second");
  EXPECT_FALSE(t.HostExists(fallback + "SFFILES.BBS"));
  std::filesystem::path kept = t.bbs.Host(std::string(kDoorDirectory) + "KEPT");
  for (size_t i = 3; i < names.size(); ++i) {
    EXPECT_EQ(sim::ReadHostFile(kept / names[i]), "content of " + names[i]) << names[i];
    EXPECT_FALSE(t.Logged("\xAE\xAA Uploaded   " + names[i])) << names[i];
  }
  for (const char* own : {"HSLINK.EXE", "FILES.2GO", "FILES02.2GO", "TANDREL.CFG", "NUL"}) {
    // Passes as well when no such file is there; what counts is that the caller's content never
    // stands under a name in the door's own directory.
    EXPECT_NE(t.bbs.ReadHost(std::string(kDoorDirectory) + own), "content of " + std::string(own));
  }
  std::string notes = t.bbs.ReadHost(t.bbs.tree().systemDirectory + "HEYSYSOP.LOG");
  EXPECT_NE(notes.find("Tandrel kept CLOCK$ for the SysOp"), std::string::npos) << notes;
  // Nothing may stay behind, since the next transfer files whatever it finds in the work
  // directory.
  EXPECT_TRUE(std::filesystem::is_empty(t.bbs.Host(t.WorkDirectory())));
}

}  // namespace
}  // namespace transfer
