/*
 * Connects interrupt sources to the two 8259 chips and turns their requests into vectors for the
 * CPU. A source's fall may be held back in noted_; port accesses, Acknowledge and EndOfInterrupt
 * settle it before they touch a chip. Whatever changes the slave must be followed by
 * UpdateCascade, or the master's input 2 goes stale.
 */
#include "pc/pic.h"

#include <memory>
#include <stdexcept>

namespace pc {

// Port access on either chip can change what the slave asks of the master
// (a mask opened, an EOI), so the cascade line is looked at after each one.
class Pic::ChipPort : public IoDevice {
 public:
  ChipPort(Pic& pic, PicChip& chip) : pic_(pic), chip_(chip) {}
  uint8_t ReadPort(uint16_t offset) override {
    pic_.ApplyLateFall();
    return chip_.ReadPort(offset);
  }
  void WritePort(uint16_t offset, uint8_t value) override {
    pic_.ApplyLateFall();
    chip_.WritePort(offset, value);
    pic_.UpdateCascade();
  }

 private:
  Pic& pic_;
  PicChip& chip_;
};

// AttachTo relies on this order, master first. Both ports keep references into this object, so a
// Pic must stay at its address.
Pic::Pic() {
  ports_.push_back(std::make_unique<ChipPort>(*this, master_));
  ports_.push_back(std::make_unique<ChipPort>(*this, slave_));
}

void Pic::AttachTo(IoBus& io) {
  io.Attach(0x20, 2, ports_[0].get());
  io.Attach(0xA0, 2, ports_[1].get());
}

// IRQ 10 becomes the slave's input bit 1 << 2. A source on IRQ 2 gets no chip, because the slave
// alone drives that input.
int Pic::Connect(int irq) {
  irq &= 0x0F;
  PicChip* chip = irq >= 8 ? &slave_ : (irq == 2 ? nullptr : &master_);
  if (sourceCount_ == kMaxSources) throw std::length_error("too many interrupt sources");
  sources_[sourceCount_] = {false,
                            &highSources_[irq],
                            chip,
                            static_cast<uint8_t>(1u << (irq & 7)),
                            irq >= 8 ? this : nullptr,
                            false,
                            false,
                            false};
  return static_cast<int>(sourceCount_++);
}

Pic::SourceLine Pic::LineOf(int source) {
  // The cast makes a negative number huge, so it too gets an unwired line.
  if (static_cast<size_t>(source) >= sourceCount_) return {};
  return SourceLine(this, &sources_[source]);
}

void Pic::Note(Source& source) {
  // There is one noted_ slot, so the previous source must be settled before it is replaced.
  ApplyLateFall();
  noted_ = &source;
  source.noted = true;
}

void Pic::RiseAfterFall(Source& source) {
  if (!source.lateFall) {
    Change(source, true);
    return;
  }
  source.lateFall = false;
  // Unless another source held the line high all along, a fall and a rise
  // that nobody saw are an edge.
  if (source.edgeUnseen || source.chip == nullptr || *source.highOnLine != 1) return;
  // The late fall was never counted: a count of 1 means this source alone held the line, and 2
  // that another kept it high.
  source.chip->RetriggerBit(source.inputBit);
  if (source.cascadeOf != nullptr) source.cascadeOf->UpdateCascade();
  source.edgeUnseen = true;
}

void Pic::ApplyLateFallNow() {
  Source& settled = *noted_;
  noted_ = nullptr;
  settled.noted = false;
  // From here on a fall and a rise count as a new edge again.
  settled.edgeUnseen = false;
  if (!settled.lateFall) return;
  settled.lateFall = false;
  Change(settled, false);
}

void Pic::UpdateCascade() {
  master_.SetInput(2, slave_.PendingInput().has_value());
}

std::optional<uint8_t> Pic::Acknowledge() {
  ApplyLateFall();
  UpdateCascade();
  std::optional<int> input = master_.PendingInput();
  if (!input) return std::nullopt;
  if (*input != 2) {
    master_.Acknowledge(*input);
    return static_cast<uint8_t>(master_.vectorBase() + *input);
  }
  std::optional<int> slaveInput = slave_.PendingInput();
  if (!slaveInput) return std::nullopt;
  // Both chips mark the request in service: slave input 3 returns 73h. The slave may then have
  // nothing more pending, hence the new look at the cascade.
  master_.Acknowledge(2);
  slave_.Acknowledge(*slaveInput);
  UpdateCascade();
  return static_cast<uint8_t>(slave_.vectorBase() + *slaveInput);
}

void Pic::EndOfInterrupt(uint8_t vector) {
  ApplyLateFall();
  // A slave request is in service on both chips, so it needs an end of interrupt on each.
  if (vector >= slave_.vectorBase() && vector < slave_.vectorBase() + 8) {
    slave_.EndOfInterrupt();
  }
  master_.EndOfInterrupt();
  UpdateCascade();
}

}  // namespace pc
