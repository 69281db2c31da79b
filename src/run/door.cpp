/*
 * Builds the floors last, once the state they receive exists, and clears the machine's ending
 * handler on destruction.
 */
#include "run/door.h"

#include "term/serial/serial_port.h"

namespace run {

Door::Door(pc::Machine& machine, serial::SerialDriver& driver, const FloorFactory& floors)
    : machine_(machine), driver_(driver), state_(machine, *this) {
  if (floors) floors_ = floors(state_, machine_, *this);
}

Door::~Door() {
  machine_.SetEndingHandler(nullptr);
}

}  // namespace run
