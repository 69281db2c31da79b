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
  // A source that may hold back a fall of its output until its next change:
  // a UART between the IIR read that clears THRE and the THR write that sets
  // it again, twice for every byte it sends. The 8259 has it report the fall
  // before anything looks at the requests.
  class DeferringSource {
   public:
    virtual void ReportDeferredFall() = 0;

   protected:
    ~DeferringSource() = default;
  };

  // The same as SetLevel for a source that keeps its own level and only
  // calls on a change.
  class SourceLine {
   public:
    SourceLine() = default;
    void Change(bool high) {
      if (source_ != nullptr) Pic::Change(*source_, high);
    }
    // The output has fallen, to be reported by `source` when asked or
    // replaced by Rise.
    void DeferFall(DeferringSource* source) {
      if (pic_ != nullptr) pic_->Defer(source);
    }
    // A deferred fall and a rise: an edge, unless another source held the
    // line high all along.
    void Rise() {
      if (source_ != nullptr) Pic::Retrigger(*source_);
    }
    void Forget(DeferringSource* source) {
      if (pic_ != nullptr) pic_->Forget(source);
    }
    // For a source's debug checks: what the 8259 holds of it.
    bool Wired() const { return source_ != nullptr; }
    bool High() const { return source_ != nullptr && source_->high; }
    bool Defers(const DeferringSource* source) const {
      return pic_ != nullptr && pic_->deferred_ == source;
    }

   private:
    friend class Pic;
    SourceLine(Pic* pic, Source* source) : pic_(pic), source_(source) {}
    Pic* pic_ = nullptr;
    Source* source_ = nullptr;
  };
  SourceLine LineOf(int source);
  // A source that is going away takes back its deferred fall.
  void Forget(DeferringSource* source) {
    if (deferred_ == source) deferred_ = nullptr;
  }

  // The CPU's INTA: the vector of the request to take now, marked in service,
  // or none when nothing is pending.
  std::optional<uint8_t> Acknowledge();
  // The end of interrupt a handler that is not installed would send (the
  // BIOS's default handler does the same).
  void EndOfInterrupt(uint8_t vector);

  PicChip& master() {
    ResolveDeferred();
    return master_;
  }
  PicChip& slave() {
    ResolveDeferred();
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
  };
  static void Retrigger(Source& source) {
    if (source.chip == nullptr || *source.highOnLine != 1) return;
    source.chip->RetriggerBit(source.inputBit);
    if (source.cascadeOf != nullptr) source.cascadeOf->UpdateCascade();
  }
  void Defer(DeferringSource* source) {
    if (deferred_ != source) ResolveDeferred();
    deferred_ = source;
  }
  void ResolveDeferred() {
    if (deferred_ == nullptr) return;
    DeferringSource* source = deferred_;
    deferred_ = nullptr;
    source->ReportDeferredFall();
  }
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
  DeferringSource* deferred_ = nullptr;
  std::array<int, 16> highSources_{};  // per IRQ line: how many of its sources are high
  std::vector<std::unique_ptr<IoDevice>> ports_;
};

}  // namespace pc
