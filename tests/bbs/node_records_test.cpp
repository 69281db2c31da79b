/*
 * Checks the reading and decoding of the two fixed-size BBS records, the node record and the
 * system record. The node record is read first, since it names the directory in which the system
 * record lies. Reads return a code, which RecordReadFailureMessage turns into a log line. The
 * decoders are also fed raw bytes to show that damaged records stay within their fields.
 */
#include "bbs/node_records.h"

#include <gtest/gtest.h>

#include "bbs_fixture.h"
#include "mkbbs/binary_records.h"

namespace bbs {
namespace {

class NodeRecordsTest : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  SharedAccess access{sim.machine()};
};

TEST_F(NodeRecordsTest, ReadsTheGeneratedNodeAndSystemRecords) {
  mkbbs::BbsOptions options;
  options.uploadCreditFactor = 2.25;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);

  NodeRecord node;
  ASSERT_EQ(ReadNodeRecord(access, tree.bbsDirectory, node), kRecordRead);
  EXPECT_EQ(node.systemDirectory, tree.systemDirectory);
  EXPECT_EQ(node.listingDirectory, tree.listingDirectory);
  EXPECT_DOUBLE_EQ(node.uploadCreditFactor, 2.25);
  EXPECT_EQ(access.openMode(), 0x40);  // left at deny-none

  SystemRecord system;
  ASSERT_EQ(ReadSystemRecord(access, node.systemDirectory, system), kRecordRead);
  EXPECT_TRUE(system.properCaseDescriptions);
}

TEST_F(NodeRecordsTest, DirectoryFormsNameTheSameFile) {
  mkbbs::NodeFields fields{"C:\\SYS\\", "C:\\LST\\", 1.0};
  auto bytes = mkbbs::NodeRecordBytes(fields, 5);
  std::string record(bytes.begin(), bytes.end());
  sim.drive().Write("SF/SFNODE.DAT", record);
  // The second copy, in the root, serves the forms below that name no directory.
  sim.drive().Write("SFNODE.DAT", record);
  for (const char* directory : {"C:\\SF", "C:\\SF\\", "C:/SF/", "C:", "", "\\SF"}) {
    NodeRecord node;
    EXPECT_EQ(ReadNodeRecord(access, directory, node), kRecordRead) << directory;
    EXPECT_EQ(node.systemDirectory, "C:\\SYS\\") << directory;
  }
}

TEST_F(NodeRecordsTest, FailuresGiveTheirCodeAndLeaveTheRecordAsItWas) {
  NodeRecord node;
  // A marker that must survive every failed read below, since a failure may not touch the caller's
  // record.
  node.systemDirectory = "KEPT";
  EXPECT_EQ(ReadNodeRecord(access, "C:\\NOWHERE", node), kRecordFileNotFound);

  // A directory of that name is not the file.
  std::filesystem::create_directories(sim.root() / "D1" / "SFNODE.DAT");
  EXPECT_EQ(ReadNodeRecord(access, "C:\\D1", node), kRecordFileNotFound);

  // The file is found and opened, but 255 bytes are too few for a record, so the code is the one
  // for reading. An empty file ends the same way.
  sim.drive().Write("SHORT/SFNODE.DAT", std::string(255, 'x'));
  EXPECT_EQ(ReadNodeRecord(access, "C:\\SHORT", node), kRecordReadFailed);
  sim.drive().Write("EMPTY/SFSYSTEM.DAT", "");
  SystemRecord system;
  EXPECT_EQ(ReadSystemRecord(access, "C:\\EMPTY", system), kRecordReadFailed);
  EXPECT_EQ(node.systemDirectory, "KEPT");
  EXPECT_FALSE(system.properCaseDescriptions);
}

TEST_F(NodeRecordsTest, GarbageLengthBytesStayInsideTheirFields) {
  std::array<uint8_t, kBbsRecordSize> bytes;
  bytes.fill(0xFF);  // every length byte says 255
  NodeRecord node = DecodeNodeRecord(bytes);
  // The strings are cut to the size of their fields, 28 and 155 characters, whatever their length
  // bytes claim.
  EXPECT_EQ(node.systemDirectory.size(), 28u);
  EXPECT_EQ(node.listingDirectory.size(), 155u);
  bytes.fill(0);
  node = DecodeNodeRecord(bytes);
  EXPECT_EQ(node.systemDirectory, "");
  EXPECT_EQ(node.uploadCreditFactor, 0);
  EXPECT_FALSE(DecodeSystemRecord(bytes).properCaseDescriptions);
}

TEST(RecordReadFailureMessage, GivesTheLogLineOfEachCode) {
  EXPECT_EQ(RecordReadFailureMessage(1, "SFNODE.DAT"), "\xF0  Unable to find SFNODE.DAT!");
  EXPECT_EQ(RecordReadFailureMessage(2, "SFNODE.DAT"), "\xF0  Unable to open SFNODE.DAT!");
  EXPECT_EQ(RecordReadFailureMessage(3, "SFSYSTEM.DAT"), "\xF0  Unable to read SFSYSTEM.DAT!");
  EXPECT_EQ(RecordReadFailureMessage(4, "SFSYSTEM.DAT"), "\xF0  Unable to close SFSYSTEM.DAT!");
  // Code 0 is success and has no message.
  EXPECT_EQ(RecordReadFailureMessage(0, "SFNODE.DAT"), "");
}

}  // namespace
}  // namespace bbs
