#pragma once

namespace caller {

// Speaks telnet on `lineFd` as a telnet client does (the door echoes, go-ahead
// suppressed and binary both ways, every other option refused; IAC doubled,
// CR NUL while not binary) and returns a descriptor that carries the plain
// bytes, for the terminal and for the ZMODEM programs alike. A thread relays
// between the two until either side closes; `lineFd` then belongs to it.
// -1 when the pair cannot be made.
int SpeakTelnet(int lineFd);

}  // namespace caller
