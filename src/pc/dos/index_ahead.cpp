// The index of a directory read ahead while the program waits, so that its
// first look-up there finds it ready.
#include "pc/dos/directory_index.h"
#include "pc/dos/file_system_impl.h"

namespace pc::dos {

bool FileSystem::IndexAhead(std::string_view dosDirectory, size_t slice) {
  Impl& impl = *impl_;
  if (!impl.indexAhead || impl.indexAheadPath != dosDirectory) {
    impl.indexAhead.reset();
    // Found as a look-up finds it, through the indexes of the directories
    // above it, with or without the closing backslash.
    auto resolved = impl.Resolve(dosDirectory);
    if (!resolved.ok() || (!resolved.value.name.empty() && !resolved.value.exists)) return false;
    impl.indexAheadPath = std::string(dosDirectory);
    impl.indexAhead = std::make_unique<IndexReadAhead>(resolved.value.HostPath());
  }
  if (impl.indexAhead->Step(slice)) return true;
  impl.indexAhead.reset();
  return false;
}

}  // namespace pc::dos
