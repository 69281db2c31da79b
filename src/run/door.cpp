#include "run/door.h"

#include "term/serial/serial_port.h"

namespace run {

Door::Door(pc::Machine& machine) : machine_(machine), state_(machine, *this) {}

Door::~Door() {
  machine_.SetEndingHandler(nullptr);
}

}  // namespace run
