#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "pc/dos/character_device.h"

namespace pc {

// The standard output and error handles as DOS gives them to a program: the
// console, written as teletype output at the cursor.
class ConsoleDevice final : public dos::CharacterDevice {
 public:
  explicit ConsoleDevice(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

  std::string_view name() const override { return "CON"; }
  dos::DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    write_(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return {dos::kOk, static_cast<uint32_t>(data.size())};
  }
  uint16_t InformationBits() const override {
    return dos::kDeviceIsStandardInput | dos::kDeviceIsStandardOutput;
  }

 private:
  std::function<void(std::string_view)> write_;
};

}  // namespace pc
