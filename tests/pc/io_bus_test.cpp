/*
 * Checks how a port number finds its device: by range, handed on as an offset, with the latest
 * attached range winning where two overlap. Tagged devices make each answer show who gave it and
 * for which offset. The last test holds a window, which reads and writes eight ports from a
 * movable base, against the bus itself while ranges come and go.
 */
#include "pc/io_bus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pc {
namespace {

// Answers every port with its own tag plus the offset it was asked for.
class TaggedDevice : public IoDevice {
 public:
  explicit TaggedDevice(uint8_t tag) : tag_(tag) {}
  // A device tagged 10h answers 17h for offset 7, so one byte tells both the device and the
  // offset.
  uint8_t ReadPort(uint16_t offset) override { return static_cast<uint8_t>(tag_ + offset); }
  void WritePort(uint16_t offset, uint8_t value) override { writes.push_back({offset, value}); }
  struct Write {
    uint16_t offset;
    uint8_t value;
  };
  std::vector<Write> writes;

 private:
  uint8_t tag_;
};

TEST(IoBusTest, PortsReachTheirDeviceAsOffsetsAndTheLastAttachedStandsIn) {
  IoBus io;
  TaggedDevice uart(0x10), standIn(0x80), high(0x40);
  io.Attach(0x3F8, 8, &uart);
  // This range ends exactly at FFFFh, where base plus length no longer fits in 16 bits.
  io.Attach(0xFFFE, 2, &high);
  EXPECT_EQ(io.In(0x3F7), 0xFF) << "nobody answers";
  EXPECT_EQ(io.In(0x3F8), 0x10);
  EXPECT_EQ(io.In(0x3FF), 0x17);
  EXPECT_EQ(io.In(0x400), 0xFF);
  EXPECT_EQ(io.In(0xFFFF), 0x41) << "the top of the port space";

  io.Attach(0x3FC, 2, &standIn);
  EXPECT_EQ(io.In(0x3FB), 0x13);
  EXPECT_EQ(io.In(0x3FC), 0x80);
  EXPECT_EQ(io.In(0x3FD), 0x81);
  EXPECT_EQ(io.In(0x3FE), 0x16);
  io.Out(0x3FD, 0x55);
  ASSERT_EQ(standIn.writes.size(), 1u);
  EXPECT_EQ(standIn.writes[0].offset, 1);
  EXPECT_TRUE(uart.writes.empty());

  io.Detach(&standIn);
  EXPECT_EQ(io.In(0x3FC), 0x14) << "the device underneath answers again";
  io.Detach(&uart);
  EXPECT_EQ(io.In(0x3FC), 0xFF);
  EXPECT_EQ(io.In(0xFFFE), 0x40) << "other ranges keep their ports";
}

TEST(IoBusTest, EveryOutIsAnInstructionBoundaryEvenToAnEmptyPort) {
  IoBus io;
  TaggedDevice device(0);
  io.Attach(0x20, 2, &device);
  int boundaries = 0;
  io.afterOut = [&] { ++boundaries; };
  io.Out(0x20, 1);
  io.Out(0x300, 1);
  io.In(0x21);
  // Two writes count, one of them to a port nobody answers; the read does not.
  EXPECT_EQ(boundaries, 2);
}

// A window answers exactly as the bus would, after every change to the
// ranges and for any base, even one no single device covers.
TEST(IoBusTest, AWindowSeesWhatTheBusSeesWhateverIsAttachedOrDetached) {
  IoBus io;
  TaggedDevice uart(0x10), standIn(0x80), wide(0x40);
  io.Attach(0x3F8, 8, &uart);
  // The window is made once and kept through all the attaching and detaching below, so nothing it
  // learned earlier about the ranges may outlive a change.
  IoBus::Window window(io);
  int boundaries = 0;
  io.afterOut = [&] { ++boundaries; };
  auto seesAsTheBus = [&](uint16_t base, const char* when) {
    window.SetBase(base);
    for (uint16_t reg = 0; reg < 8; ++reg) {
      // The cast wraps at the top of the port space: with base FFFCh, registers 4 to 7 are ports 0
      // to 3.
      EXPECT_EQ(window.In(reg), io.In(static_cast<uint16_t>(base + reg)))
          << when << ", port " << base + reg;
    }
  };

  seesAsTheBus(0x3F8, "one device");
  // The base is still 3F8h from the check before, so this goes to port 3FBh.
  window.Out(3, 0x55);
  ASSERT_EQ(uart.writes.size(), 1u);
  EXPECT_EQ(uart.writes[0].offset, 3);
  EXPECT_EQ(boundaries, 1) << "an OUT through the window is an instruction boundary too";

  io.Attach(0x3FC, 2, &standIn);
  seesAsTheBus(0x3F8, "a stand-in for two of the ports");
  window.Out(4, 0x66);
  ASSERT_EQ(standIn.writes.size(), 1u);
  EXPECT_EQ(standIn.writes[0].offset, 0);
  io.Detach(&standIn);
  seesAsTheBus(0x3F8, "the stand-in gone");

  io.Attach(0x2F0, 0x20, &wide);
  // The range starts at 2F0h, so register 0 of the window is offset 8 and reads 48h.
  seesAsTheBus(0x2F8, "inside a wider range");
  // Registers 0 to 3 are the UART's offsets 4 to 7; from 400h on nobody answers and FFh comes
  // back.
  seesAsTheBus(0x3FC, "half outside any range");
  io.Detach(&uart);
  seesAsTheBus(0x3F8, "nobody there");
  seesAsTheBus(0xFFFC, "at the top of the port space");
  window.SetBase(0x3F8);
  window.Out(0, 1);
  EXPECT_EQ(uart.writes.size(), 1u) << "a detached device hears nothing";
}

}  // namespace
}  // namespace pc
