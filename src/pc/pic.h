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
  struct Source;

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
  // A source's output changed (or not: the source need not keep its level).
  void SetLevel(int source, bool high) {
    if (static_cast<size_t>(source) >= sourceCount_) return;  // a negative one too
    Source& changed = sources_[source];
    if (changed.high != high) Change(changed, high);
  }
  // The same as SetLevel for a source that keeps its own level and only
  // calls on a change. A UART's output falls and rises again for every byte
  // it sends (the IIR read takes THRE, the THR write sets it), each time with
  // nothing looking at the 8259 in between: a fall waits until something does
  // or the line rises again, and a fall and a rise that nobody saw are the
  // same as a new edge on a line that stayed high.
  class SourceLine {
   public:
    SourceLine() = default;
    // Once a text is under way every fall and rise is the quick case.
    void Change(bool high) {
      if (source_ == nullptr) return;
      Source& source = *source_;
      if (!high) {
        source.lateFall = true;
        if (!source.noted) pic_->Note(source);
        return;
      }
      // The request the last such edge latched is still there: nobody has
      // looked since.
      if (source.lateFall && source.edgeUnseen) {
        source.lateFall = false;
        return;
      }
      pic_->RiseAfterFall(source);
    }
    // For a source's debug checks: the level the 8259 goes by.
    bool Wired() const { return source_ != nullptr; }
    bool High() const { return source_ != nullptr && source_->high && !source_->lateFall; }

   private:
    friend class Pic;
    SourceLine(Pic* pic, Source* source) : pic_(pic), source_(source) {}
    Pic* pic_ = nullptr;
    Source* source_ = nullptr;
  };
  SourceLine LineOf(int source);

  // The CPU's INTA: the vector of the request to take now, marked in service,
  // or none when nothing is pending.
  std::optional<uint8_t> Acknowledge();
  // The end of interrupt a handler that is not installed would send (the
  // BIOS's default handler does the same).
  void EndOfInterrupt(uint8_t vector);

  PicChip& master() {
    ApplyLateFall();
    return master_;
  }
  PicChip& slave() {
    ApplyLateFall();
    return slave_;
  }

 private:
  // The slave's output on the master's input 2 follows what the slave holds.
  class ChipPort;
  void UpdateCascade();

  // Where a source's line goes in, looked up once when it is connected.
  struct Source {
    bool high;
    int* highOnLine;  // how many of the line's sources are high
    PicChip* chip;    // none for IRQ 2, the cascade itself
    uint8_t inputBit;
    Pic* cascadeOf;  // set for a slave input: the master's input 2 follows it
    // The late fall of a SourceLine: the line has fallen, the chip not yet
    // told. Set only while the Pic has the source noted.
    bool lateFall;
    bool edgeUnseen;  // a late fall and a rise latched a request not looked at since
    bool noted;       // the Pic settles this source when it is next looked at
  };
  void Note(Source& source);
  void RiseAfterFall(Source& source);
  // Before anything reads or changes the chips' state.
  void ApplyLateFall() {
    if (noted_ != nullptr) ApplyLateFallNow();
  }
  void ApplyLateFallNow();
  static void Change(Source& changed, bool high) {
    changed.high = high;
    int count = *changed.highOnLine += high ? 1 : -1;
    if (changed.chip == nullptr) return;
    changed.chip->SetInputBit(changed.inputBit, count > 0);
    if (changed.cascadeOf != nullptr) changed.cascadeOf->UpdateCascade();
  }
  // Fixed storage: a SourceLine points into it.
  static constexpr size_t kMaxSources = 32;
  PicChip master_{0x08, kMasterBootMask};
  PicChip slave_{0x70, kSlaveBootMask};
  std::array<Source, kMaxSources> sources_{};
  size_t sourceCount_ = 0;
  Source* noted_ = nullptr;            // the source with a late fall or an unseen edge
  std::array<int, 16> highSources_{};  // per IRQ line: how many of its sources are high
  std::vector<std::unique_ptr<IoDevice>> ports_;
};

}  // namespace pc
