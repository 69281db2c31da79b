#include "pc/host/end_notices.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

// A keyword from a damaged file must not clear the SysOp's terminal: control
// bytes show as their PC glyphs, the high half as UTF-8.
TEST(EndNotice, DosTextCannotReachTheTerminalAsControls) {
  EXPECT_EQ(EndNoticeText("Lost Carrier!  Aborting!!!"), "tandrel: Lost Carrier!  Aborting!!!\n");
  EXPECT_EQ(EndNoticeText(std::string("K\x1b[2J\x07\xE1\0", 8)),
            "tandrel: K\u2190[2J\u2022\u03B2?\n");
}

}  // namespace
}  // namespace pc::host
