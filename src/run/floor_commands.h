#pragma once

#include <functional>

namespace run {

// How the download and upload menus ended: the caller chose S in one of
// them, which the run answers by starting the transfer, or went back.
enum class MenuEnd { kMainMenu, kStartTransfer };

// What the main menu's commands do, handed in by the floors above the run.
// An empty one goes straight back to the menu.
struct MenuCommands {
  std::function<MenuEnd()> downloadMenu;  // D
  std::function<MenuEnd()> uploadMenu;    // U
  std::function<void()> runTransfer;      // S
  std::function<void()> viewFileLists;    // V
};

// The console's window keys, from the SysOp console floor. Without one the key
// answers the pending read like any other key.
struct ConsoleCommands {
  std::function<void()> sysOpHelp;  // F1: the wait goes on afterwards
  // F3: the wait ends afterwards; the chat leaves the key the read returns.
  std::function<void()> sysOpChat;
  // True while one of the console's windows is open and reads the keyboard
  // itself: the wait hook then only watches the carrier.
  std::function<bool()> busy;
};

}  // namespace run
