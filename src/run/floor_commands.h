#pragma once

// How the floors above the run (queues, transfer, console) are wired to it.
// Arrows only point down, so the run cannot call them by name; instead:
//  - DoorServices is everything an upper floor may ask of the run; Door
//    implements it.
//  - QueueMenus, TransferCommand and ConsoleKeys are the entry points the run
//    calls (the main menu's keys, the console's keys); each upper floor has one
//    class that implements its interface.
//  - Each such class is built with what it needs, once, in its constructor:
//    the door's DoorState, the pc::Machine, the DoorServices, and the objects
//    of lower floors it uses. Nothing is filled in afterwards.
//  - main.cpp hands the run a FloorFactory; the Door calls it in its own
//    constructor and owns the floors it returns for the whole run.
// A floor never calls another upper floor: what crosses between them goes
// through the run (a queue menu left with S returns kStartTransfer, and the
// main menu starts the transfer).

#include <functional>
#include <memory>

#include "pc/machine.h"
#include "term/door_control.h"

namespace run {

struct DoorState;

// What an upper floor may ask of the run: the ways out and the caller's time
// (DoorControl), and the pieces of the screen frame and of the close that the
// run owns.
class DoorServices : public term::DoorControl {
 public:
  virtual void ShowBanner() = 0;
  virtual void DrawCallerStatus() = 0;
  // Returns only when the caller turns back with "A"; otherwise closes.
  virtual void GoodbyeCountdown() = 0;
};

// How the download and upload menus ended: the caller chose S in one of
// them, which the run answers by starting the transfer, or went back.
enum class MenuEnd { kMainMenu, kStartTransfer };

// The main menu's D, U and V.
class QueueMenus {
 public:
  virtual ~QueueMenus() = default;
  virtual MenuEnd DownloadMenu() = 0;
  virtual MenuEnd UploadMenu() = 0;
  virtual void ViewFileLists() = 0;
};

// The main menu's S, and the queue menus' S through it.
class TransferCommand {
 public:
  virtual ~TransferCommand() = default;
  virtual void RunTransfer() = 0;
};

// The console's window keys.
class ConsoleKeys {
 public:
  virtual ~ConsoleKeys() = default;
  virtual void SysOpHelp() = 0;  // F1: the wait goes on afterwards
  // F3: the wait ends afterwards; the chat leaves the key the read returns.
  virtual void SysOpChat() = 0;
  // True while one of the console's windows is open and reads the keyboard
  // itself: the wait hook then only watches the carrier.
  virtual bool Busy() const = 0;
};

// The upper floors of one door. A floor left out is a key that goes straight
// back to the menu (D, U, S, V) or answers the pending read (F1, F3).
struct Floors {
  std::unique_ptr<QueueMenus> queues;
  std::unique_ptr<TransferCommand> transfer;
  std::unique_ptr<ConsoleKeys> console;
};

using FloorFactory = std::function<Floors(DoorState&, pc::Machine&, DoorServices&)>;

}  // namespace run
