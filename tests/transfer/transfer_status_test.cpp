/*
 * Shows the transfer status on a cleared local screen inside a started door, and checks its two
 * rows, their colours and the state it leaves the screen in.
 */
#include <gtest/gtest.h>

#include "format/text.h"
#include "run/version.h"
#include "screen/local_screen.h"
#include "transfer/transfer_status.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

TEST(TransferStatus, TwoLinesInTheirOwnColoursAtTheCursor) {
  testing::TransferFixture t;
  t.bbs.RunWithDoor([&](run::Door& door) {
    door.StartDoor();
    screen::LocalScreen local(door.machine().screen());
    // Clearing in 0x07 first lets the later checks show that the painting stops at column 79 and
    // that the attribute in use is put back.
    local.SetAttribute(0x07);
    local.Clear();
    ShowTransferStatus(door.machine().screen(), door.state(), door.machine().clock().Ticks());

    sim::ScreenSnapshot screen = t.bbs.Screen();
    EXPECT_EQ(screen.TrimmedRow(1),
              format::TrimRightBlanks(format::CenterText(run::TitleLine(), 79)));
    EXPECT_EQ(screen.TrimmedRow(2),
              "                JOHN SAMPLE of SPRINGFIELD, USA \xF7 60 min. left");
    EXPECT_EQ(screen.UniformAttribute(1, 1, 79), 0x5F);  // bright white on magenta
    EXPECT_EQ(screen.UniformAttribute(2, 1, 79), 0x5E);  // yellow on magenta
    EXPECT_EQ(screen.AttributeAt(1, 80), 0x07);
    EXPECT_EQ(local.attribute(), 0x07);
    EXPECT_EQ((sim::ScreenSnapshot::Position{3, 1}), screen.cursor());
  });
}

}  // namespace
}  // namespace transfer
