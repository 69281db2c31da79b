#include "pc/pic_chip.h"

namespace pc {

uint8_t PicChip::ReadPort(uint16_t offset) {
  if (offset == 1) return imr_;
  return readInService_ ? isr_ : irr_;
}

void PicChip::WritePort(uint16_t offset, uint8_t value) {
  if (offset == 1) {
    WriteData(value);
  } else {
    WriteCommand(value);
  }
}

void PicChip::WriteCommand(uint8_t value) {
  if (value & 0x10) {  // ICW1 starts a new initialisation
    imr_ = 0;
    isr_ = 0;
    irr_ = 0;
    readInService_ = false;
    expectIcw4_ = (value & 0x01) != 0;
    singleMode_ = (value & 0x02) != 0;
    initWordsLeft_ = 1 + (singleMode_ ? 0 : 1) + (expectIcw4_ ? 1 : 0);
    return;
  }
  if (value & 0x08) {  // OCW3
    if ((value & 0x02) != 0) readInService_ = (value & 0x01) != 0;
    return;
  }
  // OCW2: only the EOI forms matter to a PC; rotation is not used.
  switch (value >> 5) {
    case 1:  // non-specific EOI
    case 5:  // rotate on non-specific EOI
      EndOfInterrupt();
      break;
    case 3:  // specific EOI
    case 7:  // rotate on specific EOI
      isr_ &= static_cast<uint8_t>(~(1u << (value & 0x07)));
      break;
    default:
      break;
  }
}

void PicChip::WriteData(uint8_t value) {
  if (initWordsLeft_ > 0) {
    int total = 1 + (singleMode_ ? 0 : 1) + (expectIcw4_ ? 1 : 0);
    if (initWordsLeft_ == total) vectorBase_ = value & 0xF8;  // ICW2
    --initWordsLeft_;
    return;
  }
  imr_ = value;
}

void PicChip::Acknowledge(int input) {
  uint8_t bit = static_cast<uint8_t>(1u << input);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
}

void PicChip::EndOfInterrupt() {
  isr_ &= static_cast<uint8_t>(isr_ - 1);  // the highest priority is the lowest bit
}

}  // namespace pc
