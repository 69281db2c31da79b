#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/io_bus.h"
#include "pc/pic_chip.h"

namespace pc {

// The AT's pair of 8259s: the master at 20h/21h (IRQ 0-7, vectors 08h-0Fh),
// the slave at A0h/A1h (IRQ 8-15, vectors 70h-77h) on the master's IRQ 2.
class Pic {
 public:
  // The masks the BIOS leaves: timer, keyboard and cascade open on the master;
  // the clock and IRQ 9 on the slave.
  static constexpr uint8_t kMasterBootMask = 0xB8;
  static constexpr uint8_t kSlaveBootMask = 0x9C;

  Pic();
  void AttachTo(IoBus& io);

  // An interrupt source on an IRQ line. Several sources may share a line; the
  // line is high while any of them is.
  int Connect(int irq);
  // Called on every change of a UART's interrupt output (twice a byte sent):
  // inline.
  void SetLevel(int source, bool high) {
    if (source < 0 || static_cast<size_t>(source) >= sources_.size()) return;
    Source& changed = sources_[source];
    if (changed.high == high) return;
    changed.high = high;
    int& count = highSources_[changed.irq];
    count += high ? 1 : -1;
    SetIrqLevel(changed.irq, count > 0);
  }

  // The CPU's INTA: the vector of the request to take now, marked in service,
  // or none when nothing is pending.
  std::optional<uint8_t> Acknowledge();
  // The end of interrupt a handler that is not installed would send (the
  // BIOS's default handler does the same).
  void EndOfInterrupt(uint8_t vector);

  PicChip& master() { return master_; }
  PicChip& slave() { return slave_; }

 private:
  // The slave's output on the master's input 2 follows what the slave holds.
  class ChipPort;
  void SetIrqLevel(int irq, bool high) {
    if (irq >= 8) {
      slave_.SetInput(irq - 8, high);
      UpdateCascade();
    } else if (irq != 2) {
      master_.SetInput(irq, high);
    }
  }
  void UpdateCascade();

  struct Source {
    int irq;
    bool high;
  };
  PicChip master_{0x08, kMasterBootMask};
  PicChip slave_{0x70, kSlaveBootMask};
  std::vector<Source> sources_;
  std::array<int, 16> highSources_{};  // per IRQ line: how many of its sources are high
  std::vector<std::unique_ptr<IoDevice>> ports_;
};

}  // namespace pc
