/*
 * Starts from the door's own command set and replaces three of its handlers with ones that run on
 * a single shared QueueFloor.
 */
#include "queues/menu_commands.h"

#include <memory>

#include "queues/file_lists.h"
#include "queues/transfer_menus.h"

namespace queues {

run::MenuCommands MenuCommandsFor(run::Door& door) {
  auto floor = std::make_shared<QueueFloor>(QueueFloor{
      door.state(),
      door.machine(),
      door,
      [&door] { door.ShowBanner(); },
      [&door] { door.DrawCallerStatus(); },
  });
  run::MenuCommands commands = door.commands;
  // The three lambdas share ownership of the floor, which keeps it alive after this function
  // returns.
  commands.downloadMenu = [floor] { return DownloadMenu(*floor); };
  commands.uploadMenu = [floor] { return UploadMenu(*floor); };
  commands.viewFileLists = [floor] { ViewFileListsMenu(*floor); };
  return commands;
}

}  // namespace queues
