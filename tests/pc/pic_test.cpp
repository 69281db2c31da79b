#include "pc/pic.h"

#include <gtest/gtest.h>

#include "pc/io_bus.h"

namespace pc {
namespace {

class PicTest : public ::testing::Test {
 protected:
  PicTest() { pic.AttachTo(io); }
  int Source(int irq) { return pic.Connect(irq); }
  IoBus io;
  Pic pic;
};

TEST_F(PicTest, MaskedRequestWaitsUntilItsBitIsCleared) {
  int com1 = Source(4);
  pic.SetLevel(com1, true);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "IRQ 4 is masked at boot";
  io.Out(0x21, io.In(0x21) & ~0x10);
  EXPECT_EQ(pic.Acknowledge(), 0x0C);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "taken once";
}

TEST_F(PicTest, InServiceBlocksEqualAndLowerUntilEoiButNotHigher) {
  io.Out(0x21, 0x00);
  int irq4 = Source(4), irq3 = Source(3), irq5 = Source(5);
  pic.SetLevel(irq4, true);
  ASSERT_EQ(pic.Acknowledge(), 0x0C);
  pic.SetLevel(irq5, true);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "IRQ 5 is below IRQ 4 in service";
  pic.SetLevel(irq3, true);
  EXPECT_EQ(pic.Acknowledge(), 0x0B) << "IRQ 3 outranks IRQ 4";
  io.Out(0x20, 0x20);  // ends IRQ 3, the highest in service
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "IRQ 4 still in service";
  // Ends IRQ 4, so IRQ 5, latched since its edge, comes through as 0x08 + 5 = 0x0D.
  io.Out(0x20, 0x20);
  EXPECT_EQ(pic.Acknowledge(), 0x0D);
  io.Out(0x20, 0x0B);  // OCW3: read ISR
  // Bit 5 is IRQ 5, now in service; the value equals the EOI command by coincidence.
  EXPECT_EQ(io.In(0x20), 0x20);
}

TEST_F(PicTest, RequestsLatchOnTheRisingEdgeAndVanishWhenTheLineFallsFirst) {
  io.Out(0x21, 0x00);
  int uart = Source(4);
  pic.SetLevel(uart, true);
  ASSERT_EQ(pic.Acknowledge(), 0x0C);
  io.Out(0x20, 0x20);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "a line held high is one request";
  pic.SetLevel(uart, false);
  pic.SetLevel(uart, true);
  EXPECT_EQ(pic.Acknowledge(), 0x0C) << "a new edge is a new request";
  io.Out(0x20, 0x20);
  pic.SetLevel(uart, false);
  pic.SetLevel(uart, true);
  pic.SetLevel(uart, false);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt);
}

TEST_F(PicTest, SharedLineStaysHighWhileAnySourceIs) {
  io.Out(0x21, 0x00);
  int com1 = Source(4), com3 = Source(4);
  pic.SetLevel(com1, true);
  pic.SetLevel(com3, true);
  pic.SetLevel(com1, false);
  pic.SetLevel(com1, false);  // said twice: still one source low, not two
  EXPECT_EQ(pic.Acknowledge(), 0x0C);
  io.Out(0x20, 0x20);
  pic.SetLevel(com3, false);
  pic.SetLevel(com1, true);
  EXPECT_EQ(pic.Acknowledge(), 0x0C) << "the line fell with its last source and rose again";
  io.Out(0x20, 0x20);
  pic.SetLevel(com3, true);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "the line was already high";
}

TEST_F(PicTest, SlaveRequestsNeedTheCascadeOpenAndAnEoiToBothChips) {
  int irq10 = Source(10);
  io.Out(0xA1, 0xFF & ~0x04);
  io.Out(0x21, 0xFF);
  pic.SetLevel(irq10, true);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "cascade masked on the master";
  io.Out(0x21, 0xFB);
  EXPECT_EQ(pic.Acknowledge(), 0x72);

  int irq11 = Source(11);
  pic.SetLevel(irq11, true);
  io.Out(0x20, 0x20);
  EXPECT_EQ(pic.Acknowledge(), std::nullopt) << "the slave still has IRQ 10 in service";
  io.Out(0xA1, 0xF3);
  io.Out(0xA0, 0x20);
  EXPECT_EQ(pic.Acknowledge(), 0x73);
}

TEST_F(PicTest, InitialisationSetsTheVectorBase) {
  int irq1 = Source(1);
  io.Out(0x20, 0x11);  // ICW1: edge, cascade, ICW4 follows
  // After ICW1 the chip takes writes to 0x21 as ICW2, ICW3 and ICW4 in that order, not as a mask.
  // IRQ 1 then gives 0x50 + 1 = 0x51.
  io.Out(0x21, 0x50);  // ICW2
  io.Out(0x21, 0x04);  // ICW3
  io.Out(0x21, 0x01);  // ICW4
  EXPECT_EQ(io.In(0x21), 0x00) << "ICW1 clears the mask";
  pic.SetLevel(irq1, true);
  EXPECT_EQ(pic.Acknowledge(), 0x51);
}

}  // namespace
}  // namespace pc
