/*
 * Forwards the menu overrides to free functions; the queues:: prefix is needed where a member
 * hides its namesake.
 */
#include "queues/queue_floor.h"

#include "queues/file_lists.h"
#include "queues/transfer_menus.h"

namespace queues {

run::MenuEnd QueueFloor::DownloadMenu() {
  return queues::DownloadMenu(*this);
}

run::MenuEnd QueueFloor::UploadMenu() {
  return queues::UploadMenu(*this);
}

void QueueFloor::ViewFileLists() {
  ViewFileListsMenu(*this);
}

}  // namespace queues
