#pragma once

#include <span>

#include "pc/dos/character_device.h"

namespace pc::dos {

// The devices every DOS has, besides the console the machine adds: NUL, which
// takes every write and reads as empty, and the devices the door has no use
// for (AUX, PRN, COM1-COM4, LPT1-LPT3, CLOCK$), which are refused with error 5
// when opened. As on DOS, each name stands for its device in every directory
// and with any extension: LOG=NUL is never a host file named NUL.
std::span<CharacterDevice* const> StandardDevices();

// A device that is named but may not be opened.
bool IsRefusedDevice(const CharacterDevice& device);

}  // namespace pc::dos
